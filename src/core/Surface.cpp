/*
 * Guards the screen's pixels with turnMutex_, turnChanged_ and the flags they protect. Each
 * main-thread use of the pixels runs in a MainTurn and first waits until the display has read what
 * was shown. The worker borrows the screen and gives it back frame by frame until the loan ends.
 * Repaint requests go out after the turn has ended.
 */
#include "core/Surface.h"

#include <algorithm>

#include "core/Blit.h"

namespace lantern {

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
  // keep receives the last frame only if it still has the screen's size; the next borrowScreen
  // then returns null.
  if (keep_ && keep_->size() == screen_.size())
    std::copy_n(screen_.bits(), screen_.pixelCount(), keep_->bits());
  lent_ = false;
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
    bitmap_.resize(size.width, size.height, 0xFF000000);
    screen_.resize(size.width, size.height, 0xFF000000);
  }
  // Requested after the turn ends, so the turn is not held during the repaint request.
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
    const Size size = screen_.size();
    // The size is kept: resizing in the new memory fills it with black.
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
  lentView_ = Bitmap32::viewOf(screen_);
  keep_ = &keep;
  lent_ = true;
  return true;
}

Bitmap32* Surface::borrowScreen() {
  ScreenOutput* output = nullptr;
  {
    std::unique_lock lock(turnMutex_);
    // mainWaits_ lets a waiting main thread in before the borrower takes another frame.
    turnChanged_.wait(lock, [this] { return !mainHolds_ && !mainWaits_; });
    if (!lent_) return nullptr;
    borrowerHolds_ = true;
    output = output_;
  }
  // Waited outside turnMutex_, so the display's read holds no lock.
  output->awaitRead();
  return &lentView_;
}

void Surface::showBorrowed(std::span<const Rect> rects) {
  // output_ is read without the lock: only a main turn changes it, and none can start while the
  // borrower holds the screen.
  if (!rects.empty()) output_->show(lentView_, rects);
}

void Surface::giveBackScreen() {
  {
    std::lock_guard lock(turnMutex_);
    borrowerHolds_ = false;
  }
  // Wakes a MainTurn waiting for borrowerHolds_ to clear.
  turnChanged_.notify_all();
}

void Surface::endLoan() {
  {
    std::lock_guard lock(turnMutex_);
    borrowerHolds_ = false;
    // From now on borrowScreen returns null until the screen is lent again.
    lent_ = false;
    keep_ = nullptr;
  }
  turnChanged_.notify_all();
}

}  // namespace lantern
