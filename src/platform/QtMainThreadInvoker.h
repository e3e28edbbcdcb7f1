#pragma once
// The main-thread invoker of the program: calls handed over by the worker
// wait in a queue of their own; an eventfd watched by a QSocketNotifier wakes
// the main thread's event loop, which runs them. Only standard mutexes and a
// file descriptor pass between the threads, so the thread checker sees every
// hand-over. Create it on the main thread once the QCoreApplication exists
// (else the constructor throws std::logic_error); close and destroy it there
// too, and destroy it only
// after the worker that uses it has ended (TransitionEngine::shutdown).
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "trans/MainThreadInvoker.h"

class QSocketNotifier;

namespace lantern::platform {

class QtMainThreadInvoker final : public trans::MainThreadInvoker {
 public:
  QtMainThreadInvoker();
  ~QtMainThreadInvoker() override;
  QtMainThreadInvoker(const QtMainThreadInvoker&) = delete;
  QtMainThreadInvoker& operator=(const QtMainThreadInvoker&) = delete;

  void invokeAndWait(const std::function<void()>& fn) override;
  void post(std::function<void()> fn) override;
  void processPending(int maxWaitMs) override;
  void close() override;

  // Main thread: runs the calls queued so far (the notifier's handler).
  void runQueued();

 private:
  struct Call {
    const std::function<void()>* waitedFor = nullptr;  // invokeAndWait: the caller's
    std::function<void()> posted;                      // post: owned
    bool done = false;
    bool cancelled = false;
    std::exception_ptr error;
  };
  [[nodiscard]] bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }
  void enqueue(Call* call);  // lock held by the caller
  void wake();

  const std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a call was queued, finished or cancelled
  std::deque<Call*> queue_;
  bool closed_ = false;
  int eventFd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lantern::platform
