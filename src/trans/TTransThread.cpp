#include "trans/TTransThread.h"

#include "core/ThreadName.h"
#include "core/Trace.h"
#include "trans/EffectDispatch.h"

namespace lantern::trans {

TTransThread::TTransThread(int effect, EffectContext::Setup setup, const Bitmap32& picture,
                           PictureBuffers reuse, Finished finished)
    : effect_(effect),
      context_(std::move(setup), picture, std::move(reuse)),
      finished_(std::move(finished)) {}

void TTransThread::start() {
  if (!thread_.joinable() && !ended()) thread_ = std::thread([this] {
      nameThisThread("ls-transition");
      Execute();
    });
}

TTransThread::~TTransThread() { join(); }

void TTransThread::join() {
  if (thread_.joinable()) thread_.join();
}

void TTransThread::Execute() {
  // A failure anywhere (an effect, a repaint, a closed main thread) ends the
  // transition: no final repaint, the rest of the ending as usual.
  try {
    executeEffect(context_, effect_);
  } catch (const InvokerClosed&) {
    failed_ = true;
  } catch (const std::exception& e) {
    failed_ = true;
    Trace(std::string("transition failed: ") + e.what());
  } catch (...) {
    failed_ = true;
    Trace("transition failed");
  }
  buffers_ = context_.releaseBuffers();
  ended_.store(true, std::memory_order_release);
  if (finished_) finished_(*this);
}

}  // namespace lantern::trans
