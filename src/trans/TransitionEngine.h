#pragma once
// Runs transitions: one at a time, each on a worker thread of its own that
// draws through the main thread. The main thread starts them, may ask them to
// stop, and gets a completion call when one has ended.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "core/Clock.h"
#include "core/Random.h"
#include "trans/EffectContext.h"
#include "trans/TTransThread.h"
#include "trans/TransitionFlags.h"
#include "trans/TransitionTarget.h"

namespace lantern::trans {

enum class WaitMode {
  Return,     // return at once; the transition runs on
  UntilDone,  // process the main thread's events until the transition has ended
};

class TransitionEngine {
 public:
  struct Setup {
    // Reaches the main thread from the worker (QtMainThreadInvoker in the
    // program); shutdown closes it. InlineInvoker does not do: it would run
    // the repaints on the worker.
    MainThreadInvoker& invoker;
    Clock& clock = SteadyClock::instance();
    // Fixed seed for the effects' randomness (tests); else reseeded from the
    // clock at every start.
    std::optional<std::uint64_t> seed;
    RepaintObserver observer;  // optional; runs on the worker thread
  };
  using CompletionHandler = std::function<void()>;

  explicit TransitionEngine(Setup setup);
  ~TransitionEngine();  // shutdown()
  TransitionEngine(const TransitionEngine&) = delete;
  TransitionEngine& operator=(const TransitionEngine&) = delete;

  // Main thread. Shows picture (the target's size) on target, animated by
  // effect over frameCount frames at least frameInterval ms apart. The engine
  // copies picture; the caller may change it at once.
  // Effect 0 copies the picture at once and returns false: no worker, and
  // onDone is not called. Any other effect starts a worker (numbers outside
  // 1..116 run a random effect) and returns true; onDone then runs on the main
  // thread after the worker has ended, when TransitionBusy() is false again,
  // also when the transition was stopped or failed.
  // Called while a transition runs (callers should not), it first stops that
  // one and waits for it, processing the main thread's events.
  // After shutdown() it only copies the picture at once.
  bool StartTransition(TransitionTarget& target, const Bitmap32& picture, int effect,
                       int frameInterval, int frameCount, WaitMode wait,
                       CompletionHandler onDone = {});

  // The flags shared with the worker: TransitionBusy, TransitionStop,
  // TransitionClosing.
  [[nodiscard]] TransitionFlags& flags() { return flags_; }
  [[nodiscard]] bool TransitionBusy() const { return flags_.busy.load(); }
  [[nodiscard]] bool TransitionStop() const { return flags_.stop.raised(); }
  // Asks the running transition to stop after its current frame; it then
  // shows the whole new picture, unless closing is also set.
  void requestStop(bool closing = false);
  // The running worker, or null.
  [[nodiscard]] const TTransThread* ActiveTransition() const { return active_.load(); }
  [[nodiscard]] int FrameCount() const { return frameCount_; }

  // Main thread; for the end of the program, before the target goes away.
  // Stops a running transition at once (no more repaints, no final repaint),
  // closes the invoker, joins the worker; pending completion handlers are
  // dropped. Idempotent.
  void shutdown();

 private:
  void workerEnded(TTransThread* worker);  // main thread, through the invoker
  void reapEnded();                         // joins ended workers, keeps their buffers

  MainThreadInvoker& invoker_;
  Clock& clock_;
  std::optional<std::uint64_t> seed_;
  RepaintObserver observer_;
  Random random_;
  TransitionFlags flags_;
  std::atomic<const TTransThread*> active_{nullptr};
  int frameCount_ = 0;
  bool shutDown_ = false;
  // Workers whose completion has not run yet; the newest may be running.
  std::list<std::unique_ptr<TTransThread>> workers_;
  PictureBuffers spare_;
  // Lets a completion queued on the main thread find out whether the engine
  // still exists.
  std::shared_ptr<TransitionEngine*> self_;
};

}  // namespace lantern::trans
