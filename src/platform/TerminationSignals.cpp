#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include <QSocketNotifier>

namespace lantern::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_fds[2] = {-1, -1};  // the pipe: [0] read by the notifier, [1] written by the handler
volatile sig_atomic_t g_pending = 0;
bool g_watched = false;

extern "C" void onTerminationSignal(int sig) {
  if (g_pending) {
    // Still busy with the first one: take the default action now.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_pending = 1;
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(g_fds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void TerminationSignals::catchEarly() {
  if (g_fds[1] != -1) return;
  if (::pipe2(g_fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("TerminationSignals: no pipe");
  g_pending = 0;
  struct sigaction sa = {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

bool TerminationSignals::caught() { return g_pending != 0; }

struct TerminationSignals::State {
  std::unique_ptr<QSocketNotifier> notifier;
  Handler onSignal;
};

TerminationSignals::TerminationSignals(Handler onSignal) : state_(std::make_unique<State>()) {
  if (g_watched) throw std::logic_error("TerminationSignals: one instance at a time");
  catchEarly();
  g_watched = true;
  state_->onSignal = std::move(onSignal);
  // A signal caught before now waits in the pipe and is delivered by the
  // notifier like any later one.
  state_->notifier = std::make_unique<QSocketNotifier>(g_fds[0], QSocketNotifier::Read);
  State* s = state_.get();
  QObject::connect(s->notifier.get(), &QSocketNotifier::activated, [s] {
    unsigned char byte = 0;
    if (::read(g_fds[0], &byte, 1) != 1) return;
    s->onSignal(byte);
  });
}

TerminationSignals::~TerminationSignals() {
  for (int sig : kSignals) ::signal(sig, SIG_DFL);
  state_->notifier.reset();
  ::close(g_fds[0]);
  ::close(g_fds[1]);
  g_fds[0] = g_fds[1] = -1;
  g_watched = false;
}

}  // namespace lantern::platform
