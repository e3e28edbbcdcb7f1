#include "platform/MpvFrameRenderer.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/ThreadName.h"
#include "media/MediaPlayer.h"
#include "platform/MpvLibrary.h"

namespace lantern::platform {
namespace {

// Rows and their start on 64 bytes, which the software renderer draws into
// directly; other alignments make it draw into a copy first.
constexpr std::size_t kAlign = 64;
constexpr int kRowAlign = int(kAlign / sizeof(Pixel));

class AlignedPixels final : public PixelMemory {
 public:
  Pixel* allocate(std::size_t pixels) noexcept override {
    const std::size_t bytes = (std::max<std::size_t>(pixels, 1) * sizeof(Pixel) + kAlign - 1) / kAlign * kAlign;
    return static_cast<Pixel*>(std::aligned_alloc(kAlign, bytes));
  }
  void release(Pixel* pixels) noexcept override { std::free(pixels); }
};

AlignedPixels gAligned;

// Frames rendered while nobody wants them (a clip opened, not yet placed):
// libmpv waits for each frame to be drawn, so they are drawn, small.
constexpr Size kIdleTarget{16, 16};

}  // namespace

MpvFrameRenderer::MpvFrameRenderer(mpv_handle* player, Deliver deliver) : deliver_(std::move(deliver)) {
  char api[] = MPV_RENDER_API_TYPE_SW;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (const int rc = mpv().renderCreate(&context_, player, params); rc < 0)
    throw media::MediaError(std::string("libmpv: no software renderer: ") + mpv().errorString(rc));
  for (Bitmap32* b : {&back_, &ready_, &front_}) b->useMemory(&gAligned);
  thread_ = std::thread([this] { run(); });
  mpv().renderSetUpdateCallback(
      context_,
      [](void* self) {
        auto* r = static_cast<MpvFrameRenderer*>(self);
        {
          const std::lock_guard lock(r->mutex_);
          r->update_ = true;
        }
        r->wake_.notify_one();
      },
      this);
}

MpvFrameRenderer::~MpvFrameRenderer() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // Frees the context with the callback; libmpv's video output stops here.
  mpv().renderFree(context_);
}

void MpvFrameRenderer::setTarget(Size size) {
  {
    const std::lock_guard lock(mutex_);
    target_ = size;
    ++epoch_;
    readyFull_ = false;
    redraw_ = hasFrame_ && !size.isEmpty();
  }
  wake_.notify_one();
}

bool MpvFrameRenderer::renderInto(Bitmap32& into, Size size) {
  const int stride = (size.width + kRowAlign - 1) / kRowAlign * kRowAlign;
  into.resize(stride, size.height);
  int sw[2] = {size.width, size.height};
  char format[] = "bgr0";  // 0xXXRRGGBB in memory order, as Bitmap32
  std::size_t bytesPerRow = std::size_t(stride) * sizeof(Pixel);
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sw},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &bytesPerRow},
                               {MPV_RENDER_PARAM_SW_POINTER, into.bits()},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv().render(context_, params) < 0) return false;
  // The fourth byte is left undefined: the frame is opaque.
  for (int y = 0; y < size.height; ++y) {
    Pixel* row = into.scanline(y);
    for (int x = 0; x < size.width; ++x) row[x] |= 0xFF000000u;
  }
  return true;
}

void MpvFrameRenderer::run() {
  nameThisThread("ls-video");
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || update_ || redraw_; });
    if (stop_) return;
    const bool redraw = redraw_;
    update_ = redraw_ = false;
    const Size target = target_;
    const std::uint64_t epoch = epoch_;
    lock.unlock();

    // Only the render API's own functions are called here: never one that
    // waits for the player's core.
    const bool due = (mpv().renderUpdate(context_) & MPV_RENDER_UPDATE_FRAME) != 0;
    bool drawn = false;
    if (due || redraw) {
      try {
        drawn = renderInto(back_, target.isEmpty() ? kIdleTarget : target);
      } catch (const std::exception&) {
        drawn = false;  // no memory for the frame: it is skipped
      }
    }

    lock.lock();
    if (!drawn) continue;
    hasFrame_ = true;
    if (target.isEmpty() || epoch != epoch_) continue;
    back_.swap(ready_);
    readySize_ = target;
    readyEpoch_ = epoch;
    readyFull_ = true;
    if (!posted_) {
      posted_ = true;
      QMetaObject::invokeMethod(&owner_, [this] { publish(); }, Qt::QueuedConnection);
    }
  }
}

void MpvFrameRenderer::publish() {
  Size size;
  {
    const std::lock_guard lock(mutex_);
    posted_ = false;
    if (!readyFull_ || readyEpoch_ != epoch_) return;
    front_.swap(ready_);
    readyFull_ = false;
    size = readySize_;
  }
  if (deliver_) deliver_(front_, size);
}

}  // namespace lantern::platform
