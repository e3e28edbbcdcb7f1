#pragma once
// LoadRunner on a thread of its own per piece of work; the continuation
// reaches the main thread through its invoker. A cancelled or finished
// thread is always joined: none outlives cancel() or the runner.
#include <cstdint>
#include <memory>
#include <thread>

#include "show/LoadRunner.h"
#include "trans/MainThreadInvoker.h"

namespace lantern {

class ThreadLoadRunner final : public LoadRunner {
 public:
  // The invoker must outlive the runner (or be closed first).
  explicit ThreadLoadRunner(trans::MainThreadInvoker& invoker) : invoker_(invoker) {}
  ~ThreadLoadRunner() override { cancel(); }
  ThreadLoadRunner(const ThreadLoadRunner&) = delete;
  ThreadLoadRunner& operator=(const ThreadLoadRunner&) = delete;

  void run(Work work, std::function<void()> done) override;
  void cancel() override;

 private:
  void join();

  trans::MainThreadInvoker& invoker_;
  std::thread thread_;
  CancelFlag cancel_{false};
  // Main thread only: a continuation runs only while its generation is the
  // current one and the runner still exists.
  std::uint64_t generation_ = 0;
  std::shared_ptr<const ThreadLoadRunner*> self_ = std::make_shared<const ThreadLoadRunner*>(this);
};

}  // namespace lantern
