#include "likelihood/genotype_threads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace brelmora {
namespace {

// More threads than this gain nothing on the machines the library runs on
// and only cost their start.
constexpr int kMostThreads = 64;

}  // namespace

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
  std::vector<std::thread> started;
  std::vector<int> left_over;
  started.reserve(static_cast<size_t>(blocks));
  left_over.reserve(static_cast<size_t>(blocks));
  for (int k = 1; k < blocks; ++k) {
    try {
      started.emplace_back(work, context, bound(k), bound(k + 1));
    } catch (const std::system_error &) {
      left_over.push_back(k);
    }
  }
  work(context, 0, bound(1));
  for (int k : left_over) work(context, bound(k), bound(k + 1));
  for (std::thread &t : started) t.join();
}

}  // namespace brelmora
