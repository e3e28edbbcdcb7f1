#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/FlashPlayerEvent.h"
#include "platform/FlashPlayerProcess.h"

namespace lantern::platform {
namespace {

namespace fs = std::filesystem;
using Kind = FlashPlayerEvent::Kind;

TEST(FlashPlayerEvent, LinesAboutAMovieCarryItsNumber) {
  struct Case {
    const char* line;
    int movie;
    Kind kind;
    const char* text;
  };
  for (const Case& c : {
           Case{"ready", 0, Kind::Other, ""},
           Case{"warm", 0, Kind::Other, ""},
           Case{"error the Ruffle player files are missing", 0, Kind::Error, "the Ruffle player files are missing"},
           Case{"3 loaded 320 240 120", 3, Kind::Loaded, ""},
           Case{"3 frame", 3, Kind::Frame, ""},
           Case{"12 playing 1", 12, Kind::Playing, ""},
           Case{"12 playing 0", 12, Kind::Stopped, ""},
           Case{"2 error cannot read the movie", 2, Kind::Error, "cannot read the movie"},
           Case{"2 error", 2, Kind::Error, ""},
           // Not the protocol: nothing to act on.
           Case{"", 0, Kind::Other, ""},
           Case{"0 playing 0", 0, Kind::Other, ""},
           Case{"-1 playing 0", 0, Kind::Other, ""},
           Case{"2playing 0", 0, Kind::Other, ""},
           Case{"2 playing 01", 2, Kind::Other, ""},
           Case{"2 errors", 2, Kind::Other, ""},
           Case{"99999999999 playing 0", 0, Kind::Other, ""},
       }) {
    const FlashPlayerEvent e = parseFlashPlayerEvent(c.line);
    EXPECT_EQ(e.movie, c.movie) << c.line;
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
  }
}

// A stand-in for the helper: a script that answers the saver's commands as
// the script's table says.
class ScriptedPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "flash_player_process_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    dir_ = fs::temp_directory_path() / ("ls-flashproc-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A helper that starts as the real one does, then answers `body`'s cases.
  std::string script(const std::string& body) {
    return file("echo started\nn=0\nwhile read -r verb rest; do\n  case \"$verb\" in\n" + body +
                "\n    quit) exit 0 ;;\n  esac\ndone\n");
  }
  std::string file(const std::string& text) {
    const fs::path path = dir_ / "player";
    std::ofstream(path) << "#!/bin/sh\n" << text;
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  // Runs the event loop until `done` holds (a hang guard, not a timing test).
  static bool pumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  }

  std::unique_ptr<QCoreApplication> app_;
  fs::path dir_;
};

TEST_F(ScriptedPlayer, AHelperThatDoesNotSayItStartedFailsItsStart) {
  for (const char* text : {
           "echo 'error the Ruffle player files are missing'; exit 3\n",  // says why
           "exit 0\n",                                                    // ends at once
           "echo ready; exec cat\n",                                      // another first line
           "printf started; exec cat\n",                                  // no whole line
           "exec cat\n",                                                  // silence
       }) {
    FlashPlayerProcess p(file(text), 500);
    EXPECT_THROW(p.start(), media::FlashError) << text;
    EXPECT_EQ(p.processId(), 0) << text;  // nothing left running
    EXPECT_FALSE(p.isPlaying()) << text;
  }
  // The one that says it started runs.
  FlashPlayerProcess p(file("echo started; exec cat\n"), 500);
  EXPECT_NO_THROW(p.start());
  EXPECT_NE(p.processId(), 0);
}

TEST_F(ScriptedPlayer, EndingTheSaverWhileTheHelperStartsEndsTheWait) {
  // A helper that never says a word, and a wait far longer than the test:
  // the saver ends (as a key does) from the event loop the wait runs.
  FlashPlayerProcess p(file("exec cat\n"), 24 * 3600 * 1000);
  QTimer::singleShot(0, [&] { p.end(); });
  try {
    p.start();
    FAIL() << "started";
  } catch (const media::FlashError& e) {
    EXPECT_STREQ(e.what(), "the Flash player module was ended while it started");
  }
  EXPECT_EQ(p.processId(), 0);
}

TEST_F(ScriptedPlayer, AStopOfTheLastMovieArrivingAfterTheNextLoadIsNotTheNextMoviesStop) {
  // Each load: a late stop of the movie before it, then the new movie runs;
  // "play" makes the movie of the moment stop by itself.
  FlashPlayerProcess p(script(
      "    load) n=$((n+1)); echo \"$((n-1)) playing 0\"; echo \"$n loaded 320 240 2\"; echo \"$n playing 1\"; "
      "echo \"$n frame\" ;;\n"
      "    play) echo \"$n playing 0\" ;;"));
  p.start();
  for (int movie = 1; movie <= 2; ++movie) {
    p.setMovie("/m.swf", 1, {320, 240}, media::MouseInput::Ignored);
    ASSERT_TRUE(pumpUntil([&] { return p.firstFrameMs().has_value(); })) << "movie " << movie;
    EXPECT_TRUE(p.isPlaying()) << "movie " << movie;
    p.play();
    EXPECT_TRUE(pumpUntil([&] { return !p.isPlaying(); })) << "movie " << movie;
  }
}

TEST_F(ScriptedPlayer, AnErrorEndsTheMovieOnlyWhenItIsAboutIt) {
  FlashPlayerProcess p(script(
      "    load) n=$((n+1)); echo \"error some page script failed\"; echo \"$((n+1)) error not yet loaded\"; "
      "echo \"$n frame\" ;;\n"
      "    play) echo \"$n error cannot read the movie\" ;;"));
  p.start();
  p.setMovie("/m.swf", 1, {320, 240}, media::MouseInput::Ignored);
  ASSERT_TRUE(pumpUntil([&] { return p.firstFrameMs().has_value(); }));
  EXPECT_TRUE(p.isPlaying());
  p.play();
  EXPECT_TRUE(pumpUntil([&] { return !p.isPlaying(); }));
}

TEST_F(ScriptedPlayer, AHelperThatGoesAwayEndsTheMovieAndTheNextStartCountsAfresh) {
  FlashPlayerProcess p(script(
      "    load) n=$((n+1)); echo \"$n loaded 320 240 2\"; echo \"$n frame\" ;;\n"
      "    play) exit 0 ;;"));
  p.start();
  p.setMovie("/m.swf", 1, {320, 240}, media::MouseInput::Ignored);
  ASSERT_TRUE(pumpUntil([&] { return p.firstFrameMs().has_value(); }));
  p.play();
  EXPECT_TRUE(pumpUntil([&] { return !p.isPlaying(); }));
  // A new helper numbers its movies from 1 again, as the saver does.
  p.start();
  p.setMovie("/m.swf", 1, {320, 240}, media::MouseInput::Ignored);
  EXPECT_TRUE(pumpUntil([&] { return p.firstFrameMs().has_value(); }));
  EXPECT_TRUE(p.isPlaying());
}

}  // namespace
}  // namespace lantern::platform
