/*
 * Tests SaverFlash with a panel and a Flash control that both append to one shared log, so each
 * test checks the order of calls across the two. The fixture points tracing at a temporary file
 * through LANTERNSLIDE_TRACE, writes generated movies to disk and reads the trace back. One test
 * loads, replaces and closes a movie. The other makes the control's start or the movie's header
 * fail and checks that nothing after "start" happens.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SwfWriter.h"
#include "core/Trace.h"
#include "media/SaverFlash.h"
#include "media/SwfHeader.h"

namespace lantern::media {
namespace {

// Reports a fixed 1024 x 768 screen and window 0x77, which appears as 119 in the control's "movie"
// log line.
class RecordingPanel final : public MoviePanel {
 public:
  explicit RecordingPanel(std::vector<std::string>& log) : log_(log) {}
  Size screenSize() const override { return {1024, 768}; }
  NativeWindow window() override { return 0x77; }
  void place(const Rect& r) override {
    log_.push_back("place " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                   std::to_string(r.width()) + "x" + std::to_string(r.height()));
  }
  void show() override { log_.push_back("panel show"); }
  void hide() override { log_.push_back("panel hide"); }
  void showFrames() override { log_.push_back("panel frames"); }
  void showFrame(const Bitmap32&, const Rect&) override { log_.push_back("frame"); }

 private:
  std::vector<std::string>& log_;
};

// Start throws FlashError while `missing` is set; setMovie sets `playing` and stop clears it, and
// both isPlaying and frameDrawn follow that flag.
class FakeControl final : public FlashControl {
 public:
  explicit FakeControl(std::vector<std::string>& log) : log_(log) {}
  void start() override {
    log_.push_back("start");
    if (missing) throw FlashError("Unable to find Macromedia Shockwave Flash.");
  }
  void setMovie(const std::string& path, NativeWindow window, Size size, MouseInput mouse) override {
    log_.push_back("movie " + std::to_string(window) + " " + std::to_string(size.width) + "x" +
                   std::to_string(size.height) + (mouse == MouseInput::Taken ? " mouse" : " no-mouse"));
    playing = true;
  }
  void play() override { log_.push_back("play"); }
  void stop() override {
    log_.push_back("stop");
    playing = false;
  }
  bool isPlaying() const override { return playing; }
  bool frameDrawn() const override { return playing; }
  void close() override { log_.push_back("close"); }

  bool missing = false;
  bool playing = false;

 private:
  std::vector<std::string>& log_;
};

class SaverFlashTest : public ::testing::Test {
 protected:
  // The old trace file is removed first, and resetTraceTarget comes after setenv so that the next
  // trace goes to the path just set.
  void SetUp() override {
    trace_ = ::testing::TempDir() + "ls-flash-trace.txt";
    std::remove(trace_.c_str());
    ::setenv("LANTERNSLIDE_TRACE", trace_.c_str(), 1);
    resetTraceTarget();
  }
  // Resetting again after unsetenv keeps later tests from tracing into the file that is removed
  // next.
  void TearDown() override {
    ::unsetenv("LANTERNSLIDE_TRACE");
    resetTraceTarget();
    std::remove(trace_.c_str());
    std::remove(movie_.c_str());
  }
  // Every call rewrites the same file and returns the member, so the reference is valid until the
  // next call.
  const std::string& movieFile(std::vector<std::uint8_t> bytes) {
    movie_ = ::testing::TempDir() + "ls-flash-movie.swf";
    std::ofstream(movie_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  std::streamsize(bytes.size()));
    return movie_;
  }
  static std::vector<std::uint8_t> swf(int w, int h) {
    swfgen::SwfMovie m;
    m.width = w;
    m.height = h;
    m.compression = swfgen::SwfCompression::Zlib;
    return swfgen::writeSwf(m);
  }
  std::string traced() const {
    std::ifstream in(trace_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Members are built in declaration order: the log comes before the panel and control that hold
  // references to it, and `flash` comes after the three objects it is given.
  std::vector<std::string> log;
  RecordingPanel panel{log};
  FakeControl control{log};
  Random rng{7};
  SaverFlash flash{control, panel, rng};
  std::string trace_, movie_;
};

TEST_F(SaverFlashTest, LoadPlacesThePanelByTheMovieSizeAndTraces) {
  flash.loadFlash(movieFile(swf(600, 450)), 2, MouseInput::Ignored);
  flash.play();
  // Mode 2 with a 600 x 450 movie centres it one pixel larger: (1024 - 600) / 2 = 212, (768 - 450)
  // / 2 = 159, size 601 x 451.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "place 212,159 601x451", "movie 119 601x451 no-mouse",
                                           "panel show", "play"}));
  // The trace records the size read from the movie's header, not the panel's size.
  EXPECT_EQ(traced(), "SWF moviewidth = 600\nSWF movieheight = 450\n");
  EXPECT_TRUE(flash.isPlaying());

  // The next movie replaces this one; mode 1 fills the screen.
  log.clear();
  flash.loadFlash(movieFile(swf(320, 240)), 1, MouseInput::Taken);
  // Start runs before the old movie is stopped and closed, and the panel is hidden before it is
  // placed again; mode 1 gives exactly the screen, and loading alone does not log "play".
  EXPECT_EQ(log, (std::vector<std::string>{"start", "stop", "close", "panel hide", "place 0,0 1024x768",
                                           "movie 119 1024x768 mouse", "panel show"}));
  log.clear();
  flash.closeAndStop();
  EXPECT_EQ(log, (std::vector<std::string>{"stop", "close", "panel hide"}));
  EXPECT_FALSE(flash.isPlaying());
}

TEST_F(SaverFlashTest, MissingModuleOrDamagedMovieShowsNothing) {
  control.missing = true;
  EXPECT_THROW(flash.loadFlash(movieFile(swf(600, 450)), 2, MouseInput::Taken), FlashError);
  // Start throws before anything else, so the panel is never placed.
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));

  control.missing = false;
  log.clear();
  // A six-byte file is too short for a header: SwfError comes after start but before the panel is
  // touched.
  EXPECT_THROW(flash.loadFlash(movieFile({'F', 'W', 'S', 10, 0, 0}), 2, MouseInput::Taken), SwfError);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  // Neither load got as far as reading a size, so nothing was traced.
  EXPECT_EQ(traced(), "");
}

}  // namespace
}  // namespace lantern::media
