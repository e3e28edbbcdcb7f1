#pragma once
// The saver's music and video clips on the one media player.
//
//   SaverMedia media(player, melodies, settings, itemCount, rng, panel);
//   player.setNotifyHandler([&] { if (media.mediaEnded()) show.videoEnded(); });
//   media.startMusic();                 // the show starts
//   media.startVideo(file, sizeMode);   // a video item; false: it cannot play
//   media.stop();                       // the show ends
//
// A video takes the player from the music without a report; when it ends the
// playlist goes on with the next melody (the interrupted one is not resumed).
// A single video item repeats and keeps the player for itself. The owner
// routes the player's reports to mediaEnded() and tells the show.
#include <functional>
#include <string>

#include "core/Random.h"
#include "core/Rect.h"
#include "media/MediaPlayer.h"
#include "media/Playlist.h"
#include "media/MoviePanel.h"

namespace lantern::media {

// The payload's music, one melody extracted at a time.
struct MelodySource {
  // Extracts melody `index` and answers the file's path; throws when it
  // cannot be written.
  std::function<std::string(int index)> extract;
  // The file melody `index` is extracted to, whether it exists or not.
  std::function<std::string(int index)> fileOf;
};

class SaverMedia {
 public:
  SaverMedia(MediaPlayer& player, MelodySource melodies, PlaylistSettings settings, int itemCount,
             Random& rng, MoviePanel& panel);
  ~SaverMedia();
  SaverMedia(const SaverMedia&) = delete;
  SaverMedia& operator=(const SaverMedia&) = delete;

  // The music's start: nothing when muted; the first melody, or a shuffled
  // one. A melody that cannot be extracted or played leaves the music silent.
  void startMusic();
  // Extracts melody `index` and plays it, reporting its end. Player errors
  // are ignored; extraction errors reach the caller.
  void loadMelody(int index);
  // The player's report: a melody or a video has ended. True when a video
  // has ended and the show goes on with its next item (a single video item
  // starts again instead).
  bool mediaEnded();

  // Plays a video item's file in the panel, placed by PlaceMoviePanel for
  // size mode `sizeMode`. False when it cannot be opened or played: the
  // panel stays hidden and the music stays stopped.
  bool startVideo(const std::string& file, int sizeMode);

  // The show ends: no further reports, the player closed, the temporary
  // files of the melody and of the video removed.
  void stop();

  [[nodiscard]] const PlaylistState& playlist() const { return state_; }
  [[nodiscard]] bool videoPlaying() const { return videoPlaying_; }

 private:
  void endOfVideo();
  void continuePlaylist();
  void removeMelodyFile(int index);

  MediaPlayer& player_;
  MelodySource melodies_;
  PlaylistSettings settings_;
  int itemCount_;
  Random& rng_;
  MoviePanel& panel_;
  PlaylistState state_;
  bool videoPlaying_ = false;
  std::string videoFile_;
  bool stopped_ = false;
};

}  // namespace lantern::media
