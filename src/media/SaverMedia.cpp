/*
 * Drives music and video on the one shared player. Melodies are extracted one at a time and played
 * with notify set. A video takes the player over without a report. Each report goes through
 * mediaEnded, which repeats a single video, ends a video or moves the playlist on. Temporary files
 * are removed as each piece ends.
 */
#include "media/SaverMedia.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/Trace.h"
#include "media/MoviePanel.h"

namespace lantern::media {
namespace {

// Removal errors are ignored and an empty path is skipped, so a file already gone costs nothing.
void removeFile(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

SaverMedia::SaverMedia(MediaPlayer& player, MelodySource melodies, PlaylistSettings settings,
                       int itemCount, Random& rng, MoviePanel& panel)
    : player_(player),
      melodies_(std::move(melodies)),
      settings_(settings),
      itemCount_(itemCount),
      rng_(rng),
      panel_(panel) {}

SaverMedia::~SaverMedia() { stop(); }

void SaverMedia::startMusic() {
  if (settings_.mute) return;
  try {
    // With shuffle, the first melody comes through mediaEnded. Before any report, notifyValue() is
    // Successful, so the call reaches continuePlaylist and draws from a fresh shuffle.
    if (settings_.shuffle)
      mediaEnded();
    else
      loadMelody(state_.currentMelody);
  } catch (const std::exception& e) {
    // A melody that cannot be written leaves the show silent, not ended.
    Trace(std::string("Music not started: ") + e.what());
  }
}

void SaverMedia::loadMelody(int index) {
  if (stopped_ || !isMelody(index, settings_.melodyCount)) return;
  // Extraction stays outside the try, so its exception reaches the caller. startMusic and
  // mediaEnded both catch it.
  const std::string file = melodies_.extract(index);
  try {
    player_.close();
    player_.setVideoOutput(nullptr);
    player_.setFileName(file);
    player_.open();
    player_.play();
    player_.setNotify(true);
  } catch (const std::exception& e) {
    // The melody never reports its end: the playlist stops here.
    Trace(std::string("Melody not played: ") + e.what());
  }
}

bool SaverMedia::mediaEnded() {
  if (stopped_) return false;
  const NotifyValue value = player_.notifyValue();
  // A video that breaks off with an error ends like one that played to its
  // end, or the show would wait for it for ever.
  const bool videoFailed = videoPlaying_ && value == NotifyValue::Failure;
  // Superseded and Aborted are ignored. So is a melody's Failure, which leaves the music stopped
  // there.
  if (value != NotifyValue::Successful && !videoFailed) return false;
  bool videoEnded = false;
  try {
    player_.setNotify(false);
    if (videoPlaying_) {
      // A single video item that ended normally is rewound and replayed with notify on. A failed
      // one is not, so a broken clip does not loop.
      if (itemCount_ == 1 && !videoFailed) {
        player_.rewind();
        player_.setNotify(true);
        player_.play();
        return false;
      }
      endOfVideo();
      videoEnded = true;
      // When muted, a finished video returns true without touching the playlist.
      if (settings_.mute) return true;
    } else {
      player_.close();
    }
    continuePlaylist();
  } catch (const std::exception& e) {
    Trace(std::string("Media notify: ") + e.what());
  }
  return videoEnded;
}

void SaverMedia::endOfVideo() {
  // The path is read first so the extracted file can be removed after close(). Clearing videoFile_
  // keeps stop() from naming it again.
  const std::string file = player_.fileName();
  player_.close();
  player_.setVideoOutput(nullptr);
  panel_.hide();
  removeFile(file);
  videoFile_.clear();
  videoPlaying_ = false;
}

void SaverMedia::continuePlaylist() {
  // The finished melody's file goes first. After a video, this is the interrupted melody, which is
  // not resumed.
  removeMelodyFile(state_.currentMelody);
  chooseNextMelody(state_, settings_, rng_);
  if (isMelody(state_.currentMelody, settings_.melodyCount)) loadMelody(state_.currentMelody);
}

void SaverMedia::removeMelodyFile(int index) {
  if (isMelody(index, settings_.melodyCount) && melodies_.fileOf) removeFile(melodies_.fileOf(index));
}

bool SaverMedia::startVideo(const std::string& file, int sizeMode) {
  if (stopped_) return false;
  try {
    player_.setNotify(false);
    player_.setVideoOutput(nullptr);
    player_.close();  // a melody stops here without a report
    player_.setVideoOutput(&panel_);
    player_.setFileName(file);
    player_.open();
    const Rect movie = player_.displayRect();
    const Rect r = PlaceMoviePanel(sizeMode, movie, panel_.screenSize(), rng_);
    panel_.place(r);
    // The frames fill the panel: they are rendered at its size.
    player_.setDisplayRect(Rect::fromSize(r.size()));
    panel_.showFrames();
    player_.play();
    player_.setNotify(true);
    videoPlaying_ = true;
    videoFile_ = file;
    return true;
  } catch (const std::exception& e) {
    Trace(std::string("Video not played: ") + e.what());
    // Cleanup errors are swallowed, so the panel is still hidden and false returned. The music is
    // not restarted.
    try {
      player_.setNotify(false);
      player_.close();
    } catch (const std::exception&) {
    }
    panel_.hide();
    return false;
  }
}

void SaverMedia::stop() {
  // A second call, such as the destructor's after an explicit stop, returns here.
  if (stopped_) return;
  stopped_ = true;
  try {
    player_.setNotify(false);
    const std::string file = player_.fileName();
    player_.close();
    player_.setVideoOutput(nullptr);
    removeFile(file);
  } catch (const std::exception& e) {
    Trace(std::string("Media stop: ") + e.what());
  }
  if (videoPlaying_) panel_.hide();
  removeFile(videoFile_);
  removeMelodyFile(state_.currentMelody);
  videoPlaying_ = false;
}

}  // namespace lantern::media
