// The real players: libmpv and FluidSynth, with files made at test time.
// Needs an X display for the video rows (run under Xvfb by its script).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <optional>

#include "MediaFixtures.h"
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

class MediaPlayersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = new QWindow;
    window->setGeometry(0, 0, 320, 240);
    window->show();
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }
  static inline QWindow* window = nullptr;
};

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
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.file);
    const std::string path = (fixtures() / f.file).string();
    ASSERT_TRUE(makeClip(path, f.video, f.audio));
    SaverMediaPlayer player(kNullSound, testMidi());
    const bool video = *f.video != 0;
    player.setDisplayWindow(video ? media::NativeWindow(window->winId()) : 0);
    player.setFileName(path);
    ASSERT_NO_THROW(player.open());
    if (video) {
      EXPECT_EQ(player.displayRect(), (Rect{0, 0, 160, 120}));
    }
    const Outcome o = playToEnd(player);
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
    player.setDisplayWindow(media::NativeWindow(window->winId()));
    player.setFileName((dir / name).string());
    EXPECT_THROW(player.open(), media::MediaError);
  }
}

TEST_F(MediaPlayersTest, CloseReportsNothingAndRewindPlaysAgain) {
  const std::string clip = (fixtures() / "short.avi").string();
  ASSERT_TRUE(makeClip(clip, "mpeg4", "", 1.0));
  SaverMediaPlayer player(kNullSound, testMidi());
  player.setDisplayWindow(media::NativeWindow(window->winId()));
  player.setFileName(clip);
  player.open();
  int reports = 0;
  player.setNotifyHandler([&] { ++reports; });
  player.play();
  player.setNotify(true);
  spin(300);
  player.close();
  spin(1500);
  EXPECT_EQ(reports, 0) << "a closed file reported an end";

  // A single video item: rewound after its end, it plays and ends again.
  player.open();
  EXPECT_TRUE(playToEnd(player).report.has_value());
  player.rewind();
  const Outcome again = playToEnd(player);
  ASSERT_TRUE(again.report.has_value());
  EXPECT_EQ(*again.report, NotifyValue::Successful);
  EXPECT_GE(again.seconds, 0.9);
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
    player.setDisplayWindow(media::NativeWindow(window->winId()));
    player.setFileName(i % 5 == 0 ? mid : clip);
    player.open();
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
