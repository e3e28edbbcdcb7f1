/*
 * PackToolTest adds runPack to the PayloadTest fixture. The child's two output streams go to files
 * in the fixture's dir(), which are read into a PackRun and then deleted, so one test can call it
 * many times. The status is the exit code, 128 plus the signal number after a signal, and stays -1
 * when the spawn fails.
 */
#pragma once
// Runs lanternslide-pack as a program in the tests: arguments as given (no
// shell), standard output and error captured, the exit status returned.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PayloadFixture.h"

extern char** environ;

namespace lantern::pack {

namespace fs = std::filesystem;

struct PackRun {
  int status = -1;
  std::string out, err;
};

// Reads the whole file in binary mode, so captured bytes reach the caller unchanged.
inline std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PackToolTest : public payload::testing::PayloadTest {
 protected:
  PackRun runPack(const std::vector<std::string>& args, const std::string& tool = LS_PACK_TOOL) {
    const fs::path outFile = dir() / "stdout.txt", errFile = dir() / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{tool};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn wants a null-terminated char* array; it points into the strings of all, which
    // must live until the call returns. argv[0] is the tool path itself.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    PackRun r;
    // The parent's environ is passed on, so variables a test sets reach the tool.
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readText(outFile);
    r.err = readText(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return r;
  }
};

}  // namespace lantern::pack
