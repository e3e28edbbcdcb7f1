#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include <QSocketNotifier>

namespace lantern::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

int g_writeEnd = -1;
volatile sig_atomic_t g_pending = 0;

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
  [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

struct TerminationSignals::State {
  int fds[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  Handler onSignal;
};

TerminationSignals::TerminationSignals(Handler onSignal) : state_(std::make_unique<State>()) {
  if (g_writeEnd != -1) throw std::logic_error("TerminationSignals: one instance at a time");
  state_->onSignal = std::move(onSignal);
  if (::pipe2(state_->fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("TerminationSignals: no pipe");
  g_writeEnd = state_->fds[1];
  g_pending = 0;

  state_->notifier = std::make_unique<QSocketNotifier>(state_->fds[0], QSocketNotifier::Read);
  State* s = state_.get();
  QObject::connect(s->notifier.get(), &QSocketNotifier::activated, [s] {
    unsigned char byte = 0;
    if (::read(s->fds[0], &byte, 1) != 1) return;
    s->onSignal(byte);
  });

  struct sigaction sa = {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
  for (int sig : kSignals) ::signal(sig, SIG_DFL);
  state_->notifier.reset();
  g_writeEnd = -1;
  ::close(state_->fds[0]);
  ::close(state_->fds[1]);
}

}  // namespace lantern::platform
