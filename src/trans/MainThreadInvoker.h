#pragma once
// How the transition worker reaches the main thread: it hands a call over and
// waits until the main thread has run it. The main thread keeps processing
// its events meanwhile and never waits for the worker.
#include <functional>
#include <stdexcept>

namespace lantern::trans {

// Thrown by invokeAndWait once the invoker is closed: the call did not run and
// never will. The worker unwinds and ends.
class InvokerClosed : public std::runtime_error {
 public:
  InvokerClosed() : std::runtime_error("the main thread takes no more calls") {}
};

class MainThreadInvoker {
 public:
  virtual ~MainThreadInvoker() = default;
  // Runs fn on the main thread and returns when it has run (an exception of
  // fn is passed on). Throws InvokerClosed when closed.
  virtual void invokeAndWait(const std::function<void()>& fn) = 0;
  // Runs fn on the main thread later; dropped when the invoker closes first.
  virtual void post(std::function<void()> fn) = 0;
  // Main thread: runs the calls handed over so far and the thread's other
  // pending events, first waiting up to maxWaitMs for a call when none is there.
  virtual void processPending(int maxWaitMs) = 0;
  // Main thread: runs no more calls; waiting callers get InvokerClosed at
  // once, later ones too. Queued posts are dropped.
  virtual void close() = 0;
};

// For single-threaded runs: the caller is the main thread, so calls run at once.
class InlineInvoker final : public MainThreadInvoker {
 public:
  void invokeAndWait(const std::function<void()>& fn) override {
    if (closed_) throw InvokerClosed();
    fn();
  }
  void post(std::function<void()> fn) override {
    if (!closed_) fn();
  }
  void processPending(int) override {}
  void close() override { closed_ = true; }

 private:
  bool closed_ = false;
};

}  // namespace lantern::trans
