// The pool of workers that a chain keeps for its whole run.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/worker_pool.h"

TEST(WorkerPool, EveryParticipantRunsOnceInEveryRun) {
  // A request for 0 threads still yields one participant, so the expected size is 1 for both 0 and
  // 1.
  for (int threads : {0, 1, 2, 5}) {
    brelmora::WorkerPool pool(threads);
    EXPECT_EQ(pool.size(), threads < 1 ? 1 : threads);
    std::vector<std::atomic<int>> calls(static_cast<size_t>(pool.size()));
    // Reusing one pool for 200 runs makes a missed or repeated wake-up show as a count other than
    // 200.
    for (int run = 0; run < 200; ++run)
      pool.run([&](int k) { ++calls[static_cast<size_t>(k)]; });
    for (int k = 0; k < pool.size(); ++k)
      EXPECT_EQ(calls[static_cast<size_t>(k)].load(), 200) << threads << " threads, participant " << k;
  }
}

TEST(WorkerPool, ParticipantZeroIsTheCallingThread) {
  brelmora::WorkerPool pool(3);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::thread::id> seen(3);
  // Each participant writes only its own slot, so the plain vector needs no lock.
  pool.run([&](int k) { seen[static_cast<size_t>(k)] = std::this_thread::get_id(); });
  EXPECT_EQ(seen[0], caller);
  EXPECT_NE(seen[1], caller);
  EXPECT_NE(seen[2], caller);
  EXPECT_NE(seen[1], seen[2]);
}

TEST(WorkerPool, AWorkersErrorIsRethrownOnTheCallerAndThePoolGoesOn) {
  brelmora::WorkerPool pool(4);
  std::atomic<int> finished{0};
  EXPECT_THROW(pool.run([&](int k) {
                 // Participant 2 throws before the increment, so 4 participants leave a count of
                 // 3.
                 if (k == 2) throw std::runtime_error("worker");
                 ++finished;
               }),
               std::runtime_error);
  // The others were not cut short, and the run returned after all of them.
  EXPECT_EQ(finished.load(), 3);
  // Here the throw comes from participant 0, on the calling thread itself.
  EXPECT_THROW(pool.run([](int k) {
                 if (k == 0) throw std::logic_error("caller");
               }),
               std::logic_error);
  std::atomic<int> calls{0};
  // An error kept from either failed run would surface here, and a lost worker would leave the
  // count below 4.
  pool.run([&](int) { ++calls; });
  EXPECT_EQ(calls.load(), 4);
}
