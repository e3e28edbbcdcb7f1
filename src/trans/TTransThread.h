#pragma once
// One transition running on its own thread. It is created on the main thread
// (which reads the old picture from the target then), draws through the main
// thread while it runs, and hands its picture buffers back when it ends.
#include <atomic>
#include <functional>
#include <thread>

#include "trans/EffectContext.h"

namespace lantern::trans {

class TTransThread {
 public:
  using Finished = std::function<void(TTransThread&)>;

  // Main thread. Copies picture and reads the old picture from setup.target;
  // finished runs last on the worker thread.
  TTransThread(int effect, EffectContext::Setup setup, const Bitmap32& picture,
               PictureBuffers reuse, Finished finished);
  ~TTransThread();  // joins
  TTransThread(const TTransThread&) = delete;
  TTransThread& operator=(const TTransThread&) = delete;

  // After the thread has ended: whether it failed.
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] bool ended() const { return ended_.load(std::memory_order_acquire); }
  void start();  // main thread, once
  void join();
  // After join: the pictures' memory, for the next transition.
  [[nodiscard]] PictureBuffers takeBuffers() { return std::move(buffers_); }

  // The completion handler; runs on the main thread after the thread ended.
  std::function<void()> completion;

 private:
  void Execute();

  const int effect_;
  EffectContext context_;
  Finished finished_;
  PictureBuffers buffers_;
  bool failed_ = false;
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace lantern::trans
