// The real players: libmpv and FluidSynth, with files made at test time.
// Video frames are drawn into memory: the players open no window (the
// script runs the test under an Xvfb all the same, to show that none opens).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <optional>

#include "MediaFixtures.h"
#include "core/Blit.h"
#include "platform/SaverMediaPlayer.h"

namespace lantern::platform {
namespace {

namespace fs = std::filesystem;
using media::NotifyValue;
using namespace lantern::testing;

fs::path fixtures() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("ls-media-players-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Sound goes nowhere, in real time, whatever the machine has.
const MpvPlayer::Options kNullSound = {{"ao", "null"}};
MidiOptions testMidi(const std::string& output = "/dev/null") {
  MidiOptions m;
  m.soundfonts = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"};
  m.drivers = {"file"};
  m.fileDriverOutput = output;
  return m;
}

struct Outcome {
  std::optional<NotifyValue> report;  // none: nothing reported in time
  double seconds = 0;                 // from play() to the report
  int reports = 0;
};

// Plays what is open and waits for the report (at most `limitMs`, a guard
// against a hang, not a measure).
Outcome playToEnd(media::MediaPlayer& p, int limitMs = 30'000) {
  Outcome out;
  QEventLoop loop;
  QElapsedTimer clock;
  p.setNotifyHandler([&] {
    ++out.reports;
    if (!out.report) {
      out.report = p.notifyValue();
      out.seconds = double(clock.elapsed()) / 1000.0;
    }
    loop.quit();
  });
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  clock.start();
  p.play();
  p.setNotify(true);
  loop.exec();
  return out;
}

bool spinUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// Keeps what a player hands to its video output.
class RecordingOutput final : public media::VideoOutput {
 public:
  int frames = 0;
  Rect lastRect;
  Bitmap32 last;  // the last frame, lastRect.size() large
  void showFrame(const Bitmap32& pixels, const Rect& frame) override {
    ++frames;
    lastRect = frame;
    last.resize(frame.width(), frame.height());
    copyRect(last, {0, 0}, pixels, Rect::fromSize(frame.size()));
  }
};

bool near(Pixel p, Pixel want, int tolerance = 40) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((p >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
  return (p >> 24) == 0xFF;
}

class MediaPlayersTest : public ::testing::Test {};

TEST_F(MediaPlayersTest, EveryStoredFormatPlaysToItsEnd) {
  struct Format {
    const char* file;
    const char* video;  // codec, "" for sound only
    const char* audio;
  };
  const Format formats[] = {
      {"mpeg4.avi", "mpeg4", "pcm_s16le"},     {"msmpeg4v2.avi", "msmpeg4v2", "mp2"},
      {"cinepak.avi", "cinepak", ""},          {"mjpeg.avi", "mjpeg", "pcm_s16le"},
      {"clip.mpg", "mpeg1video", "mp2"},       {"clip.mpeg", "mpeg2video", "mp2"},
      {"clip.wmv", "wmv2", "wmav2"},           {"clip.asf", "wmv1", "wmav1"},
      {"tune.mp3", "", "libmp3lame"},          {"pcm.wav", "", "pcm_s16le"},
      {"adpcm.wav", "", "adpcm_ms"},           {"tune.wma", "", "wmav2"},
      {"tune.ogg", "", "libvorbis"},
      // The containers and codecs people keep clips and music in today; a
      // QuickTime file of MPEG-4 video tells its size only in the picture.
      {"clip.mov", "mpeg4", "aac"},            {"clip.mp4", "libx264", "aac"},
      {"clip.webm", "libvpx", "libopus"},      {"clip.mkv", "mpeg4", "flac"},
      {"tune.opus", "", "libopus"},            {"tune.flac", "", "flac"},
      {"tune.m4a", "", "aac"},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.file);
    const std::string path = (fixtures() / f.file).string();
    ASSERT_TRUE(makeClip(path, f.video, f.audio));
    SaverMediaPlayer player(kNullSound, testMidi());
    const bool video = *f.video != 0;
    RecordingOutput output;
    player.setVideoOutput(video ? &output : nullptr);
    player.setFileName(path);
    ASSERT_NO_THROW(player.open());
    if (video) {
      EXPECT_EQ(player.displayRect(), (Rect{0, 0, 160, 120}));
      player.setDisplayRect({0, 0, 161, 121});
    }
    const Outcome o = playToEnd(player);
    if (video) {
      EXPECT_GT(output.frames, 0) << "no frame drawn";
      EXPECT_EQ(output.lastRect, (Rect{0, 0, 161, 121}));
    }
    ASSERT_TRUE(o.report.has_value()) << "no end reported";
    EXPECT_EQ(*o.report, NotifyValue::Successful);
    // Never early; how late depends on the machine's load (printed).
    EXPECT_GE(o.seconds, 1.9);
    std::printf("%-14s ended after %.2f s\n", f.file, o.seconds);
    player.close();
  }
}

TEST_F(MediaPlayersTest, MidiGoesToFluidSynthByItsMagicAndReachesItsEnd) {
  // A MIDI file under a sound extension still plays as MIDI.
  for (const char* name : {"tune.mid", "disguised.wma"}) {
    SCOPED_TRACE(name);
    const std::string path = (fixtures() / name).string();
    writeMidi(path, std::strcmp(name, "tune.mid") == 0 ? 3.0 : 1.0);
    SaverMediaPlayer player(kNullSound, testMidi());
    player.setFileName(path);
    ASSERT_NO_THROW(player.open());
    const Outcome o = playToEnd(player);
    ASSERT_TRUE(o.report.has_value());
    EXPECT_EQ(*o.report, NotifyValue::Successful);
    EXPECT_GE(o.seconds, 0.9);
    EXPECT_NE(player.midi(), nullptr);
    EXPECT_EQ(player.mpv(), nullptr);
    std::printf("%s ended after %.2f s (driver %s)\n", name, o.seconds, player.midi()->driver().c_str());
  }
}

TEST_F(MediaPlayersTest, SoundReallyPlays) {
  // A 440 Hz tone through libmpv and a note A4 through FluidSynth, both
  // written to a file by the audio output instead of a sound card.
  const std::string wav = (fixtures() / "sine.wav").string();
  ASSERT_TRUE(makeClip(wav, "", "pcm_s16le", 1.0, "", 440));
  const std::string mp3 = (fixtures() / "sine.mp3").string();
  ASSERT_TRUE(makeClip(mp3, "", "libmp3lame", 1.0, "", 1000));
  for (auto [file, hz] : {std::pair{wav, 440.0}, std::pair{mp3, 1000.0}}) {
    const std::string out = (fixtures() / "rendered.wav").string();
    fs::remove(out);
    {
      SaverMediaPlayer player({{"ao", "pcm"}, {"ao-pcm-file", out}}, testMidi());
      player.setFileName(file);
      player.open();
      ASSERT_TRUE(playToEnd(player).report.has_value());
    }
    const double rough = soxStat(out, "Rough   frequency");
    EXPECT_NEAR(rough, hz, hz * 0.05) << file;
    EXPECT_GT(soxStat(out, "RMS     amplitude"), 0.05) << file;  // the tone is at 1/8 of full scale
  }
  const std::string mid = (fixtures() / "a4.mid").string();
  writeMidi(mid, 1.0, 69);
  const std::string out = (fixtures() / "midi-rendered.wav").string();
  {
    SaverMediaPlayer player(kNullSound, testMidi(out));
    player.setFileName(mid);
    player.open();
    ASSERT_TRUE(playToEnd(player).report.has_value());
  }
  // A piano note: not silent (its overtones make no clean frequency).
  EXPECT_GT(soxStat(out, "RMS     amplitude"), 0.001);
}

TEST_F(MediaPlayersTest, FilesThatCannotPlayFailAtOpen) {
  const fs::path dir = fixtures();
  std::ofstream(dir / "noise.avi") << std::string(4096, '\x5a');
  std::ofstream(dir / "list.wma") << "#EXTM3U\n" << (dir / "pcm.wav").string() << "\nhttp://127.0.0.1:9/x.mp3\n";
  std::ofstream(dir / "empty.mpg");
  std::ofstream(dir / "broken.mid") << "MThd garbage";
  for (const char* name : {"noise.avi", "list.wma", "empty.mpg", "missing.asf", "broken.mid"}) {
    SCOPED_TRACE(name);
    SaverMediaPlayer player(kNullSound, testMidi());
    RecordingOutput output;
    player.setVideoOutput(&output);
    player.setFileName((dir / name).string());
    EXPECT_THROW(player.open(), media::MediaError);
  }
}

TEST_F(MediaPlayersTest, CloseReportsNothingAndRewindPlaysAgain) {
  const std::string clip = (fixtures() / "short.avi").string();
  ASSERT_TRUE(makeClip(clip, "mpeg4", "", 1.0));
  SaverMediaPlayer player(kNullSound, testMidi());
  RecordingOutput output;
  player.setVideoOutput(&output);
  player.setFileName(clip);
  player.open();
  player.setDisplayRect({0, 0, 161, 121});
  int reports = 0;
  player.setNotifyHandler([&] { ++reports; });
  player.play();
  player.setNotify(true);
  spin(300);
  player.close();
  const int framesAtClose = output.frames;
  spin(1500);
  EXPECT_EQ(reports, 0) << "a closed file reported an end";
  EXPECT_EQ(output.frames, framesAtClose) << "a closed file still drew frames";

  // A single video item: rewound after its end, it plays and ends again.
  player.open();
  EXPECT_TRUE(playToEnd(player).report.has_value());
  player.rewind();
  const Outcome again = playToEnd(player);
  ASSERT_TRUE(again.report.has_value());
  EXPECT_EQ(*again.report, NotifyValue::Successful);
  EXPECT_GE(again.seconds, 0.9);
}

TEST_F(MediaPlayersTest, FramesAreDrawnAtTheDisplayRectanglesSize) {
  // A clip larger than the screen it will show on, left half red and right
  // half blue: drawn whole into a smaller display rectangle of the same
  // shape, not cropped; a later rectangle takes over from the next frame.
  const std::string clip = (fixtures() / "large.mkv").string();
  ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=red:size=500x700:rate=25:duration=3 -f lavfi -i "
                     "color=c=blue:size=500x700:rate=25:duration=3 -filter_complex hstack -c:v mpeg4 "
                     "-pix_fmt yuv420p",
                     clip));
  SaverMediaPlayer player(kNullSound, testMidi());
  RecordingOutput output;
  player.setVideoOutput(&output);
  player.setFileName(clip);
  player.open();
  EXPECT_EQ(player.displayRect(), (Rect{0, 0, 1000, 700}));
  EXPECT_EQ(output.frames, 0) << "a frame before the display rectangle was set";
  player.setDisplayRect({0, 0, 800, 560});
  player.play();
  ASSERT_TRUE(spinUntil([&] { return output.frames >= 3; }, 5000));
  ASSERT_EQ(output.last.size(), (Size{800, 560}));
  EXPECT_TRUE(near(output.last.pixel(10, 280), 0xFFFF0000)) << std::hex << output.last.pixel(10, 280);
  EXPECT_TRUE(near(output.last.pixel(790, 280), 0xFF0000FF)) << std::hex << output.last.pixel(790, 280);
  EXPECT_TRUE(near(output.last.pixel(390, 5), 0xFFFF0000)) << "the top row is the clip's, not a bar";
  player.setDisplayRect({0, 0, 200, 140});
  ASSERT_TRUE(spinUntil([&] { return output.lastRect.width() == 200; }, 2000));
  EXPECT_TRUE(near(output.last.pixel(190, 70), 0xFF0000FF));
  player.close();
}

TEST_F(MediaPlayersTest, ManyPlayersComeAndGoWithoutLeftovers) {
  const std::string clip = (fixtures() / "tiny.mpg").string();
  ASSERT_TRUE(makeClip(clip, "mpeg1video", "mp2", 0.5));
  const std::string mid = (fixtures() / "tiny.mid").string();
  writeMidi(mid, 0.2);
  spin(200);
  const int before = threadCount();
  for (int i = 0; i < 50; ++i) {
    SaverMediaPlayer player(kNullSound, testMidi());
    RecordingOutput output;
    player.setVideoOutput(&output);
    player.setFileName(i % 5 == 0 ? mid : clip);
    player.open();
    player.setDisplayRect({0, 0, 80 + i, 60});
    player.play();
    player.setNotify(true);
    spin(20);
  }
  spin(500);
  EXPECT_LE(threadCount(), before);
}

}  // namespace
}  // namespace lantern::platform

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(lantern::platform::fixtures(), ec);
  return rc;
}
