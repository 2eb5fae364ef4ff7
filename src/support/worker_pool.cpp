/*
 * Shares one piece of work among waiting threads. run() publishes a pointer to it under the mutex,
 * raises the generation and wakes the workers, then does share 0 itself. Workers sleep in serve()
 * until the generation changes, and the last to finish wakes run(). Calls of run() must not
 * overlap, since they share one pointer, count and error.
 */
#include "support/worker_pool.h"

#include <utility>

namespace brelmora {

WorkerPool::WorkerPool(int threads) {
  for (int k = 1; k < threads; ++k) {
    try {
      workers_.emplace_back(&WorkerPool::serve, this, k);
    } catch (...) {  // std::system_error, or std::bad_alloc for its state
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  start_.notify_all();
  for (std::thread &worker : workers_) worker.join();
}

void WorkerPool::keep_first_error() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!error_) error_ = std::current_exception();
}

void WorkerPool::run(const std::function<void(int)> &work) {
  if (workers_.empty()) {
    work(0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_ = &work;
    running_ = static_cast<int>(workers_.size());
    error_ = nullptr;
    ++generation_;
  }
  start_.notify_all();
  try {
    work(0);
  } catch (...) {
    keep_first_error();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait happens even when share 0 threw, because workers may still be using the caller's
  // function object.
  done_.wait(lock, [this] { return running_ == 0; });
  work_ = nullptr;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void WorkerPool::serve(int k) {
  long long seen = 0;
  for (;;) {
    const std::function<void(int)> *work = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Comparing with seen stops a worker that finishes early from repeating the same run.
      start_.wait(lock, [&] { return closing_ || generation_ != seen; });
      if (closing_) return;
      seen = generation_;
      work = work_;
    }
    try {
      (*work)(k);
    } catch (...) {
      keep_first_error();
    }
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = --running_ == 0;
    }
    if (last) done_.notify_one();
  }
}

}  // namespace brelmora
