/*
 * Runs one drawing across two threads. run publishes a job under the mutex and wakes a helper that
 * is started on first use; then both threads pull chunks from the shared atomic row counter until
 * it passes the last row. Afterwards run withdraws the job, waits for the helper to go idle, and
 * rethrows its own failure first, or else the helper's.
 */
#include "core/RowSplitter.h"

#include <algorithm>
#include <utility>

#include "core/ThreadName.h"

namespace lantern {

RowSplitter::RowSplitter(std::int64_t minPixels, std::int64_t chunkPixels)
    : minPixels_(minPixels), chunkPixels_(std::max<std::int64_t>(chunkPixels, 1)) {}

RowSplitter::~RowSplitter() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  if (helper_.joinable()) helper_.join();
}

std::exception_ptr RowSplitter::drawChunks(const Job& job) {
  try {
    for (;;) {
      // fetch_add gives each thread a distinct start row; a start at or past last means every row
      // has been handed out.
      const int first = next_.fetch_add(job.chunkRows, std::memory_order_relaxed);
      if (first >= job.last) return nullptr;
      (*job.draw)(first, std::min(first + job.chunkRows, job.last));
    }
  } catch (...) {
    next_.store(job.last, std::memory_order_relaxed);  // no more chunks for the other thread
    return std::current_exception();
  }
}

void RowSplitter::helperLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || job_.draw; });
    if (quit_) return;
    const Job job = job_;
    job_.draw = nullptr;  // taken
    helperBusy_ = true;
    lock.unlock();
    const std::exception_ptr failure = drawChunks(job);
    lock.lock();
    helperFailure_ = failure;
    helperBusy_ = false;
    idle_.notify_one();
  }
}

void RowSplitter::run(int first, int last, int rowPixels, const DrawRows& draw) {
  if (first >= last) return;
  const std::int64_t pixels = std::int64_t(last - first) * std::max(rowPixels, 1);
  if (pixels < minPixels_) {
    draw(first, last);
    return;
  }
  // Rows per chunk are chunkPixels / rowPixels, kept within 1 to the row count; 65536 pixels over
  // 1920-pixel rows gives 34 rows.
  const Job job{&draw, last, int(std::clamp<std::int64_t>(chunkPixels_ / std::max(rowPixels, 1), 1, last - first))};
  {
    std::lock_guard lock(mutex_);
    if (!helper_.joinable()) helper_ = std::thread([this] {
      nameThisThread("ls-rows");
      helperLoop();
    });
    next_.store(first, std::memory_order_relaxed);
    job_ = job;
  }
  wake_.notify_one();
  std::exception_ptr failure = drawChunks(job);
  {
    // A helper that has not taken the job by now finds nothing to do (it is
    // withdrawn); one that has is drawing its last chunk.
    std::unique_lock lock(mutex_);
    job_.draw = nullptr;
    idle_.wait(lock, [this] { return !helperBusy_; });
    if (!failure) failure = std::exchange(helperFailure_, nullptr);
    // Cleared in every case, so a helper failure from this run never reaches a later one.
    helperFailure_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lantern
