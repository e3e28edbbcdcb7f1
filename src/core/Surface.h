#pragma once
// What a view is to the show: a stored picture (`bitmap`) and the picture the
// window shows (`screen`). Drawing for the screen goes to `screen` and asks the
// owner to repaint the changed rectangle; "repaint from the bitmap" copies
// `bitmap` onto `screen`. Without a window (tests, tools) nobody listens to the
// repaint requests and the object works the same. Main thread only, except
// for the borrower's side of a loan (below).
//
// When the screen lives in memory the display reads (setScreenMemory with an
// output), it can be lent to a transition worker: the worker then draws its
// frames straight into the screen and shows them through the output itself,
// with no copy and no call to the main thread. The two threads take turns:
// the worker holds the screen while it draws a frame, and the main thread's
// uses of the screen's pixels wait for its turn (at most a frame's drawing).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>

#include "core/Bitmap32.h"
#include "core/ScreenOutput.h"

namespace lantern {

class Surface {
 public:
  // Called with the rectangle of the screen that changed (already clipped).
  using RepaintRequest = std::function<void(Rect)>;

  Surface() = default;
  explicit Surface(Size size) { resize(size); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Resizes both pictures; the screen becomes black and is repainted whole.
  void resize(Size size);
  [[nodiscard]] Size size() const { return screen_.size(); }

  [[nodiscard]] Bitmap32& bitmap() { return bitmap_; }
  [[nodiscard]] const Bitmap32& bitmap() const { return bitmap_; }
  // The screen picture; its pixels may be read only while no worker has it
  // (see readScreen).
  [[nodiscard]] const Bitmap32& screen() const { return screen_; }
  // Copies the screen picture, in turn with a borrower.
  void readScreen(Bitmap32& out);
  // Where the screen picture's pixels live (null: the heap), e.g. memory the
  // display reads them from, and the output that shows them from there (null:
  // none; the repaint requests alone). The screen keeps its size, turns black
  // and is repainted whole.
  void setScreenMemory(PixelMemory* memory, ScreenOutput* output = nullptr);
  // Sends rects of the screen (clipped to it) through the output, in turn
  // with a borrower; false when there is no ready output or the screen is not
  // in its memory (then the caller paints them some other way).
  bool showScreen(std::span<const Rect> rects);

  // Copies srcRect of src onto dstRect of the screen (stretched when the two
  // differ in size) and requests a repaint of what changed.
  void copyToScreen(const Bitmap32& src, Rect srcRect, Rect dstRect);
  void fillScreen(Rect r, Pixel p);
  // Puts the stored bitmap on the screen (1:1 from the top-left corner).
  void repaintFromBitmap();
  void invalidate(Rect r);

  void setRepaintRequest(RepaintRequest request) { repaint_ = std::move(request); }

  // ---- Lending the screen to a worker ----
  // Main thread. Lends the screen to one borrower when it is in the memory of
  // a ready output and has `keep`'s size. keep, the borrower's picture,
  // receives the screen's pixels if the screen is taken back before the loan
  // ends (it is resized, or moves to other memory); the borrower then draws
  // there. False when the screen cannot be lent (or already is).
  bool lendScreen(Bitmap32& keep);
  // Borrower's thread. Takes the screen for drawing: waits while the main
  // thread uses it, then until the display has read what was shown from it.
  // Returns the picture to draw on, or null once the screen was taken back.
  Bitmap32* borrowScreen();
  // Borrower's thread, holding the screen: sends rects of it to the window.
  // The pixels may be written again after the next borrowScreen.
  void showBorrowed(std::span<const Rect> rects);
  // Borrower's thread: lets the screen go until the next borrowScreen.
  void giveBackScreen();
  // Borrower's thread: ends the loan (giving the screen back first).
  void endLoan();

 private:
  // The main thread's turn at the screen's pixels, for a scope.
  class MainTurn {
   public:
    explicit MainTurn(Surface& s);
    ~MainTurn();
    MainTurn(const MainTurn&) = delete;
    MainTurn& operator=(const MainTurn&) = delete;

   private:
    Surface& s_;
  };
  // Main thread, in its turn: ends a loan, the screen's pixels going to the
  // borrower's keep picture.
  void takeScreenBack();
  // In the main thread's turn, before writing the screen's pixels.
  void awaitDisplayRead();

  Bitmap32 bitmap_;
  Bitmap32 screen_;
  RepaintRequest repaint_;
  PixelMemory* memory_ = nullptr;
  ScreenOutput* output_ = nullptr;

  // The turns (guarded by turnMutex_).
  std::mutex turnMutex_;
  std::condition_variable turnChanged_;
  bool mainHolds_ = false;
  bool mainWaits_ = false;
  bool borrowerHolds_ = false;
  bool lent_ = false;
  Bitmap32* keep_ = nullptr;
  Bitmap32 lentView_;  // the screen as the borrower draws on it
};

}  // namespace lantern
