// lanternslide-pack --verify against the engine itself: seeded mutants of a
// saver with one entry of every kind (SaverMutator, as the payload soak
// makes them) are each started as a saver, offscreen, and verified; whether
// the engine refuses a mutant (the read-failure message, no payload) must be
// whether the verification says the saver does not start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BoxAnswer.h"
#include "FakeMediaPlayer.h"
#include "SampleSaver.h"
#include "SaverMutator.h"
#include "SaverHome.h"
#include "TestApplication.h"
#include "Verify.h"
#include "app/SaverSession.h"
#include "core/Trace.h"
#include "payload/TempDir.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class CountingCursor final : public platform::CursorCounter {};

Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class VerifyAgreement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureApplication<QApplication>(); }
  void SetUp() override {
    ::setenv("LANTERNSLIDE_FLASHPLAYER", (home_.path() / "no-player").c_str(), 1);  // Flash items: no helper started
    ::unsetenv("LANTERNSLIDE_TRACE");
    resetTraceTarget();
    payload::removeTempDir();
  }
  void TearDown() override {
    ::unsetenv("LANTERNSLIDE_FLASHPLAYER");
  }

  // True when the engine's start-up refuses the saver.
  bool engineRefuses(const fs::path& saver) {
    // Whatever box the start-up shows (the read failure, no Flash player) is answered.
    const testing::BoxAnswer boxes;
    bool refused = false;
    {
      SaverSession session(
          decideLaunch({"/s"}, {}),
          SaverSession::Services{cursor_, saver.string(), [](const std::string&) {}, nullptr, &player_});
      session.start();
      refused = session.payload() == nullptr;
      EXPECT_TRUE(!refused || session.exitCode() == 1);
    }
    QCoreApplication::processEvents();
    payload::removeTempDir();
    return refused;
  }

  testing::SaverHome home_{"ls-verify-agreement"};
  CountingCursor cursor_;
  testing::FakeMediaPlayer player_;
};

TEST_F(VerifyAgreement, VerifyRefusesExactlyTheMutantsTheEngineRefuses) {
  const fs::path valid = home_.path() / "valid";
  payload::writeSaver(payload::EntryData{{}, testing::sampleBytesOf("#!engine\n")}, testing::sampleSaverContent(),
                      valid);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const Size size{screen.width(), screen.height()};
  ASSERT_FALSE(engineRefuses(valid));
  ASSERT_TRUE(pack::verifySaver(valid.string(), size).starts);

  const fs::path mutant = home_.path() / "mutant";
  int refused = 0, started = 0, disagreements = 0;
  for (const std::uint32_t seed : {11u, 12u}) {
    testing::SaverMutator mutator(readAll(valid), seed);
    for (int i = 0; i < 100; ++i) {
      std::string what;
      writeAll(mutant, mutator.next(what));
      const bool engine = engineRefuses(mutant);
      const pack::VerifyReport report = pack::verifySaver(mutant.string(), size);
      (engine ? refused : started)++;
      if (engine == report.starts) {
        ++disagreements;
        ADD_FAILURE() << "seed " << seed << " mutant " << i << " (" << what << "): engine "
                      << (engine ? "refuses" : "starts") << ", verify says\n"
                      << pack::verifyText(report);
      }
    }
  }
  RecordProperty("refused", refused);
  RecordProperty("started", started);
  RecordProperty("disagreements", disagreements);
  std::printf("verify agreement: %d mutants refused, %d started, %d disagreements\n", refused, started, disagreements);
  EXPECT_GT(refused, 20);
  EXPECT_GT(started, 20);
}

}  // namespace
}  // namespace lantern::app
