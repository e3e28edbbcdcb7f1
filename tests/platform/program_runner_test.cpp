/*
 * Runs real programs through runProgram and startDetached and checks what comes back: arguments
 * passed without a shell, the exit status and describe() report line, a timeout that also ends the
 * program's own children, an output cap, and detached starts. After each run no child of the test
 * process may remain, running or unreaped, which noChildLeft checks through waitpid.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProgramRunner.h"

namespace lantern::platform {
namespace {

namespace fs = std::filesystem;

// No child of this process is left, running or as a zombie.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("ls-runner-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

TEST(ProgramRunner, ArgumentsReachTheProgramAsTheyAre) {
  // Shell syntax, quotes and $HOME in the arguments come out literally, so no shell reads them.
  const RunResult r = runProgram({"printf", "%s|%s|", "a b; echo $HOME", "'\"`x`"});
  ASSERT_TRUE(r.succeeded()) << r.describe("printf");
  EXPECT_EQ(r.out, "a b; echo $HOME|'\"`x`|");
  EXPECT_TRUE(noChildLeft());
}

TEST(ProgramRunner, StatusMissingProgramsAndTheReportLine) {
  const RunResult failed = runProgram({"sh", "-c", "echo 'No such key \"x\"' >&2; exit 3"});
  EXPECT_EQ(failed.outcome, RunResult::Outcome::Exited);
  EXPECT_EQ(failed.exitCode, 3);
  // describe() joins the given name, the exit status and the program's standard error text.
  EXPECT_EQ(failed.describe("gsettings"), "gsettings ended with status 3: No such key \"x\"");

  // A program that cannot be found is NotStarted rather than given an exit status.
  const RunResult missing = runProgram({"no-such-program-here"});
  EXPECT_EQ(missing.outcome, RunResult::Outcome::NotStarted);
  EXPECT_EQ(missing.describe("no-such-program-here"), "no-such-program-here could not be started: not installed");
  EXPECT_TRUE(findProgram("no-such-program-here").empty());
  EXPECT_EQ(findProgram("sh").front(), '/');
  EXPECT_TRUE(noChildLeft());
}

TEST(ProgramRunner, AProgramThatDoesNotEndIsStoppedWithItsChildren) {
  // The program starts a child of its own that would outlive it.
  const fs::path pidFile = scratch("grandchild.pid");
  // The 500 ms limit ends the shell while its background sleep is still running.
  const RunResult r = runProgram({"sh", "-c", "sleep 60 & echo $! > '" + pidFile.string() + "'; wait"},
                                 {std::chrono::milliseconds(500)});
  EXPECT_EQ(r.outcome, RunResult::Outcome::TimedOut);
  EXPECT_TRUE(noChildLeft());
  pid_t grandchild = 0;
  std::ifstream(pidFile) >> grandchild;
  ASSERT_GT(grandchild, 0);
  // Killed with the group; it is init's to reap, so wait until it is gone.
  bool gone = false;
  // Polls up to 200 times at 50 ms, about ten seconds; signal 0 only tests whether the process id
  // still exists.
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ::kill(grandchild, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone);
  fs::remove_all(pidFile.parent_path());
}

TEST(ProgramRunner, OutputIsCappedAndAProgramEndingBeforeItsChildIsNotWaitedFor) {
  // The second option caps output at 1000 of the million bytes head writes, yet the run still
  // succeeds.
  const RunResult big = runProgram({"head", "-c", "1000000", "/dev/zero"}, {std::chrono::seconds(30), 1000});
  ASSERT_TRUE(big.succeeded());
  EXPECT_EQ(big.out.size(), 1000u);
  // The shell ends at once; its background child keeps stdout open.
  const RunResult r = runProgram({"sh", "-c", "echo started; sleep 10 &"}, {std::chrono::seconds(5)});
  // Succeeds long before the 10 s sleep ends, with only the shell's own line captured.
  EXPECT_TRUE(r.succeeded()) << r.describe("sh");
  EXPECT_EQ(r.out, "started\n");
}

TEST(ProgramRunner, DetachedProgramsRunOnWithoutBeingOurChildren) {
  const fs::path marker = scratch("started");
  ASSERT_TRUE(startDetached({"sh", "-c", "sleep 0.2; touch '" + marker.string() + "'"}));
  EXPECT_TRUE(noChildLeft());
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    seen = fs::exists(marker);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(startDetached({"no-such-program-here"}));
  fs::remove_all(marker.parent_path());
}

}  // namespace
}  // namespace lantern::platform
