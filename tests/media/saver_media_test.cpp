/*
 * Tests SaverMedia, which plays melodies extracted to temporary files and video items through one
 * fake player and draws video frames through a fake panel. A table drives the playlist with
 * scripts of ends, failures and videos, then checks which files were opened, how many video ends
 * were reported, that at most one melody file exists at a time and that none remain after the
 * show. Other tests cover the first shuffled melody, a video taking the player and handing it
 * back, frame placement against PlaceMoviePanel, a stopped object and a melody that cannot be
 * extracted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FakeMediaPlayer.h"
#include "media/MoviePanel.h"
#include "media/SaverMedia.h"

namespace lantern::media {
namespace {

namespace fs = std::filesystem;
using testing::FakeMediaPlayer;

// `visible` is set by both show and showFrames, `windowShown` only by show, so a test can tell
// frames drawn into the show from a shown window.
class FakePanel final : public MoviePanel {
 public:
  Size screen{1024, 768};
  Rect placed;
  bool visible = false;         // frames or the window show
  bool windowShown = false;
  Rect frameAt;                 // the last frame, in screen coordinates
  Size frameSize;
  Size screenSize() const override { return screen; }
  NativeWindow window() override { return 0x1234; }
  void place(const Rect& r) override { placed = r; }
  void show() override { visible = windowShown = true; }
  void showFrames() override { visible = true; }
  void showFrame(const Bitmap32& pixels, const Rect& frame) override {
    // Frames come relative to the panel, so they are moved by the panel's top left to be compared
    // with screen rectangles.
    frameAt = frame.translated(placed.left, placed.top);
    frameSize = pixels.size();
  }
  void hide() override { visible = windowShown = false; }
};

// Melodies of different extensions, so that a file left behind shows.
const std::vector<std::string> kExts = {".mp3", ".mid", ".wav", ".ogg", ".wma"};

struct Row {
  const char* name;
  int melodies;
  PlaylistSettings settings;  // melodyCount is set from `melodies`
  int items;
  // E: what plays ends; F: it breaks off with an error; V: a video item
  // starts; X: a video item that cannot be opened.
  const char* script;
  // Files opened: a digit for a melody, v for the video. Empty with
  // `cycles`: the melodies come in shuffled cycles instead.
  const char* opened;
  // With five extensions, each opened melody's file name gives back its index modulo 5.
  int cycles = 0;  // number of melody opens expected in shuffled cycles
};

class SaverMediaTest : public ::testing::Test {
 protected:
  // The directory is named by the run's seed and the test's name and cleared first, so files from
  // an earlier run are not counted.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ls-media-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  MelodySource source() {
    MelodySource s;
    // Melody k gets the file SSSND plus the k mod 5 extension, for example k = 2 gives ".wav".
    s.fileOf = [this](int k) { return (dir / ("SSSND" + kExts[std::size_t(k) % kExts.size()])).string(); };
    // `s` is captured by copy after fileOf is set, so extract uses that copy; it writes a small
    // file and returns its path.
    s.extract = [this, s](int k) {
      const std::string path = s.fileOf(k);
      std::ofstream(path) << "melody " << k;
      return path;
    };
    return s;
  }
  std::string videoFile() {
    // Each call writes the file again; the tests check that it is deleted once its video ends.
    const std::string path = (dir / "SSIMG.avi").string();
    std::ofstream(path) << "video";
    return path;
  }
  int soundFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with("SSSND")) ++n;
    return n;
  }
  // Digits for melodies (read back from the file names), v for videos.
  std::string openedCodes(const FakeMediaPlayer& p) const {
    std::string out;
    for (const std::string& f : p.opened) {
      if (f.ends_with(".avi")) {
        out += 'v';
        continue;
      }
      // The index of the matching extension becomes the digit, so ".mid" gives '1'.
      const auto it = std::find_if(kExts.begin(), kExts.end(), [&](const std::string& e) { return f.ends_with(e); });
      out += char('0' + (it - kExts.begin()));
    }
    return out;
  }

  fs::path dir;
};

TEST_F(SaverMediaTest, PlaylistTable) {
  // Settings are melodyCount, loop, shuffle and mute. For "video interrupting melody 1 of 3":
  // start opens 0, E opens 1, V opens the video, and the video's E opens 2, giving "01v2". For
  // "shuffle with loop": the start plus 11 ends give 12 opens, three cycles of 4.
  const Row rows[] = {
      {"sequential, loop", 3, {0, true, false, false}, 2, "EEEEE", "012012"},
      {"sequential, no loop: silence after the last", 3, {0, false, false, false}, 2, "EEEEE", "012"},
      {"shuffle without loop: each once, then silence", 4, {0, false, true, false}, 2, "EEEEEEE", "", 4},
      {"shuffle with loop: fresh cycles", 4, {0, true, true, false}, 2, "EEEEEEEEEEE", "", 12},
      {"one kept melody (one random of five), loop", 1, {0, true, false, false}, 2, "EEE", "0000"},
      {"one kept melody, no loop", 1, {0, false, false, false}, 2, "EEE", "0"},
      {"mute: nothing at start nor after a video", 3, {0, true, false, true}, 2, "VEE", "v"},
      {"video interrupting melody 1 of 3: melody 2 after it", 3, {0, false, false, false}, 3, "EVE", "01v2"},
      {"single video item: it repeats, music silent", 3, {0, true, false, false}, 1, "VEEE", "0v"},
      {"no melodies: the end of a video starts nothing", 0, {0, true, false, false}, 2, "VE", "v"},
      {"a melody that breaks off stops the playlist", 3, {0, true, false, false}, 2, "EFEE", "01"},
      {"a video that cannot be opened: music stays stopped", 3, {0, true, false, false}, 2, "EXE", "01"},
      {"a video that breaks off ends like a finished one", 3, {0, true, false, false}, 2, "VF", "0v1"},
      {"shuffle, video in between: the playlist goes on", 2, {0, false, true, false}, 2, "VEEE", "", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeMediaPlayer player;
    FakePanel panel;
    Random rng(7);
    PlaylistSettings settings = row.settings;
    settings.melodyCount = row.melodies;
    int videoEnds = 0;
    {
      // The object lives in this block so that its destructor runs before the checks on leftover
      // files below.
      SaverMedia media(player, source(), settings, row.items, rng, panel);
      // The player calls this handler on each end; mediaEnded's result is added up as the count of
      // video ends.
      player.setNotifyHandler([&] { videoEnds += media.mediaEnded(); });
      media.startMusic();
      for (const char* c = row.script; *c; ++c) {
        switch (*c) {
          case 'E': player.finish(); break;
          case 'F': player.finish(NotifyValue::Failure); break;
          case 'V': ASSERT_TRUE(media.startVideo(videoFile(), 2)); break;
          case 'X':
            player.failOpen = true;
            EXPECT_FALSE(media.startVideo(videoFile(), 2));
            EXPECT_FALSE(media.videoPlaying());
            EXPECT_FALSE(panel.visible);
            player.failOpen = false;
            break;
        }
        // The previous melody's file must be gone before the next one is extracted.
        EXPECT_LE(soundFiles(), 1) << "after step " << *c;
      }
      // Every video here ends, but a single video item starts again.
      const auto videos = std::count(row.script, row.script + std::strlen(row.script), 'V');
      // With a single item the video starts again instead of ending, so no end is reported.
      EXPECT_EQ(videoEnds, row.items == 1 ? 0 : videos) << "the show told of a video's end";
      const std::string codes = openedCodes(player);
      if (row.cycles == 0) {
        EXPECT_EQ(codes, row.opened);
      } else {
        std::string melodies = codes;
        std::erase(melodies, 'v');
        ASSERT_EQ(int(melodies.size()), row.cycles) << codes;
        // Shuffled opens are cut into runs of `melodies` codes, and each run must hold every
        // melody once.
        for (std::size_t at = 0; at < melodies.size(); at += std::size_t(row.melodies)) {
          const std::string cycle = melodies.substr(at, std::size_t(row.melodies));
          EXPECT_EQ(std::set<char>(cycle.begin(), cycle.end()).size(), std::size_t(row.melodies)) << codes;
        }
      }
    }
    // The end of the show leaves no melody or video file behind.
    EXPECT_EQ(soundFiles(), 0);
    EXPECT_FALSE(fs::exists(dir / "SSIMG.avi"));
    // The panel is hidden as well once the show ends.
    EXPECT_FALSE(panel.visible);
  }
}

TEST_F(SaverMediaTest, FirstShuffledMelodyIsRandom) {
  std::set<std::string> firsts;
  // Twenty seeds must not all open the same first melody.
  for (int seed = 1; seed <= 20; ++seed) {
    FakeMediaPlayer player;
    FakePanel panel;
    Random rng{std::uint64_t(seed)};
    SaverMedia media(player, source(), {4, false, true, false}, 2, rng, panel);
    media.startMusic();
    ASSERT_EQ(player.opened.size(), 1u);
    firsts.insert(player.opened[0]);
  }
  EXPECT_GT(firsts.size(), 1u);
}

TEST_F(SaverMediaTest, VideoTakesThePlayerAndHandsItBack) {
  FakeMediaPlayer player;
  // Placed as in the Flash test: mode 2 centres 600 x 450 on 1024 x 768 at (212, 159), one pixel
  // larger.
  player.videoSize = {0, 0, 600, 450};
  FakePanel panel;
  Random rng(1);
  int videoEnds = 0;
  SaverMedia media(player, source(), {3, false, false, false}, 3, rng, panel);
  player.setNotifyHandler([&] { videoEnds += media.mediaEnded(); });
  media.startMusic();
  const std::string video = videoFile();
  player.log.clear();
  ASSERT_TRUE(media.startVideo(video, 2));
  // The melody is closed before the video opens, without a report.
  EXPECT_EQ(player.log.front(), "close");
  EXPECT_EQ(player.videoOutput(), &panel);
  EXPECT_TRUE(media.videoPlaying());
  EXPECT_TRUE(panel.visible);
  EXPECT_FALSE(panel.windowShown) << "a video draws into the show, not into a window";
  EXPECT_EQ(panel.placed, (Rect{212, 159, 212 + 601, 159 + 451}));
  // The player draws the whole panel, starting from its own origin.
  EXPECT_EQ(player.lastDisplayRect(), (Rect{0, 0, 601, 451}));
  EXPECT_TRUE(player.notify());
  EXPECT_TRUE(fs::exists(video)) << "the video's file stays while it plays";
  // The melody's file stays until the video ends.
  EXPECT_EQ(soundFiles(), 1);

  player.finish();
  EXPECT_EQ(videoEnds, 1);
  EXPECT_FALSE(media.videoPlaying());
  EXPECT_FALSE(panel.visible);
  EXPECT_FALSE(fs::exists(video));
  EXPECT_EQ(player.videoOutput(), nullptr) << "melodies play without a picture";
  // After the video the playlist goes on with the melody after the one that was cut off.
  EXPECT_EQ(media.playlist().currentMelody, 1);
}

TEST_F(SaverMediaTest, FramesLandWhereTheSizeModePlacesThePanel) {
  // The decision (PlaceMoviePanel) and where the frames are drawn must agree:
  // the player renders at the panel's size, the panel draws at its place.
  struct Case {
    const char* name;
    int mode;
    Rect clip;
    Size screen;
  };
  const Case cases[] = {
      {"mode 2, larger than the screen: fitted", 2, {0, 0, 1000, 700}, {800, 600}},
      {"mode 2, fits: centred", 2, {0, 0, 320, 240}, {800, 600}},
      {"mode 3, fits: a random place", 3, {0, 0, 320, 240}, {800, 600}},
      {"mode 5, fits: a random place", 5, {0, 0, 200, 100}, {800, 600}},
      {"mode 5, larger: fitted at a random place", 5, {0, 0, 1000, 300}, {800, 600}},
      {"mode 1: the whole screen", 1, {0, 0, 320, 240}, {800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMediaPlayer player;
    player.videoSize = c.clip;
    FakePanel panel;
    panel.screen = c.screen;
    // `replay` repeats rng's draws, so calling PlaceMoviePanel on it gives the placement
    // SaverMedia should have chosen.
    Random rng(7), replay(7);
    // Muted with no melodies, so the only file the player opens is the video.
    SaverMedia media(player, source(), {0, false, false, true}, 2, rng, panel);
    ASSERT_TRUE(media.startVideo(videoFile(), c.mode));
    const Rect want = PlaceMoviePanel(c.mode, c.clip, c.screen, replay);
    EXPECT_EQ(panel.placed, want);
    // One frame is pushed through the player so that its position and size reach the panel.
    ASSERT_TRUE(player.showFrame(0xFF00FF00));
    EXPECT_EQ(panel.frameAt, want);
    EXPECT_EQ(panel.frameSize, want.size());
  }
  // The one from the field: 1000 x 700 in mode 2 on 800 x 600 is fitted to
  // the screen's width at top 20, not cropped around the centre.
  FakeMediaPlayer player;
  player.videoSize = {0, 0, 1000, 700};
  FakePanel panel;
  panel.screen = {800, 600};
  Random rng(1);
  SaverMedia media(player, source(), {0, false, false, true}, 2, rng, panel);
  ASSERT_TRUE(media.startVideo(videoFile(), 2));
  EXPECT_EQ(panel.placed.left, 0);
  EXPECT_EQ(panel.placed.top, 20);
  // Fitted to width 800, the picture is 560 rows high, (600 - 560) / 2 = 20, and the panel is one
  // row taller.
  EXPECT_EQ(panel.placed.height(), 561);
}

TEST_F(SaverMediaTest, StoppedMediaReportsNothingMore) {
  FakeMediaPlayer player;
  FakePanel panel;
  Random rng(1);
  SaverMedia media(player, source(), {3, true, false, false}, 2, rng, panel);
  player.setNotifyHandler([&] { media.mediaEnded(); });
  media.startMusic();
  // After stop nothing is open, no end is reported, no further melody is opened and a video is
  // refused.
  media.stop();
  EXPECT_FALSE(player.isOpen);
  EXPECT_FALSE(player.notify());
  EXPECT_FALSE(player.finish());
  EXPECT_FALSE(media.mediaEnded());
  EXPECT_EQ(player.opened.size(), 1u);
  EXPECT_FALSE(media.startVideo(videoFile(), 1));
}

TEST_F(SaverMediaTest, MelodyThatCannotBeWrittenLeavesTheShowSilent) {
  FakeMediaPlayer player;
  FakePanel panel;
  Random rng(1);
  MelodySource s = source();
  // Extraction throws for every melody; startMusic must absorb it in both the sequential and the
  // shuffled path.
  s.extract = [](int) -> std::string { throw std::runtime_error("disk full"); };
  for (bool shuffle : {false, true}) {
    SaverMedia media(player, s, {3, true, shuffle, false}, 2, rng, panel);
    EXPECT_NO_THROW(media.startMusic());
    // The same player serves both passes, so its list stays empty across them.
    EXPECT_TRUE(player.opened.empty());
  }
}

}  // namespace
}  // namespace lantern::media
