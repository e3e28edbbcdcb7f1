#include "show/SlideShow.h"

#include <QString>

#include "core/Blit.h"
#include "core/Trace.h"
#include "show/Blend.h"
#include "show/Caption.h"
#include "show/Filter.h"
#include "show/Placement.h"
#include "trans/SpeedRule.h"

namespace lantern {
namespace {

CaptionSpec captionOf(const payload::ItemEntry& e) {
  CaptionSpec c;
  // Payload texts are single-byte Windows characters; Latin-1 covers them
  // but for a few punctuation marks.
  c.text = QString::fromLatin1(e.Caption.data(), qsizetype(e.Caption.size()));
  c.font = QString::fromLatin1(e.CaptionFont.data(), qsizetype(e.CaptionFont.size()));
  c.size = e.CaptionSize;
  c.color = e.CaptionColor;
  c.backColor = e.CaptionBackColor;
  c.position = e.CaptionPosition;
  c.margin = e.CaptionMargin;
  c.style = e.CaptionStyle;
  c.transparent = e.CaptionTransparent != 0;
  c.multiLine = e.CaptionMultiLine != 0;
  c.shadow = e.CaptionShadow != 0;
  return c;
}

}  // namespace

// One picture item on its way to the screen.
struct SlideShow::PictureJob {
  int index = -1;
  const payload::ItemEntry* item = nullptr;
  Size area;  // the composite's size: the window's at the start of the load
  int mode = 0;
  payload::TempFile file;                    // a movie's file, for its player
  std::unique_ptr<payload::ByteSource> bytes;  // a picture's bytes, read where they lie
  PictureFormat format = PictureFormat::Unknown;
  Size own;   // the picture's own size
  Rect rect;  // where it goes in the composite
  LoadOutcome outcome = LoadOutcome::Shown;
  bool movie = false;  // a Flash or video item: played on the main thread
  std::string error;
  // Decoded before its place was drawn; a failed decode is reported where
  // the composition fails, after the draws of the place.
  bool decoded = false;
  std::string decodeError;
};

SlideShow::SlideShow(SlideShowServices services)
    : s_(std::move(services)),
      settings_(s_.setup.settings),
      effectSelection_(settings_.EffectSelection),
      desktopStart_(settings_.DesktopStart),
      runner_(s_.runner ? *s_.runner : inlineRunner_) {
  durations_.reserve(s_.setup.items.size());
  for (const payload::ItemEntry& e : s_.setup.items) durations_.push_back(e.Duration);
  s_.timer.setHandler([this] { step(); });
  if (s_.flashTimer) {
    s_.flashTimer->setEnabled(false);
    s_.flashTimer->setInterval(kFlashTimerMs);
    s_.flashTimer->setHandler([this] { watchMovie(); });
  }
}

SlideShow::~SlideShow() { runner_.cancel(); }

std::vector<ItemTiming> SlideShow::timings() const {
  std::vector<ItemTiming> t;
  t.reserve(s_.setup.items.size());
  for (std::size_t i = 0; i < s_.setup.items.size(); ++i)
    t.push_back({durations_[i], itemKindOf(s_.setup.items[i].Ext) == ItemKind::Flash});
  return t;
}

void SlideShow::chooseNext() {
  const SequenceSettings sequence{int(s_.setup.items.size()), settings_.DisplayOrder, s_.setup.introItem};
  if (ChooseNextCounter(state_, sequence, s_.random)) effectSelection_.clear();
}

void SlideShow::start() {
  state_.showDirect = true;
  state_.nextItem = -1;
  if (s_.setup.introItem && !s_.setup.items.empty())
    state_.nextItem = 0;
  else
    chooseNext();
  const bool fromDesktop = desktopStart_;
  desktopStart_ = false;  // in memory only
  loadImage(state_.nextItem, fromDesktop, [this, fromDesktop](LoadOutcome) {
    if (!fromDesktop) chooseNext();
    const TimerState t = timerAtStart(state_, timings(), settings_.Seconds, fromDesktop);
    setTimer({t.enabled, t.intervalMs > 0 ? t.intervalMs : 1});
  });
}

void SlideShow::step() {
  if (s_.transitions.stopRequested()) {
    s_.finishScreenSaver(true);
    return;
  }
  s_.timer.setEnabled(false);
  if (loading_) {
    // The timer rests while a load runs; a late tick is dropped, but for one
    // during a resize's own load, which only redraws the item on the screen.
    if (recomposing_) tickWhileRecomposing_ = true;
    return;
  }
  if (state_.flashPlaying) {
    closeAndStopFlash();
    s_.primary.repaintFromBitmap();
    if (s_.second) s_.second->repaintFromBitmap();
  }
  loadImage(state_.nextItem, false, [this](LoadOutcome) {
    chooseNext();
    setTimer(timerAfterStep(state_, timings(), settings_.Seconds, s_.transitions.busy()));
  });
}

void SlideShow::setTimer(TimerState t) {
  s_.timer.setInterval(t.intervalMs);
  // A movie that has not drawn yet holds the timer until its first frame.
  heldTimerOn_ = t.enabled;
  s_.timer.setEnabled(t.enabled && !awaitingFrame_);
}

void SlideShow::restartTimer() {
  s_.timer.setEnabled(true);
  if (s_.transitions.stopRequested()) {
    s_.finishScreenSaver(true);
    return;
  }
  recomposeWhenIdle();
}

void SlideShow::resized() {
  recomposePending_ = true;
  recomposeWhenIdle();
}

void SlideShow::recomposeWhenIdle() {
  if (recomposePending_ && !loading_ && !s_.transitions.busy()) recompose();
}

void SlideShow::recompose() {
  recomposePending_ = false;
  const Size size = s_.primary.size();
  if (size.isEmpty()) return;
  try {
    s_.background.paintAtRead(s_.setup.files, size);
  } catch (const std::exception& e) {
    Trace(std::string("Background not drawn again: ") + e.what());
  }
  // The background first (behind a movie, the desktop copy or nothing yet,
  // it is all there is), then the picture composed again over it.
  showBackgroundAlone(size);
  if (pictureOnScreen() < 0) return;
  recomposing_ = true;
  state_.showDirect = true;
  loadImage(state_.currentPicture, false, [this](LoadOutcome) {
    recomposing_ = false;
    state_.showDirect = false;
    if (tickWhileRecomposing_) {
      tickWhileRecomposing_ = false;
      step();
    }
  });
}

void SlideShow::showBackgroundAlone(Size size) {
  const Bitmap32& background = s_.background.bitmap();
  composite_.resize(size.width, size.height);
  if (background.size() != size) composite_.fill(0xFF000000);  // else wholly covered
  copyRect(composite_, {0, 0}, background, background.rect());
  showCompositeBehindMovie();
}

void SlideShow::videoEnded() {
  state_.videoPlaying = false;
  s_.timer.setInterval(1);
  s_.timer.setEnabled(true);
}

void SlideShow::watchMovie() {
  if (!s_.flash || !state_.flashPlaying) return;
  if (awaitingFrame_) {
    frameWaitedMs_ += kFlashTimerMs;
    switch (firstFrameWait(s_.flash->frameDrawn(), frameWaitedMs_)) {
      case FirstFrameWait::Waiting: break;
      case FirstFrameWait::Drawn:
        // The display time starts now: a new interval restarts the count.
        awaitingFrame_ = false;
        Trace("Flash display time starts");
        s_.timer.setInterval(s_.timer.interval());
        s_.timer.setEnabled(heldTimerOn_);
        if (!watchEnd_ && s_.flashTimer) s_.flashTimer->setEnabled(false);
        break;
      case FirstFrameWait::GiveUp:
        awaitingFrame_ = false;
        Trace("Flash movie drew no frame in " + std::to_string(kFlashFirstFrameWaitMs) + " ms");
        endFlashItem();
        return;
    }
  }
  if (watchEnd_ && flashMovieEnded(state_.flashPlaying, s_.flash->isPlaying())) endFlashItem();
}

void SlideShow::endFlashItem() {
  s_.timer.setInterval(1);
  s_.timer.setEnabled(true);
  s_.primary.repaintFromBitmap();
  if (s_.second) s_.second->repaintFromBitmap();
}

void SlideShow::closeAndStopFlash() {
  if (s_.flash) s_.flash->closeAndStop();
  state_.flashPlaying = false;
  awaitingFrame_ = false;
  if (s_.flashTimer) s_.flashTimer->setEnabled(false);
  movieFile_.remove();
}

void SlideShow::showCompositeBehindMovie() {
  for (Surface* view : {s_.second, &s_.primary}) {
    if (!view) continue;
    copyRect(view->bitmap(), {0, 0}, composite_, composite_.rect());
    view->repaintFromBitmap();
  }
}

void SlideShow::startFlash(int index, const payload::ItemEntry& item, payload::TempFile file) {
  showCompositeBehindMovie();
  s_.flash->loadFlash(file.path(), effectiveSizeMode(item.SizeMode, int(settings_.Stretch)),
                      !settings_.ExitMouseMove);
  movieFile_ = std::move(file);  // the movie reads it while it plays
  state_.flashPlaying = true;
  const FlashDurationRule rule = flashDurationRule(durations_[std::size_t(index)]);
  watchEnd_ = rule.watchEnd;
  // FlashTimer also watches for the first frame, whatever the Duration.
  awaitingFrame_ = s_.flashTimer != nullptr;
  frameWaitedMs_ = 0;
  if ((rule.watchEnd || awaitingFrame_) && s_.flashTimer) s_.flashTimer->setEnabled(true);
  durations_[std::size_t(index)] = rule.duration;
  state_.currentPicture = -1;
  state_.currentItem = index;
  desktopStart_ = false;
  state_.showDirect = false;
  s_.flash->play();
}

// A movie item plays over the background (or the desktop copy) in the
// Composite. Items that no player takes end like a damaged item.
LoadOutcome SlideShow::startMovie(int index, const payload::ItemEntry& item, payload::TempFile file) {
  const ItemKind kind = itemKindOf(item.Ext);
  if (kind == ItemKind::Flash && s_.flash) {
    startFlash(index, item, std::move(file));
    return LoadOutcome::Shown;
  }
  if (kind == ItemKind::Video && s_.startVideo) {
    showCompositeBehindMovie();
    const int mode = effectiveSizeMode(item.SizeMode, int(settings_.Stretch));
    if (!s_.startVideo(file.path(), mode)) throw PictureError("video could not be played");
    file.release();  // the player removes it when the video ends
    s_.timer.setEnabled(false);
    state_.videoPlaying = true;
    state_.currentPicture = -1;
    state_.currentItem = index;
    state_.showDirect = false;
    desktopStart_ = false;
    return LoadOutcome::Shown;
  }
  return LoadOutcome::Skipped;
}

void SlideShow::stop() {
  s_.timer.setEnabled(false);
  runner_.cancel();
  closeAndStopFlash();
  loading_ = false;
  then_ = nullptr;
  s_.transitions.stopAndWait();
  itemPicture_.clear();
  itemMask_.clear();
  next_.clear();
}

void SlideShow::endLoad(LoadOutcome outcome) {
  loading_ = false;
  std::function<void(LoadOutcome)> then = std::move(then_);
  then_ = nullptr;
  if (then) then(outcome);
  recomposeWhenIdle();
}

void SlideShow::loadMask(int maskIndex, Size drawnSize, const ShownPart& shown, const CancelFlag& cancel) {
  itemMask_.clear();
  if (maskIndex < 0 || std::size_t(maskIndex) >= s_.setup.masks.size()) return;
  const payload::MaskEntry& m = s_.setup.masks[std::size_t(maskIndex)];
  try {
    const std::unique_ptr<payload::ByteSource> bytes = s_.setup.files.open(m);
    if (cancel.load()) throw LoadCancelled();
    if (!bytes) return;
    // Decoded pictures are premultiplied: the blue channel is the mask drawn
    // over black whatever its kind, which is what the blend reads.
    s_.loader.load(*bytes, pictureFormatOf(payload::maskExtension(m.Kind)), itemMask_, drawnSize, shown,
                   PictureUse::Mask, &cancel);
  } catch (const LoadCancelled&) {
    throw;
  } catch (const std::exception& e) {
    itemMask_.clear();
    Trace(std::string("Mask not loaded: ") + e.what());
  }
}

void SlideShow::loadImage(int index, bool fromDesktop, std::function<void(LoadOutcome)> then) {
  loading_ = true;
  then_ = std::move(then);
  if (s_.setup.background.BackPerItem && !recomposing_) s_.background.repaintForItem(s_.random);
  if (fromDesktop) {
    loadFromDesktop(index);
    return;
  }
  state_.flashPlaying = false;
  if (index < 0 || std::size_t(index) >= s_.setup.items.size()) {
    endLoad(LoadOutcome::Skipped);
    return;
  }
  auto job = std::make_shared<PictureJob>();
  job->index = index;
  job->item = &s_.setup.items[std::size_t(index)];
  job->area = s_.primary.size();
  job->mode = effectiveSizeMode(job->item->SizeMode, int(settings_.Stretch));
  // Off the main thread: a movie's file, or a picture's bytes and its own size.
  runner_.run(
      [this, job](const CancelFlag& cancel) {
        try {
          // Flash movies and video clips go to their players on the main thread.
          if (itemKindOf(job->item->Ext) != ItemKind::Picture) {
            job->file = s_.setup.files.extract(*job->item, payload::TempFileKind::Item, &cancel);
            if (!job->file) throw PictureError("item could not be extracted");
            job->movie = true;
            return;
          }
          job->bytes = s_.setup.files.open(*job->item);
          if (!job->bytes) throw PictureError("item could not be extracted");
          job->format = pictureFormatOf(job->item->Ext);
          if (job->format == PictureFormat::Unknown)
            throw PictureError("no picture loader for '" + std::string(job->item->Ext) + "'");
          job->own = s_.loader.probe(*job->bytes, job->format);
        } catch (const std::exception& e) {
          job->outcome = LoadOutcome::Failed;
          job->error = e.what();
          return;
        }
        decodeBeforePlace(*job, cancel);
      },
      [this, job] { placePicture(job); });
}

void SlideShow::decodeBeforePlace(PictureJob& job, const CancelFlag& cancel) {
  // Random places only move the picture: its drawn size, and but for a
  // random part of a picture larger than the window the part that shows,
  // need no draw. Then the decode goes ahead before the main thread draws
  // the place.
  const std::optional<Rect> seen = shownPartBeforeDraws(job.mode, job.area, job.own);
  if (!seen) return;
  try {
    loadPicture(job, destinationSize(job.mode, job.area, job.own), *seen, cancel);
  } catch (const std::exception& e) {
    job.decodeError = e.what();
  }
  job.decoded = true;
  job.bytes.reset();
}

void SlideShow::loadPicture(PictureJob& job, Size drawn, const Rect& seen, const CancelFlag& cancel) {
  s_.loader.load(*job.bytes, job.format, itemPicture_, drawn, ShownPart{seen, pictureFilterOf(job.item->Filter)},
                 PictureUse::Picture, &cancel);
}

void SlideShow::placePicture(const std::shared_ptr<PictureJob>& job) {
  if (job->movie && job->outcome == LoadOutcome::Shown) {
    LoadOutcome outcome;
    try {
      // Behind the movie: the background, as a load puts it first.
      const Bitmap32& background = s_.background.bitmap();
      composite_.resize(job->area.width, job->area.height);
      if (background.size() != job->area) composite_.fill(0xFF000000);  // else wholly covered
      copyRect(composite_, {0, 0}, background, background.rect());
      outcome = startMovie(job->index, *job->item, std::move(job->file));
    } catch (const std::exception& e) {
      Trace(std::string("Load failed: ") + e.what());
      outcome = LoadOutcome::Failed;
    }
    endLoad(outcome);
    return;
  }
  if (job->outcome != LoadOutcome::Shown) {
    if (job->outcome == LoadOutcome::Failed) Trace("Load failed: " + job->error);
    endLoad(job->outcome);
    return;
  }
  // The destination follows from the picture's own size; the decoder may then
  // deliver fewer pixels when the picture is shrunk a lot anyway.
  job->rect = destinationRect(job->mode, job->area, job->own, s_.random);
  runner_.run(
      [this, job](const CancelFlag& cancel) {
        try {
          composePicture(*job, cancel);
        } catch (const std::exception& e) {
          job->outcome = LoadOutcome::Failed;
          job->error = e.what();
        }
        job->bytes.reset();
      },
      [this, job] {
        if (job->outcome == LoadOutcome::Shown) {
          presentPicture(*job);
        } else {
          Trace("Load failed: " + job->error);
        }
        endLoad(job->outcome);
      });
}

void SlideShow::composePicture(PictureJob& job, const CancelFlag& cancel) {
  if (!job.decodeError.empty()) throw PictureError(job.decodeError);
  const Bitmap32& background = s_.background.bitmap();
  next_.resize(job.area.width, job.area.height);
  if (background.size() != job.area) next_.fill(0xFF000000);  // else wholly covered
  copyRect(next_, {0, 0}, background, background.rect());
  const payload::ItemEntry& item = *job.item;
  // Only the part of the picture inside the window can show (a picture
  // larger than the window drawn unscaled shows its middle or a random
  // part): it alone is kept, and the mask is cut the same way.
  const Rect seen = shownPart(job.area, job.rect);
  if (!job.decoded) loadPicture(job, job.rect.size(), seen, cancel);
  if (item.MaskIndex >= 0) loadMask(item.MaskIndex, job.rect.size(), ShownPart{seen}, cancel);
  BlendPicture(itemPicture_, next_, job.rect, item.MaskIndex >= 0 ? &itemMask_ : nullptr);
  DrawCaption(next_, captionOf(item), job.area);
}

void SlideShow::presentPicture(const PictureJob& job) {
  composite_.swap(next_);
  state_.currentPicture = job.index;
  state_.currentItem = job.index;
  pictureComposed_ = true;
  primaryTurn_ = s_.second ? !primaryTurn_ : true;
  Surface* view = primaryTurn_ ? &s_.primary : s_.second;
  copyRect(view->bitmap(), {0, 0}, composite_, composite_.rect());
  if (state_.showDirect) {
    s_.primary.copyToScreen(composite_, composite_.rect(), composite_.rect());
    if (s_.second) {
      s_.second->copyToScreen(composite_, composite_.rect(), composite_.rect());
      copyRect(s_.second->bitmap(), {0, 0}, composite_, composite_.rect());
    }
  } else {
    const int frames =
        trans::frameCountForSpeed(job.area.width, clampEffectSpeed(settings_.EffectSpeed));
    s_.transitions.start(*view, composite_, effectSelection_, frames, [this] { restartTimer(); });
  }
  state_.showDirect = false;
}

void SlideShow::loadFromDesktop(int index) {
  // At the start only: the screen shows the desktop copy, the item is not
  // decoded (its file is still extracted, and a failure keeps the screen).
  LoadOutcome outcome = LoadOutcome::Desktop;
  try {
    const Size size = s_.primary.size();
    composite_.resize(size.width, size.height, 0xFF000000);
    copyRect(composite_, {0, 0}, s_.background.bitmap(), s_.background.bitmap().rect());
    if (s_.captureDesktop) s_.captureDesktop(composite_);
    copyRect(s_.primary.bitmap(), {0, 0}, composite_, composite_.rect());
    state_.flashPlaying = false;
    if (index < 0 || std::size_t(index) >= s_.setup.items.size()) {
      outcome = LoadOutcome::Skipped;
    } else {
      const payload::ItemEntry& item = s_.setup.items[std::size_t(index)];
      const bool movie = itemKindOf(item.Ext) != ItemKind::Picture;
      payload::TempFile file;
      if (movie) file = s_.setup.files.extract(item);
      if (movie ? !file : !s_.setup.files.open(item)) throw PictureError("item could not be extracted");
      if (movie) {
        outcome = startMovie(index, item, std::move(file));
      } else if (state_.showDirect) {
        s_.primary.copyToScreen(composite_, composite_.rect(), composite_.rect());
        if (s_.second) {
          s_.second->copyToScreen(composite_, composite_.rect(), composite_.rect());
          copyRect(s_.second->bitmap(), {0, 0}, composite_, composite_.rect());
        }
      } else {
        const int frames = trans::frameCountForSpeed(size.width, clampEffectSpeed(settings_.EffectSpeed));
        s_.transitions.start(s_.primary, composite_, effectSelection_, frames,
                             [this] { restartTimer(); });
      }
      if (outcome == LoadOutcome::Desktop) state_.showDirect = false;  // movies have done it
    }
  } catch (const std::exception& e) {
    Trace(std::string("Load failed: ") + e.what());
    outcome = LoadOutcome::Failed;
  }
  endLoad(outcome);
}

}  // namespace lantern
