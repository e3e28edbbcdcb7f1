/*
 * Starts programs by absolute path, without a shell. Both entry points build the execve arguments
 * before fork and learn the outcome of the start from a close-on-exec status pipe: a failing child
 * writes its errno there, while a successful exec closes the pipe, so the parent reads end of
 * file. runProgram then reads stdout and stderr through non-blocking pipes until the child is
 * reaped or the deadline passes, and in the second case the whole process group is killed.
 * startDetached forks twice, so the program is not this process's child.
 */
#include "platform/ProgramRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lantern::platform {
namespace {

using Clock = std::chrono::steady_clock;

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Closes its descriptor when replaced or destroyed, so every early return of runProgram closes all
// pipe ends.
class Fd {
 public:
  Fd() = default;
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
  bool open() {
    int fds[2];
    // O_CLOEXEC keeps these ends out of the started program, while the dup2 copies on 0, 1 and 2
    // lose the flag and survive exec; the status write end therefore closes exactly when exec
    // succeeds.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return true;
  }
};

// The argument vector for execve, built before fork: the child may only make
// async-signal-safe calls.
struct ExecArgs {
  explicit ExecArgs(const std::string& path, const std::vector<std::string>& argv) : path(path), strings(argv) {
    // The pointers point into `strings`, which is not changed afterwards, so they stay valid for
    // execve; the final nullptr ends the vector.
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  std::string path;
  std::vector<std::string> strings;
  std::vector<char*> pointers;
};

// In the child: report errno on the status pipe and leave.
[[noreturn]] void failChild(int statusFd) {
  const int e = errno;
  [[maybe_unused]] const ssize_t n = ::write(statusFd, &e, sizeof e);
  ::_exit(127);
}

void resetSignals() {
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // A child keeps its signal mask and any ignored dispositions through exec, so both are reset
  // here; an ignored SIGPIPE would otherwise carry into the program.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &dfl, nullptr);
}

// Waits for the exec report of a child: 0 when the program runs, its errno
// when it could not be started, ETIMEDOUT when nothing came in time.
int awaitExec(int statusFd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{statusFd, POLLIN, 0};
    const int r = ::poll(&p, 1, int(std::max<long long>(left, 0)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return ETIMEDOUT;
    int e = 0;
    const ssize_t n = ::read(statusFd, &e, sizeof e);
    if (n < 0 && errno == EINTR) continue;
    return n == ssize_t(sizeof e) ? e : 0;  // end of file: exec closed the pipe
  }
}

void appendCapped(std::string& to, const char* data, std::size_t n, std::size_t cap) {
  // Example: with 250 bytes kept and a cap of 256, a 10-byte read adds 6. Once the cap is reached,
  // reads still empty the pipe but drop the bytes, so the child never blocks on a full pipe.
  if (to.size() < cap) to.append(data, std::min(n, cap - to.size()));
}

// Reads what is there now; false at end of file.
bool drain(int fd, std::string& to, std::size_t cap) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      appendCapped(to, buf, std::size_t(n), cap);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // n == 0 is end of file and gives false; any error other than EINTR, EAGAIN among them, counts
    // as still open.
    return n < 0;  // EAGAIN: still open
  }
}

std::string firstLine(const std::string& s) {
  const std::size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  const std::size_t end = s.find('\n', start);
  // Leading blanks and newlines are skipped, and the line stops at the next newline: "\n No such
  // key\nline 2" gives "No such key".
  return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string findProgram(std::string_view name) {
  if (name.empty()) return {};
  const std::string n(name);
  if (n.find('/') != std::string::npos) return isExecutableFile(n) ? n : std::string();
  const char* env = std::getenv("PATH");
  const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    // Relative entries are skipped by the '/' test below: with PATH "/usr/bin:bin" only /usr/bin
    // is tried.
    const std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry would mean the current folder: never searched.
    if (!dir.empty() && dir.front() == '/' && isExecutableFile(dir + "/" + n)) return dir + "/" + n;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

std::string RunResult::describe(std::string_view program) const {
  const std::string p(program);
  switch (outcome) {
    case Outcome::NotStarted: return p + " could not be started: " + failure;
    case Outcome::TimedOut: return p + " did not finish in time and was stopped";
    case Outcome::Killed: return p + " was killed";
    case Outcome::Exited: break;
  }
  std::string line = p + " ended with status " + std::to_string(exitCode);
  if (const std::string why = firstLine(err.empty() ? out : err); !why.empty()) line += ": " + why;
  return line;
}

RunResult runProgram(const std::vector<std::string>& argv, RunLimits limits) {
  RunResult result;
  if (argv.empty()) {
    result.failure = "no program named";
    return result;
  }
  const std::string path = findProgram(argv[0]);
  if (path.empty()) {
    result.failure = "not installed";
    return result;
  }
  const ExecArgs args(path, argv);
  const auto deadline = Clock::now() + limits.timeout;

  Pipe out, err, status;
  if (!out.open() || !err.open() || !status.open()) {
    result.failure = std::strerror(errno);
    return result;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.failure = std::strerror(errno);
    return result;
  }
  // Child: its own process group lets a timeout kill everything it starts; stdin becomes
  // /dev/null, and stdout and stderr become the pipes.
  if (pid == 0) {
    ::setpgid(0, 0);
    resetSignals();
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out.write.get(), 1) < 0 || ::dup2(err.write.get(), 2) < 0)
      failChild(status.write.get());
    ::execve(args.path.c_str(), args.pointers.data(), environ);
    failChild(status.write.get());
  }
  ::setpgid(pid, pid);  // also here, so the group exists whoever runs first
  // Without these closes in the parent, neither the output pipes nor the status pipe would ever
  // reach end of file.
  out.write.reset();
  err.write.reset();
  status.write.reset();

  // A reported errno means the child is already leaving through _exit(127). ETIMEDOUT falls
  // through: the deadline has passed, so the loop below stops at once and the group is killed.
  if (const int e = awaitExec(status.read.get(), deadline); e != 0 && e != ETIMEDOUT) {
    ::waitpid(pid, nullptr, 0);
    result.failure = std::strerror(e);
    return result;
  }
  ::fcntl(out.read.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(err.read.get(), F_SETFL, O_NONBLOCK);

  bool outOpen = true, errOpen = true;
  int wstatus = 0;
  bool reaped = false;
  while (!reaped) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Short slices: a program may end while a child of its own keeps the
    // output pipes open.
    pollfd fds[2] = {{outOpen ? out.read.get() : -1, POLLIN, 0}, {errOpen ? err.read.get() : -1, POLLIN, 0}};
    // poll ignores the -1 given for a closed pipe, and the 20 ms cap lets waitpid be checked while
    // an open pipe stays quiet.
    if (::poll(fds, 2, int(std::min<long long>(left, 20))) < 0 && errno != EINTR) break;
    if (outOpen) outOpen = drain(out.read.get(), result.out, limits.maxOutput);
    if (errOpen) errOpen = drain(err.read.get(), result.err, limits.maxOutput);
    const pid_t w = ::waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) reaped = true;
  }
  // kill(-pid) signals the whole process group, and the child is then reaped so none is left
  // behind.
  if (!reaped) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &wstatus, 0);
    result.outcome = RunResult::Outcome::TimedOut;
    return result;
  }
  // Picks up output written between the last poll and the exit.
  drain(out.read.get(), result.out, limits.maxOutput);
  drain(err.read.get(), result.err, limits.maxOutput);
  if (WIFEXITED(wstatus)) {
    result.outcome = RunResult::Outcome::Exited;
    result.exitCode = WEXITSTATUS(wstatus);
  } else {
    result.outcome = RunResult::Outcome::Killed;
  }
  return result;
}

bool startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const std::string path = findProgram(argv[0]);
  if (path.empty()) return false;
  const ExecArgs args(path, argv);
  Pipe status;
  if (!status.open()) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The middle child starts the program in a new session and leaves at
    // once; the program is then the system's child, not ours.
    ::setsid();
    // The middle child exits right after the second fork; the grandchild, orphaned, keeps the new
    // session.
    const pid_t grandchild = ::fork();
    if (grandchild < 0) failChild(status.write.get());
    if (grandchild > 0) ::_exit(0);
    resetSignals();
    const int devNull = ::open("/dev/null", O_RDWR);
    // stdin and stdout go to /dev/null; stderr stays shared with this process.
    if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0) failChild(status.write.get());
    ::execve(args.path.c_str(), args.pointers.data(), environ);
    failChild(status.write.get());
  }
  // End of file then arrives only once the grandchild has exec'd and the middle child has exited.
  status.write.reset();
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // An errno, or 5 s without any report, answers false.
  return awaitExec(status.read.get(), Clock::now() + std::chrono::seconds(5)) == 0;
}

}  // namespace lantern::platform
