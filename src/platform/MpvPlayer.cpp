#include "platform/MpvPlayer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <algorithm>
#include <clocale>
#include <string_view>

#include "core/Trace.h"
#include "platform/MpvLibrary.h"
#include "platform/SoundDevice.h"

namespace lantern::platform {

MpvPlayer::Options MpvPlayer::defaultOptions() {
  return {
      // Video is drawn in software into the show's own picture
      // (MpvFrameRenderer), never into a window of libmpv's.
      {"vo", "libmpv"},
      // With no sound card the null output still plays in real time, so
      // sound files end when they should.
      {"ao", "pulse,alsa,null"},
      // Gapless audio reports the end of a file early.
      {"gapless-audio", "no"},
      // Pointer moves and keys belong to the saver: they end the show.
      {"input-cursor", "no"},
      {"input-vo-keyboard", "no"},
      {"input-default-bindings", "no"},
      {"cursor-autohide", "always"},
      {"stop-screensaver", "no"},
      {"osc", "no"},
      {"osd-level", "0"},
      {"audio-display", "no"},
      {"force-window", "no"},
      {"keep-open", "no"},
      {"idle", "yes"},
      {"hwdec", "no"},
      // Payload files are played as files: no user configuration or
      // scripts, no network, no references to other files.
      {"config", "no"},
      {"load-scripts", "no"},
      {"ytdl", "no"},
      {"load-unsafe-playlists", "no"},
      {"access-references", "no"},
      {"demuxer-lavf-o", "protocol_whitelist=file"},
      {"terminal", "no"},
      {"msg-level", "all=no"},
  };
}

MpvPlayer::MpvPlayer(const Options& overrides) {
  // libmpv refuses to start with a locale that writes numbers otherwise.
  std::setlocale(LC_NUMERIC, "C");
  h_ = mpv().create();
  if (!h_) throw media::MediaError("libmpv: cannot create a player");
  Options options = defaultOptions();
  options.insert(options.end(), overrides.begin(), overrides.end());
  for (const auto& [name, value] : options) {
    if (name == "ao") ao_ = value;
    const int rc = mpv().setOptionString(h_, name.c_str(), value.c_str());
    if (rc < 0) Trace("libmpv option " + name + "=" + value + ": " + mpv().errorString(rc));
  }
  if (const int rc = mpv().initialize(h_); rc < 0) {
    mpv().terminateDestroy(h_);
    h_ = nullptr;
    throw media::MediaError(std::string("libmpv: ") + mpv().errorString(rc));
  }
  mpv().setWakeupCallback(
      h_,
      [](void* self) {
        auto* p = static_cast<MpvPlayer*>(self);
        QMetaObject::invokeMethod(&p->context_, [p] { p->drain(); }, Qt::QueuedConnection);
      },
      this);
}

MpvPlayer::~MpvPlayer() {
  if (!h_) return;
  mpv().setWakeupCallback(h_, nullptr, nullptr);
  renderer_.reset();  // before the handle it renders for
  mpv().terminateDestroy(h_);
}

void MpvPlayer::setProperty(const char* name, const char* value) {
  if (const int rc = mpv().setPropertyString(h_, name, value); rc < 0)
    throw media::MediaError(std::string("libmpv ") + name + ": " + mpv().errorString(rc));
}

void MpvPlayer::loadCurrentFile(Load how) {
  ++generation_;
  loaded_ = failed_ = ended_ = false;
  failure_.clear();
  entry_ = -1;
  videoOn_ = how == Load::Video;
  switch (how) {
    case Load::Sound:  // a melody never shows a picture
      setProperty("vid", "no");
      break;
    case Load::Probe:  // the video's size only (the player's vo is null)
      setProperty("vid", "auto");
      break;
    case Load::Video:
      // The renderer exists before libmpv's video output starts, or that
      // output fails and the clip plays without its picture.
      if (!renderer_)
        renderer_ = std::make_unique<MpvFrameRenderer>(h_, [this](const Bitmap32& pixels, Size size) {
          showFrame(pixels, size);
        });
      setProperty("vid", "auto");
      break;
  }
  const char* cmd[] = {"loadfile", fileName().c_str(), "replace", nullptr};
  if (const int rc = mpv().command(h_, cmd); rc < 0)
    throw media::MediaError(std::string("libmpv loadfile: ") + mpv().errorString(rc));
}

void MpvPlayer::open() {
  if (fileName().empty()) throw media::MediaError("no file to open");
  natural_ = {};
  displayRect_ = {};
  firstFrame_ = false;
  sinceOpen_.start();
  if (renderer_) renderer_->setTarget({});
  setProperty("pause", "yes");
  loadCurrentFile(videoOutput() ? Load::Video : Load::Sound);
  waitForLoad();
  if (videoOn_) natural_ = videoSize();
}

void MpvPlayer::setDisplayRect(const Rect& r) {
  displayRect_ = r;
  if (renderer_ && videoOn_) renderer_->setTarget(r.size());
}

void MpvPlayer::showFrame(const Bitmap32& pixels, Size size) {
  // A frame of the target that was set last, for the open file.
  if (!videoOn_ || !videoOutput() || size != displayRect_.size()) return;
  if (!firstFrame_) {
    firstFrame_ = true;
    Trace("Video first frame after " + std::to_string(sinceOpen_.elapsed()) + " ms");
  }
  videoOutput()->showFrame(pixels, displayRect_);
}

Rect MpvPlayer::probe(const std::string& path) {
  MpvPlayer player(Options{{"ao", "null"}, {"vo", "null"}});
  player.setFileName(path);
  player.setProperty("pause", "yes");
  player.loadCurrentFile(Load::Probe);
  player.waitForLoad();
  return player.videoSize();
}

// Waits here for the outcome of the load, handling whatever else comes first.
void MpvPlayer::waitForLoad() {
  QElapsedTimer clock;
  clock.start();
  while (!loaded_ && !failed_) {
    const qint64 left = kOpenTimeoutMs - clock.elapsed();
    if (left <= 0) {
      close();
      throw media::MediaError("libmpv: " + fileName() + " did not load in time");
    }
    const mpv_event* e = mpv().waitEvent(h_, double(left) / 1000.0);
    if (e->event_id != MPV_EVENT_NONE) handle(*e);
  }
  if (failed_) {
    close();
    throw media::MediaError("libmpv: cannot open " + fileName() + ": " + failure_);
  }
}

// The container's word for the video's size; some (QuickTime's with MPEG-4
// video) have none, and the size comes with the first decoded picture,
// waited for like the load. Empty for sound alone.
Rect MpvPlayer::videoSize() {
  std::int64_t count = 0;
  mpv().getProperty(h_, "track-list/count", MPV_FORMAT_INT64, &count);
  bool video = false;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string at = "track-list/" + std::to_string(i) + "/";
    char* type = mpv().getPropertyString(h_, (at + "type").c_str());
    const bool isVideo = type && std::string_view(type) == "video";
    mpv().free(type);
    if (!isVideo) continue;
    video = true;
    std::int64_t w = 0, h = 0;
    if (mpv().getProperty(h_, (at + "demux-w").c_str(), MPV_FORMAT_INT64, &w) >= 0 &&
        mpv().getProperty(h_, (at + "demux-h").c_str(), MPV_FORMAT_INT64, &h) >= 0 && w > 0 && h > 0)
      return {0, 0, int(w), int(h)};
  }
  QElapsedTimer clock;
  clock.start();
  while (video && !failed_ && !ended_ && entry_ >= 0) {
    std::int64_t w = 0, h = 0;
    if (mpv().getProperty(h_, "video-params/w", MPV_FORMAT_INT64, &w) >= 0 &&
        mpv().getProperty(h_, "video-params/h", MPV_FORMAT_INT64, &h) >= 0 && w > 0 && h > 0)
      return {0, 0, int(w), int(h)};
    const qint64 left = kPictureTimeoutMs - clock.elapsed();
    if (left <= 0) break;
    const mpv_event* e = mpv().waitEvent(h_, double(std::min<qint64>(left, 50)) / 1000.0);
    if (e->event_id != MPV_EVENT_NONE) handle(*e);
  }
  return {};
}

