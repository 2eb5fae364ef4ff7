#include "likelihood/genotype_threads.h"

#include <algorithm>
#include <array>
#include <thread>

namespace brelmora {

void run_in_blocks(int count, int threads, void (*work)(void *, int, int),
                   void *context) {
  const int blocks = std::max(1, std::min({threads, count, kMostThreads}));
  if (blocks == 1) {
    work(context, 0, count);
    return;
  }
  auto bound = [&](int k) {
    return static_cast<int>(static_cast<long long>(count) * k / blocks);
  };
  // Fixed arrays: a sweep that uses threads allocates nothing of its own.
  std::array<std::thread, kMostThreads> started;
  std::array<bool, kMostThreads> running{};
  for (int k = 1; k < blocks; ++k) {
    try {
      started[k] = std::thread(work, context, bound(k), bound(k + 1));
      running[k] = true;
    } catch (...) {  // std::system_error, or std::bad_alloc for its state
      running[k] = false;
    }
  }
  work(context, 0, bound(1));
  for (int k = 1; k < blocks; ++k)
    if (!running[k]) work(context, bound(k), bound(k + 1));
  for (int k = 1; k < blocks; ++k)
    if (running[k]) started[k].join();
}

}  // namespace brelmora
