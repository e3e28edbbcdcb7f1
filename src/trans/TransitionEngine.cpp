/*
 * Runs each transition on a TTransThread kept in workers_ until its completion has run. The
 * worker's finished callback clears busy and active_ on the worker thread, then posts workerEnded,
 * which joins the worker, keeps its buffers in spare_ for the next start and calls the completion
 * on the main thread. Posts hold self_ weakly, so one arriving after shutdown finds no engine.
 */
#include "trans/TransitionEngine.h"

#include "core/Trace.h"

namespace lantern::trans {

TransitionEngine::TransitionEngine(Setup setup)
    : invoker_(setup.invoker),
      clock_(setup.clock),
      seed_(setup.seed),
      observer_(std::move(setup.observer)),
      self_(std::make_shared<TransitionEngine*>(this)) {}

TransitionEngine::~TransitionEngine() { shutdown(); }

void TransitionEngine::requestStop(bool closing) {
  if (closing) flags_.closing = true;
  flags_.stop.raise();
}

bool TransitionEngine::StartTransition(TransitionTarget& target, const Bitmap32& picture,
                                       int effect, int frameInterval, int frameCount,
                                       WaitMode wait, CompletionHandler onDone) {
  // The running transition is stopped, and main-thread events are processed until the worker's
  // finished callback clears busy.
  if (flags_.busy && !shutDown_) {
    flags_.stop.raise();
    while (flags_.busy) invoker_.processPending(10);
  }
  // Workers that have ended but whose posted workerEnded has not run yet are joined here, so their
  // buffers can be reused.
  reapEnded();

  if (seed_)
    random_.seed(*seed_);
  else
    random_.seedFromClock();
  flags_.stop.clear();
  flags_.busy = true;
  frameCount_ = frameCount;

  if (effect == 0 || shutDown_) {
    try {
      target.copyFrom(picture, picture.rect(), picture.rect());
    } catch (...) {
      // A plain copy that fails leaves the window as it was.
    }
    flags_.busy = false;
    return false;
  }

  std::weak_ptr<TransitionEngine*> self = self_;
  auto finished = [this, self](TTransThread& worker) {
    // Worker thread, at its very end.
    flags_.busy = false;
    active_ = nullptr;
    invoker_.post([self, w = &worker] {
      if (auto engine = self.lock()) (*engine)->workerEnded(w);
    });
  };
  try {
    auto worker = std::make_unique<TTransThread>(
        effect,
        EffectContext::Setup{target, invoker_, flags_, clock_, random_, frameCount, frameInterval,
                             observer_, {}},
        picture, std::move(spare_), std::move(finished));
    worker->completion = std::move(onDone);
    TTransThread* started = worker.get();
    workers_.push_back(std::move(worker));
    active_ = started;
    try {
      started->start();
    } catch (...) {
      active_ = nullptr;
      // The worker just pushed is the back of the list, so dropping it undoes the push before
      // rethrowing.
      workers_.pop_back();
      throw;
    }
  } catch (...) {
    flags_.busy = false;
    throw;
  }

  if (wait == WaitMode::UntilDone) {
    while (flags_.busy) invoker_.processPending(10);
  }
  return true;
}

void TransitionEngine::reapEnded() {
  for (auto& w : workers_) {
    if (w->ended()) {
      w->join();
      PictureBuffers b = w->takeBuffers();
      // A buffer set with an empty new picture replaces spare_ only when spare_ is empty too.
      if (b.newPicture.width() > 0 || spare_.newPicture.width() == 0) spare_ = std::move(b);
    }
  }
}

void TransitionEngine::workerEnded(TTransThread* worker) {
  for (auto it = workers_.begin(); it != workers_.end(); ++it) {
    if (it->get() != worker) continue;
    std::unique_ptr<TTransThread> ended = std::move(*it);
    workers_.erase(it);
    ended->join();
    PictureBuffers b = ended->takeBuffers();
    if (b.newPicture.width() > 0) spare_ = std::move(b);
    CompletionHandler handler = std::move(ended->completion);
    // The worker is destroyed before the handler runs, so the handler may start the next
    // transition.
    ended.reset();
    if (handler) handler();
    return;
  }
}

void TransitionEngine::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (flags_.busy) flags_.closing = true;
  flags_.stop.raise();
  invoker_.close();
  for (auto& w : workers_) w->join();
  workers_.clear();
  active_ = nullptr;
  // Resetting self_ makes any still-queued workerEnded posts find the engine gone.
  self_.reset();
}

}  // namespace lantern::trans
