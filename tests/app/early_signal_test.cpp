// The program run as a process: a termination signal at any moment of the
// start-up, the first milliseconds included, ends it with status 0, and the
// run's temporary folder goes with it; savers side by side each have a
// folder of their own, and a killed run's folder is cleared by the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSaver.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;

class ProgramProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ls_program_process_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    saver_ = dir_ / "saver";
    testing::writeTestSaver(LS_ENGINE, saver_, {.preview = false, .backColour = 0x336699});
    fs::permissions(saver_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the saver full screen on the offscreen platform; returns once the
  // program runs (the exec has happened).
  pid_t start() const {
    int execed[2];
    if (::pipe2(execed, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
      ::execl(saver_.c_str(), saver_.c_str(), "/s", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(execed[1]);
    char byte;
    while (::read(execed[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(execed[0]);  // end of file: the exec closed the child's end
    return pid;
  }
  // True once the process catches `sig` (its SigCgt mask in /proc).
  static bool catches(pid_t pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
  }
  // Signals the process and answers how it ended.
  static int stop(pid_t pid, int sig) {
    int status = 0;
    if (::kill(pid, sig) != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
  }
  [[nodiscard]] fs::path tempBase() const { return dir_ / "run" / "lanternslide"; }
  [[nodiscard]] std::vector<std::string> processFolders() const {
    std::vector<std::string> names;
    if (!fs::exists(tempBase())) return names;
    for (const auto& e : fs::directory_iterator(tempBase())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_, saver_;
};

TEST_F(ProgramProcess, TerminationSignalsEndTheRunCleanlyFromTheStart) {
  const int delaysMs[] = {0, 0, 0, 1, 2, 5, 5, 5, 20, 60, 300};
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    for (int delay : delaysMs) {
      SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(delay) + " ms");
      const pid_t pid = start();
      ASSERT_GT(pid, 0);
      // The dynamic loader's time before the program's first line cannot
      // be covered; from the first line on, every moment can.
      for (int i = 0; i < 20000 && !catches(pid, sig); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      const int status = stop(pid, sig);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(processFolders(), std::vector<std::string>{});  // the run's folder went with it
    }
  }
}

TEST_F(ProgramProcess, SaversSideBySideHaveFoldersOfTheirOwnAndClearDeadOnes) {
  // A folder left by a killed run, with a partial extraction in it.
  fs::create_directories(tempBase() / "99999999-5-dead01");
  fs::permissions(tempBase(), fs::perms::owner_all);
  std::ofstream(tempBase() / "99999999-5-dead01" / ".SSIMG.png.x1Y2z3") << "partial";

  const pid_t a = start(), b = start();
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Each makes its folder during its start-up (hang guard only, no timing).
  std::vector<std::string> folders;
  for (int i = 0; i < 400 && (folders = processFolders()).size() != 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(folders.size(), 2u) << ::testing::PrintToString(folders);
  std::vector<std::string> pids;
  for (const std::string& f : folders) pids.push_back(f.substr(0, f.find('-')));
  std::sort(pids.begin(), pids.end());
  std::vector<std::string> expected = {std::to_string(a), std::to_string(b)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(pids, expected);  // the dead run's folder is gone, one folder per saver

  for (pid_t pid : {a, b}) {
    const int status = stop(pid, SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(processFolders(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lantern::app