void MpvPlayer::play() {
  setProperty("pause", "no");
  // A file that has ended is loaded again, as it was.
  if (ended_) loadCurrentFile(reloadKind());
}

void MpvPlayer::rewind() {
  if (ended_ || entry_ < 0) {
    setProperty("pause", "yes");
    loadCurrentFile(reloadKind());
    return;
  }
  const char* cmd[] = {"seek", "0", "absolute", nullptr};
  mpv().command(h_, cmd);
}

void MpvPlayer::close() {
  ++generation_;
  videoOn_ = false;
  if (renderer_) renderer_->setTarget({});
  entry_ = -1;
  loaded_ = ended_ = false;
  const char* cmd[] = {"stop", nullptr};
  mpv().command(h_, cmd);
}

double MpvPlayer::position() const {
  double pos = -1;
  if (mpv().getProperty(h_, "time-pos", MPV_FORMAT_DOUBLE, &pos) < 0) return -1;
  return pos;
}

void MpvPlayer::drain() {
  if (!h_) return;
  for (;;) {
    const mpv_event* e = mpv().waitEvent(h_, 0);
    if (e->event_id == MPV_EVENT_NONE) break;
    handle(*e);
  }
}

void MpvPlayer::handle(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_START_FILE:
      // Files replaced by a later load or stopped end before the next starts.
      entry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
      break;
    case MPV_EVENT_FILE_LOADED:
      if (entry_ >= 0) loaded_ = true;
      break;
    case MPV_EVENT_AUDIO_RECONFIG:
      noteAudioOutput();
      break;
    case MPV_EVENT_END_FILE: {
      const auto* end = static_cast<const mpv_event_end_file*>(event.data);
      if (entry_ < 0 || end->playlist_entry_id != entry_) break;  // closed or replaced
      entry_ = -1;
      if (end->reason == MPV_END_FILE_REASON_EOF) {
        ended_ = true;
        report(media::NotifyValue::Successful);
      } else if (end->reason == MPV_END_FILE_REASON_ERROR || end->reason == MPV_END_FILE_REASON_REDIRECT) {
        // A file that turns out to be a playlist is not followed elsewhere.
        failure_ = end->reason == MPV_END_FILE_REASON_ERROR ? mpv().errorString(end->error)
                                                            : "a playlist, not a media file";
        if (!loaded_) {
          failed_ = true;
        } else {
          ended_ = true;
          report(media::NotifyValue::Failure);
        }
        if (end->reason == MPV_END_FILE_REASON_REDIRECT) {
          const char* cmd[] = {"stop", nullptr};
          mpv().command(h_, cmd);
        }
      }
      break;
    }
    default: break;
  }
}

// The silent output at the end of the chain means no sound device opened.
void MpvPlayer::noteAudioOutput() {
  char* ao = mpv().getPropertyString(h_, "current-ao");
  const bool silent = ao && std::string_view(ao) == "null" && ao_ != "null";
  mpv().free(ao);
  if (silent) noteNoSoundDevice("libmpv");
}

void MpvPlayer::report(media::NotifyValue value) {
  if (!notify()) return;
  const std::uint64_t gen = generation_;
  // The handler may load the next file: run it from the event loop, and not
  // at all when the file was closed or replaced in between.
  QMetaObject::invokeMethod(
      &context_,
      [this, gen, value] {
        if (gen == generation_) reportEnd(value);
      },
      Qt::QueuedConnection);
}

}  // namespace lantern::platform
