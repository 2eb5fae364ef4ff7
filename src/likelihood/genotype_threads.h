// Work split over threads by blocks of animals. The work given must touch
// no R API, draw no random number and throw nothing: it runs outside R's
// thread.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_THREADS_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_THREADS_H

namespace brelmora {

// More threads than this gain nothing on the machines the library runs on
// and only cost their start.
constexpr int kMostThreads = 64;

// Calls work(context, begin, end) for `threads` (at most kMostThreads) consecutive blocks that
// cover [0, count), the first on the calling thread, and returns once all
// are done. A thread that cannot be started leaves its block to the
// calling thread. Results must not depend on the split.
void run_in_blocks(int count, int threads, void (*work)(void *, int, int),
                   void *context);

}  // namespace brelmora

#endif
