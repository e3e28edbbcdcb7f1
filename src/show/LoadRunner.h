#pragma once
// Where the heavy part of a show step runs: extracting, decoding, filtering,
// scaling and composing an item. The program runs it on a worker thread so
// that the main thread serves input, timers and signals throughout; tests
// run it inline. The continuation always runs on the main thread.
//
//   runner.run([&](const CancelFlag& cancel) { decode(..., &cancel); },
//              [&] { swapInTheResult(); });
#include <atomic>
#include <functional>

namespace lantern {

// Set when the work should stop; decoders look at it between rows.
using CancelFlag = std::atomic<bool>;

class LoadRunner {
 public:
  using Work = std::function<void(const CancelFlag&)>;
  virtual ~LoadRunner() = default;
  // Main thread. Runs work, then done on the main thread unless cancel()
  // came first. One piece of work at a time: call again from done at the
  // earliest. work must not throw.
  virtual void run(Work work, std::function<void()> done) = 0;
  // Main thread. Stops the work at its next check and returns when it has
  // ended; its done never runs.
  virtual void cancel() = 0;
};

// Runs work and done at once, on the caller's thread.
class InlineLoadRunner final : public LoadRunner {
 public:
  void run(Work work, std::function<void()> done) override {
    const CancelFlag never{false};
    work(never);
    done();
  }
  void cancel() override {}
};

}  // namespace lantern
