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

SlideShow::SlideShow(SlideShowServices services)
    : s_(std::move(services)),
      settings_(s_.setup.settings),
      effectSelection_(settings_.EffectSelection),
      desktopStart_(settings_.DesktopStart) {
  durations_.reserve(s_.setup.items.size());
  for (const payload::ItemEntry& e : s_.setup.items) durations_.push_back(e.Duration);
  s_.timer.setHandler([this] { timerTimer(); });
  if (s_.flashTimer) {
    s_.flashTimer->setEnabled(false);
    s_.flashTimer->setInterval(kFlashTimerMs);
    s_.flashTimer->setHandler([this] { flashTimerTimer(); });
  }
}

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
  loadImage(state_.nextItem, desktopStart_);
  if (!desktopStart_) chooseNext();
  const TimerState t = timerAtStart(state_, timings(), settings_.Seconds, desktopStart_);
  s_.timer.setInterval(t.intervalMs > 0 ? t.intervalMs : 1);
  s_.timer.setEnabled(t.enabled);
  desktopStart_ = false;  // in memory only
}

void SlideShow::timerTimer() {
  if (s_.transitions.stopRequested()) {
    s_.finishScreenSaver(true);
    return;
  }
  s_.timer.setEnabled(false);
  if (state_.flashPlaying) {
    closeAndStopFlash();
    s_.primary.repaintFromBitmap();
    if (s_.second) s_.second->repaintFromBitmap();
  }
  loadImage(state_.nextItem, false);
  chooseNext();
  const TimerState t =
      timerAfterStep(state_, timings(), settings_.Seconds, s_.transitions.busy());
  s_.timer.setInterval(t.intervalMs);
  s_.timer.setEnabled(t.enabled);
}

void SlideShow::restartTimer() {
  s_.timer.setEnabled(true);
  if (s_.transitions.stopRequested()) s_.finishScreenSaver(true);
}

void SlideShow::videoEnded() {
  state_.videoPlaying = false;
  s_.timer.setInterval(1);
  s_.timer.setEnabled(true);
}

void SlideShow::flashTimerTimer() {
  if (!s_.flash || !flashMovieEnded(state_.flashPlaying, s_.flash->isPlaying())) return;
  s_.timer.setInterval(1);
  s_.timer.setEnabled(true);
  s_.primary.repaintFromBitmap();
  if (s_.second) s_.second->repaintFromBitmap();
}

void SlideShow::closeAndStopFlash() {
  if (s_.flash) s_.flash->closeAndStop();
  state_.flashPlaying = false;
  if (s_.flashTimer) s_.flashTimer->setEnabled(false);
  movieFile_.remove();
}

void SlideShow::stop() {
  s_.timer.setEnabled(false);
  closeAndStopFlash();
  s_.transitions.stopAndWait();
  itemBitmap_.clear();
  itemMask_.clear();
}

void SlideShow::loadMask(int maskIndex, Size drawnSize) {
  itemMask_.clear();
  if (maskIndex < 0 || std::size_t(maskIndex) >= s_.setup.masks.size()) return;
  const payload::MaskEntry& m = s_.setup.masks[std::size_t(maskIndex)];
  try {
    const payload::TempFile file = s_.setup.files.extract(m);
    if (!file) return;
    // Decoded pictures are premultiplied: the blue channel is the mask drawn
    // over black whatever its kind, which is what the blend reads.
    s_.loader.load(file.path(), itemMask_, drawnSize, PictureUse::Mask);
  } catch (const std::exception& e) {
    itemMask_.clear();
    Trace(std::string("Mask not loaded: ") + e.what());
  }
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
  if (rule.watchEnd && s_.flashTimer) s_.flashTimer->setEnabled(true);
  durations_[std::size_t(index)] = rule.duration;
  state_.currentPicture = -1;
  state_.currentItem = index;
  desktopStart_ = false;
  state_.showDirect = false;
  s_.flash->play();
}

void SlideShow::composePicture(int index, const payload::ItemEntry& item, const std::string& file) {
  const Size area = composite_.size();
  const int mode = effectiveSizeMode(item.SizeMode, int(settings_.Stretch));
  itemBitmap_.clear();
  itemMask_.clear();
  // The destination follows from the picture's own size; the decoder may then
  // deliver fewer pixels when the picture is shrunk a lot anyway.
  const Size own = s_.loader.probe(file);
  const Rect r = destinationRect(mode, area, own, s_.random);
  s_.loader.load(file, itemBitmap_, r.size());
  ApplyFilter(itemBitmap_, item.Filter);
  if (item.MaskIndex >= 0) loadMask(item.MaskIndex, r.size());
  BlendPicture(itemBitmap_, composite_, r, item.MaskIndex >= 0 ? &itemMask_ : nullptr);
  state_.currentPicture = index;
  state_.currentItem = index;
  pictureComposed_ = true;
  DrawCaption(composite_, captionOf(item), s_.primary.size());
}

LoadOutcome SlideShow::loadImage(int index, bool fromDesktop) {
  if (s_.setup.background.BackPerItem) s_.background.repaintForItem(s_.random);

  const Size size = s_.primary.size();
  try {
    composite_.resize(size.width, size.height, 0xFF000000);
    copyRect(composite_, {0, 0}, s_.background.bitmap(), s_.background.bitmap().rect());
  } catch (const std::exception& e) {
    Trace(std::string("Load failed: ") + e.what());
    return LoadOutcome::Failed;
  }

  Surface* view = &s_.primary;
  try {
    if (fromDesktop) {
      if (s_.captureDesktop) s_.captureDesktop(composite_);
      copyRect(s_.primary.bitmap(), {0, 0}, composite_, composite_.rect());
    }
    state_.flashPlaying = false;
    if (index < 0 || std::size_t(index) >= s_.setup.items.size()) return LoadOutcome::Skipped;
    const payload::ItemEntry& item = s_.setup.items[std::size_t(index)];

    // Removed on every way out of the load, unless a video keeps it.
    payload::TempFile file = s_.setup.files.extract(item);
    if (!file) throw PictureError("item could not be extracted");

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
    // Items that no player takes end like a damaged item and the show goes on.
    if (kind != ItemKind::Picture) return LoadOutcome::Skipped;

    if (!fromDesktop) {
      composePicture(index, item, file.path());
      primaryTurn_ = s_.second ? !primaryTurn_ : true;
      if (!primaryTurn_) view = s_.second;
      copyRect(view->bitmap(), {0, 0}, composite_, composite_.rect());
    }

    if (state_.showDirect) {
      s_.primary.copyToScreen(composite_, composite_.rect(), composite_.rect());
      if (s_.second) {
        s_.second->copyToScreen(composite_, composite_.rect(), composite_.rect());
        copyRect(s_.second->bitmap(), {0, 0}, composite_, composite_.rect());
      }
    } else {
      const int frames = trans::frameCountForSpeed(size.width, clampEffectSpeed(settings_.EffectSpeed));
      s_.transitions.start(*view, composite_, effectSelection_, frames,
                           [this] { restartTimer(); });
    }
    state_.showDirect = false;
    return fromDesktop ? LoadOutcome::Desktop : LoadOutcome::Shown;
  } catch (const std::exception& e) {
    Trace(std::string("Load failed: ") + e.what());
    return LoadOutcome::Failed;
  }
}

}  // namespace lantern
