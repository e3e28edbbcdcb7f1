#pragma once
// The running show: its start, one step per timer tick, the end of a
// transition, and the load of one item (LoadImage) into the reused
// full-window Composite.
//
// A load runs in three parts: the item is extracted, its size read and (as
// a rule) the picture decoded at its drawn size off the main thread; the
// main thread draws its place (the random draws stay in the order of a load
// that runs at once); the picture is filtered, masked and captioned into a
// second composite off the main thread; then the main thread swaps that in
// and starts the transition. Only a random part of a picture larger than
// the window waits for its place to be decoded. The step's own rest (the
// next item, the timer) follows the load, so a show with the same seed
// shows the same items the same way whether the loads run inline or on a
// worker.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap32.h"
#include "core/PicturePart.h"
#include "core/Random.h"
#include "core/Surface.h"
#include "payload/TempFiles.h"
#include "show/FlashItems.h"
#include "show/LoadRunner.h"
#include "show/PictureLoader.h"
#include "show/Sequence.h"
#include "show/ShowBackground.h"
#include "show/ShowSetup.h"
#include "show/ShowState.h"
#include "show/ShowTimer.h"
#include "show/ShowTransitions.h"

namespace lantern {

struct SlideShowServices {
  Surface& primary;
  Surface* second = nullptr;  // the second monitor's view, when there is one
  const ShowSetup& setup;     // settings, items, masks, the entries' files
  ShowBackground& background;
  const PictureLoader& loader;
  Random& random;
  ShowTimer& timer;
  ShowTransitions& transitions;
  // FinishScreenSaver(true): the timer or a transition's end saw the stop flag.
  std::function<void(bool)> finishScreenSaver;
  // Copies the primary screen into the picture at (0, 0).
  std::function<void(Bitmap32&)> captureDesktop;
  // Plays a video item's file in the movie panel, placed by size mode
  // `sizeMode`; false when it cannot play. None: video items are skipped
  // like damaged ones. The show keeps the file while the video plays.
  std::function<bool(const std::string& file, int sizeMode)> startVideo;
  // Plays Flash items, watched by flashTimer (every kFlashTimerMs); without
  // them Flash items are skipped like damaged items.
  FlashItems* flash = nullptr;
  ShowTimer* flashTimer = nullptr;
  // Where loads run; none: inline, each load done when loadImage returns.
  LoadRunner* runner = nullptr;
};

// How one load ended (for tests and the trace).
enum class LoadOutcome { Shown, Desktop, Skipped, Failed };

class SlideShow {
 public:
  explicit SlideShow(SlideShowServices services);
  ~SlideShow();
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  // The show's part of the saver start: first item, first load, timer.
  void start();
  // One step (the timer's handler).
  void step();
  // A transition has ended.
  void restartTimer();
  // LoadImage: never throws; a failed load leaves the screen as it was.
  // then runs on the main thread when the load has ended (at once for a
  // load without a picture to decode, or with an inline runner).
  void loadImage(int index, bool fromDesktop, std::function<void(LoadOutcome)> then = {});
  // The video on the screen has ended: the next item follows at once.
  void videoEnded();
  // FlashTimer's handler: a movie's first drawn frame starts its display
  // time (a movie that draws nothing in kFlashFirstFrameWaitMs ends its
  // item); a movie that has stopped ends its item at once.
  void watchMovie();
  // The Flash item on the screen ends (before the next item is loaded).
  void closeAndStopFlash();
  // The window closes: no further steps, no load or transition running, no movie.
  void stop();
  // The window has a new size (a host's window was resized): the background
  // and the item on the screen are drawn again at that size and shown at
  // once, without a transition; a load or a transition under way ends first.
  // The sequence and the display time go on as they were.
  void resized();

  // A load has begun and not yet ended.
  [[nodiscard]] bool loading() const { return loading_; }

  [[nodiscard]] const ShowState& state() const { return state_; }
  // The picture item on the screen; -1 before the first picture and while a
  // Flash movie or a video shows.
  [[nodiscard]] int pictureOnScreen() const { return pictureComposed_ ? state_.currentPicture : -1; }
  [[nodiscard]] bool primaryTurn() const { return primaryTurn_; }
  [[nodiscard]] const Bitmap32& composite() const { return composite_; }
  // The working copies: the selection is cleared for short shows, the
  // desktop start is over once the show has started.
  [[nodiscard]] const std::string& effectSelection() const { return effectSelection_; }
  [[nodiscard]] bool desktopStart() const { return desktopStart_; }
  // The items' Duration as the show uses it (Flash items may change it).
  [[nodiscard]] int duration(int item) const { return durations_.at(std::size_t(item)); }

 private:
  struct PictureJob;
  void chooseNext();
  [[nodiscard]] std::vector<ItemTiming> timings() const;
  void loadFromDesktop(int index);
  void placePicture(const std::shared_ptr<PictureJob>& job);
  // Worker: the picture decoded into itemPicture_ before its place is drawn
  // when the place does not decide what shows of it; then, once the place is
  // drawn, decoded if it was not and composed into next_.
  void decodeBeforePlace(PictureJob& job, const CancelFlag& cancel);
  void loadPicture(PictureJob& job, Size drawn, const Rect& seen, const CancelFlag& cancel);
  void composePicture(PictureJob& job, const CancelFlag& cancel);
  void loadMask(int maskIndex, Size drawnSize, const ShownPart& shown, const CancelFlag& cancel);
  void presentPicture(const PictureJob& job);
  // Flash and video items, on the main thread once extracted.
  [[nodiscard]] LoadOutcome startMovie(int index, const payload::ItemEntry& item, payload::TempFile file);
  // The screens behind a movie show the Composite (background or desktop).
  void showCompositeBehindMovie();
  // The Composite holds the background alone at `size`, on the screens.
  void showBackgroundAlone(Size size);
  void startFlash(int index, const payload::ItemEntry& item, payload::TempFile file);
  // The next item follows at once.
  void endFlashItem();
  // The timer after a step, held off while a movie has not drawn yet.
  void setTimer(TimerState t);
  void endLoad(LoadOutcome outcome);
  void recomposeWhenIdle();
  void recompose();

  SlideShowServices s_;
  const settings::SaverSettings& settings_;
  std::string effectSelection_;
  bool desktopStart_;
  std::vector<int> durations_;  // working copy of the items' Duration
  payload::TempFile movieFile_;  // the Flash movie on the screen
  bool watchEnd_ = true;         // the movie's own stop ends its item
  bool awaitingFrame_ = false;   // the movie on the screen has not drawn yet
  int frameWaitedMs_ = 0;        // since its load, in FlashTimer's ticks
  bool heldTimerOn_ = false;     // the step's timer, turned on at the first frame
  ShowState state_;
  bool primaryTurn_ = false;
  bool pictureComposed_ = false;  // a picture item has been composed
  InlineLoadRunner inlineRunner_;
  LoadRunner& runner_;
  bool loading_ = false;
  std::function<void(LoadOutcome)> then_;  // the running load's continuation
  bool recomposePending_ = false;  // resized while a load or a transition ran
  bool recomposing_ = false;       // the picture on the screen is loaded again
  bool tickWhileRecomposing_ = false;
  Bitmap32 composite_;  // on the screen; swapped with next_ when a load ends
  // The worker's while a load runs; reused from item to item.
  Bitmap32 next_;
  // The item's picture and mask, as much of them as can show.
  PicturePart itemPicture_;
  PicturePart itemMask_;
};

}  // namespace lantern
