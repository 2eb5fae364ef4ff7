// Worker threads that live as long as their pool, so that work repeated
// many times (the sweeps of a chain) starts no thread of its own. The work
// given must touch no R API and draw no random number, except on the
// calling thread (participant 0), which is R's.
#ifndef BRELMORA_SUPPORT_WORKER_POOL_H
#define BRELMORA_SUPPORT_WORKER_POOL_H

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brelmora {

class WorkerPool {
 public:
  // Starts up to threads - 1 workers (none for threads <= 1); a worker
  // that cannot be started is left out, so size() may be smaller.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool &) = delete;
  WorkerPool &operator=(const WorkerPool &) = delete;

  // The participants in a run: the workers and the calling thread.
  int size() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls work(k) once for every participant k, 0 on the calling thread,
  // and returns when every call has returned. An exception of any call is
  // caught where it is thrown and the first one rethrown here, on the
  // calling thread, once all have returned.
  void run(const std::function<void(int)> &work);

 private:
  void serve(int k);
  void keep_first_error();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const std::function<void(int)> *work_ = nullptr;
  long long generation_ = 0;  // runs started
  int running_ = 0;           // workers still in the current run
  bool closing_ = false;
  std::exception_ptr error_;
};

}  // namespace brelmora

#endif
