/*
 * Runs functions on the thread that built the invoker, for callers on any thread. A waiting caller
 * (invokeAndWait) keeps its Call on its own stack, while a posted Call lives on the heap and is
 * owned by the queue. Both kinds go into a mutex-guarded queue, and an eventfd write wakes the
 * notifier, whose handler runQueued takes calls out one at a time. After close nothing more runs:
 * waiting callers get InvokerClosed, and posted calls are deleted unrun.
 */
#include "platform/QtMainThreadInvoker.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "core/Trace.h"

namespace lantern::platform {

using trans::InvokerClosed;

QtMainThreadInvoker::QtMainThreadInvoker() : mainThread_(std::this_thread::get_id()) {
  // The notifier belongs to the application's event loop.
  if (!QCoreApplication::instance())
    throw std::logic_error("QtMainThreadInvoker needs the QCoreApplication to exist first");
  eventFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // If the eventfd cannot be made there is no notifier, and queued calls then run only through
  // processPending.
  if (eventFd_ >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(eventFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { runQueued(); });
  }
}

QtMainThreadInvoker::~QtMainThreadInvoker() {
  // close comes first, so a waiting caller is released before the notifier goes away.
  close();
  notifier_.reset();
  if (eventFd_ >= 0) ::close(eventFd_);
}

void QtMainThreadInvoker::enqueue(Call* call) {
  queue_.push_back(call);
  changed_.notify_all();
}

void QtMainThreadInvoker::wake() {
  if (eventFd_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter (never in practice) still leaves the descriptor readable.
  [[maybe_unused]] ssize_t n = ::write(eventFd_, &one, sizeof one);
}

void QtMainThreadInvoker::invokeAndWait(const std::function<void()>& fn) {
  // On the main thread the call runs at once; queuing it would wait on the very thread that has to
  // run it.
  if (onMainThread()) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) throw InvokerClosed();
    }
    fn();
    return;
  }
  Call call;
  call.waitedFor = &fn;
  std::unique_lock lock(mutex_);
  if (closed_) throw InvokerClosed();
  enqueue(&call);
  wake();
  changed_.wait(lock, [&] { return call.done || call.cancelled; });
  if (call.cancelled) throw InvokerClosed();
  if (call.error) std::rethrow_exception(call.error);
}

void QtMainThreadInvoker::post(std::function<void()> fn) {
  auto call = std::make_unique<Call>();
  call->posted = std::move(fn);
  std::lock_guard lock(mutex_);
  if (closed_) return;
  enqueue(call.release());
  wake();
}

void QtMainThreadInvoker::runQueued() {
  if (eventFd_ >= 0) {
    std::uint64_t count = 0;
    // Reading resets the eventfd counter to zero, so several wakes made before this run lead to a
    // single activation.
    [[maybe_unused]] ssize_t n = ::read(eventFd_, &count, sizeof count);
  }
  for (;;) {
    Call* call = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (closed_ || queue_.empty()) return;
      call = queue_.front();
      // The lock is released while a call runs, so the call may itself post more; a close made
      // meanwhile stops the loop at its next turn.
      queue_.pop_front();
    }
    if (call->waitedFor) {
      std::exception_ptr error;
      try {
        (*call->waitedFor)();
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      // Moved, not copied: the caller owns the only reference from here on.
      call->error = std::move(error);
      call->done = true;  // the caller may return (and free call) from here on
      changed_.notify_all();
    } else {
      std::unique_ptr<Call> owned(call);
      // Exceptions from posted calls are traced and go no further, so none reaches the Qt event
      // loop.
      try {
        owned->posted();
      } catch (const std::exception& e) {
        Trace(std::string("main-thread call failed: ") + e.what());
      } catch (...) {
        Trace("main-thread call failed");
      }
    }
  }
}

void QtMainThreadInvoker::processPending(int maxWaitMs) {
  {
    std::unique_lock lock(mutex_);
    // A non-positive wait becomes zero, so the check is made once without waiting.
    changed_.wait_for(lock, std::chrono::milliseconds(maxWaitMs > 0 ? maxWaitMs : 0),
                      [&] { return closed_ || !queue_.empty(); });
  }
  runQueued();
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void QtMainThreadInvoker::close() {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  closed_ = true;
  for (Call* call : queue_) {
    if (call->waitedFor)
      call->cancelled = true;
    else
      delete call;
  }
  queue_.clear();
  changed_.notify_all();
}

}  // namespace lantern::platform
