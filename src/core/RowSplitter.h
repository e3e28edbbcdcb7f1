#pragma once
// Shares the rows of one large drawing between the calling thread and a
// helper thread. The rows go out in chunks to whichever thread asks first,
// so when the helper is slow to run (the machine's other core is busy) the
// caller simply draws more of them itself; it never waits for a helper that
// has not started. The calling thread returns once every row is drawn. Each
// row must be drawn independently of the others (no row reads another row
// of the picture being written), so the pixels are the same however the
// rows are shared. One calling thread at a time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace lantern {

class RowSplitter {
 public:
  // Draws rows [first, last): a reference to a callable that outlives the
  // call it is passed to (no copy, no allocation).
  class DrawRows {
   public:
    template <class F>
    DrawRows(const F& f)  // NOLINT(google-explicit-constructor): passed as a lambda
        : object_(&f), call_([](const void* o, int first, int last) { (*static_cast<const F*>(o))(first, last); }) {}
    void operator()(int first, int last) const { call_(object_, first, last); }

   private:
    const void* object_;
    void (*call_)(const void*, int, int);
  };

  // Drawings of fewer than minPixels pixels are not shared; the others go
  // out in chunks of about chunkPixels pixels. The helper starts at the first
  // shared drawing.
  explicit RowSplitter(std::int64_t minPixels = std::int64_t(1) << 21,
                       std::int64_t chunkPixels = std::int64_t(1) << 16);
  ~RowSplitter();  // ends the helper
  RowSplitter(const RowSplitter&) = delete;
  RowSplitter& operator=(const RowSplitter&) = delete;

  // Calls draw for chunks covering the rows [first, last), each rowPixels
  // wide; returns when all of them have returned. An exception of draw (on
  // either thread) stops the handing out and is passed on once both are done.
  void run(int first, int last, int rowPixels, const DrawRows& draw);

  // Whether a machine with this many processors gains from a splitter.
  [[nodiscard]] static bool worthwhile(unsigned processors = std::thread::hardware_concurrency()) {
    return processors > 1;
  }

 private:
  struct Job {
    const DrawRows* draw = nullptr;
    int last = 0;
    int chunkRows = 1;
  };
  void helperLoop();
  // Draws chunks of job until none is left; a failure of draw stops the
  // handing out and is returned.
  [[nodiscard]] std::exception_ptr drawChunks(const Job& job);

  const std::int64_t minPixels_;
  const std::int64_t chunkPixels_;
  std::atomic<int> next_{0};  // the first row not yet handed out
  std::mutex mutex_;
  std::condition_variable wake_;  // a job for the helper, or the end
  std::condition_variable idle_;  // the helper has finished its part
  Job job_;                // guarded; draw is null when there is none to take
  bool helperBusy_ = false;  // guarded
  std::exception_ptr helperFailure_;  // guarded
  bool quit_ = false;        // guarded
  std::thread helper_;
};

// Draws rows [first, last) through splitter, or on this thread alone when
// there is none.
inline void drawRows(RowSplitter* splitter, int first, int last, int rowPixels,
                     const RowSplitter::DrawRows& draw) {
  if (splitter)
    splitter->run(first, last, rowPixels, draw);
  else if (first < last)
    draw(first, last);
}

}  // namespace lantern
