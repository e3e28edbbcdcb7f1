#include "core/Surface.h"

#include <algorithm>
#include <new>

#include "core/Blit.h"

namespace lantern {
namespace {

// The parts of r that lie outside every rectangle of cut.
std::vector<Rect> partsOutside(Rect r, std::span<const Rect> cut) {
  std::vector<Rect> parts, next;
  if (!r.isEmpty()) parts.push_back(r);
  for (const Rect& c : cut) {
    next.clear();
    for (const Rect& p : parts) {
      const Rect in = p.intersected(c);
      if (in.isEmpty()) {
        next.push_back(p);
        continue;
      }
      if (p.top < in.top) next.push_back({p.left, p.top, p.right, in.top});
      if (in.bottom < p.bottom) next.push_back({p.left, in.bottom, p.right, p.bottom});
      if (p.left < in.left) next.push_back({p.left, in.top, in.left, in.bottom});
      if (in.right < p.right) next.push_back({in.right, in.top, p.right, in.bottom});
    }
    parts.swap(next);
  }
  return parts;
}

bool insideOne(Rect r, std::span<const Rect> rects) {
  return std::any_of(rects.begin(), rects.end(), [&](const Rect& c) { return c.intersected(r) == r; });
}

}  // namespace

Surface::MainTurn::MainTurn(Surface& s) : s_(s) {
  std::unique_lock lock(s_.turnMutex_);
  s_.mainWaits_ = true;  // the borrower lets the main thread go first
  s_.turnChanged_.wait(lock, [this] { return !s_.borrowerHolds_; });
  s_.mainWaits_ = false;
  s_.mainHolds_ = true;
}

Surface::MainTurn::~MainTurn() {
  {
    std::lock_guard lock(s_.turnMutex_);
    s_.mainHolds_ = false;
  }
  s_.turnChanged_.notify_all();
}

void Surface::takeScreenBack() {
  std::lock_guard lock(turnMutex_);
  if (!lent_) return;
  if (keep_ && keep_->size() == screen_.size())
    std::copy_n(screen_.bits(), screen_.pixelCount(), keep_->bits());
  lent_ = false;
  double_ = false;
  keep_ = nullptr;
}

void Surface::awaitDisplayRead() {
  if (output_) output_->awaitRead();
}

void Surface::resize(Size size) {
  {
    MainTurn turn(*this);
    takeScreenBack();
    awaitDisplayRead();
    spare_.clear();
    bitmap_.resize(size.width, size.height, 0xFF000000);
    screen_.resize(size.width, size.height, 0xFF000000);
  }
  invalidate(screen_.rect());
}

void Surface::readScreen(Bitmap32& out) {
  MainTurn turn(*this);
  out.assign(screen_);
}

void Surface::setScreenMemory(PixelMemory* memory, ScreenOutput* output) {
  {
    MainTurn turn(*this);
    takeScreenBack();
    awaitDisplayRead();
    spare_.clear();
    const Size size = screen_.size();
    screen_.useMemory(memory);
    screen_.resize(size.width, size.height, 0xFF000000);
    memory_ = memory;
    output_ = memory ? output : nullptr;
  }
  invalidate(screen_.rect());
}

bool Surface::showScreen(std::span<const Rect> rects) {
  MainTurn turn(*this);
  if (!output_ || !output_->ready() || !screen_.holdsMemoryOf(memory_)) return false;
  return output_->show(screen_, rects);
}

void Surface::copyToScreen(const Bitmap32& src, Rect srcRect, Rect dstRect) {
  {
    MainTurn turn(*this);
    awaitDisplayRead();
    blit(screen_, dstRect, src, srcRect);
  }
  invalidate(dstRect);
}

void Surface::fillScreen(Rect r, Pixel p) {
  {
    MainTurn turn(*this);
    awaitDisplayRead();
    fillRect(screen_, r, p);
  }
  invalidate(r);
}

void Surface::repaintFromBitmap() {
  {
    MainTurn turn(*this);
    awaitDisplayRead();
    copyRect(screen_, {0, 0}, bitmap_, bitmap_.rect());
  }
  invalidate(bitmap_.rect());
}

void Surface::invalidate(Rect r) {
  const Rect c = r.clippedTo(screen_.size());
  if (c.isEmpty() || !repaint_) return;
  repaint_(c);
}

bool Surface::lendScreen(Bitmap32& keep) {
  std::lock_guard lock(turnMutex_);
  if (lent_ || !output_ || !output_->ready() || !screen_.holdsMemoryOf(memory_) ||
      keep.size() != screen_.size() || screen_.isEmpty())
    return false;
  if (!spare_.holdsMemoryOf(memory_) || spare_.size() != screen_.size()) {
    // Nothing is shown from it before the borrower asks for double buffering.
    spare_.useMemory(memory_);
    try {
      spare_.resize(screen_.width(), screen_.height());
    } catch (const std::bad_alloc&) {
    }
    if (!spare_.holdsMemoryOf(memory_)) spare_.clear();  // the memory had no room
  }
  lentView_ = Bitmap32::viewOf(screen_);
  keep_ = &keep;
  lent_ = true;
  double_ = false;
  return true;
}

Bitmap32* Surface::borrowScreen(FrameBuffering buffering) {
  ScreenOutput* output = nullptr;
  bool starts = false;
  {
    std::unique_lock lock(turnMutex_);
    turnChanged_.wait(lock, [this] { return !mainHolds_ && !mainWaits_; });
    if (!lent_) return nullptr;
    borrowerHolds_ = true;
    output = output_;
    starts = buffering == FrameBuffering::Double && !double_ && spare_.holdsMemoryOf(memory_) &&
             spare_.size() == screen_.size();
    if (starts) double_ = true;
  }
  // While the borrower holds the screen the main thread changes none of this.
  if (!double_) {
    output->awaitRead();
  } else if (starts) {
    // The second picture was last shown in an earlier loan, if ever.
    output->awaitRead();
    std::copy_n(screen_.bits(), screen_.pixelCount(), spare_.bits());
    lentView_ = Bitmap32::viewOf(spare_);
    shownLast_.clear();
  } else {
    // The second picture was shown the frame before last.
    output->awaitEarlierReads();
  }
  return &lentView_;
}

void Surface::showBorrowed(std::span<const Rect> rects) {
  if (rects.empty()) return;
  if (!double_) {
    output_->show(lentView_, rects);
    return;
  }
  // The second picture holds the frame before the one shown last: where that
  // one drew and this frame did not, it is brought up to date.
  for (const Rect& r : shownLast_) {
    if (insideOne(r, rects)) continue;
    for (const Rect& part : partsOutside(r, rects)) copyRect(spare_, {part.left, part.top}, screen_, part);
  }
  output_->show(spare_, rects);
  {
    std::lock_guard lock(turnMutex_);
    screen_.swap(spare_);
  }
  lentView_ = Bitmap32::viewOf(spare_);
  shownLast_.assign(rects.begin(), rects.end());
}

void Surface::giveBackScreen() {
  {
    std::lock_guard lock(turnMutex_);
    borrowerHolds_ = false;
  }
  turnChanged_.notify_all();
}

void Surface::endLoan() {
  {
    std::lock_guard lock(turnMutex_);
    borrowerHolds_ = false;
    lent_ = false;
    double_ = false;
    keep_ = nullptr;
  }
  turnChanged_.notify_all();
}

}  // namespace lantern
