#include "show/ThreadLoadRunner.h"

#include "core/ThreadName.h"
#include "core/Trace.h"

namespace lantern {

void ThreadLoadRunner::join() {
  if (thread_.joinable()) thread_.join();
}

void ThreadLoadRunner::run(Work work, std::function<void()> done) {
  join();  // the previous piece has posted its continuation and is ending
  cancel_.store(false);
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<const ThreadLoadRunner*> alive = self_;
  thread_ = std::thread([this, work = std::move(work), done = std::move(done), generation,
                         alive = std::move(alive)]() mutable {
    nameThisThread("ls-load");
    try {
      work(cancel_);
    } catch (...) {
      Trace("Load failed: unexpected error");
    }
    if (cancel_.load()) return;
    try {
      invoker_.post([done = std::move(done), generation, alive = std::move(alive)] {
        const std::shared_ptr<const ThreadLoadRunner*> runner = alive.lock();
        if (runner && (*runner)->generation_ == generation) done();
      });
    } catch (const trans::InvokerClosed&) {
      // The main thread takes no more calls: the show is ending.
    }
  });
}

void ThreadLoadRunner::cancel() {
  cancel_.store(true);
  join();
  ++generation_;
}

}  // namespace lantern
