// The full model's step of the genotypes path: the draw of the source
// frequencies given the pool animals' origins, and the animals' likelihood
// ratios under the frequencies drawn. Sources go in blocks
// (likelihood/genotype_source_blocks.h), and a block's work runs as soon
// as what it needs is done:
//   count(b)  the pool alleles assigned to block b's sources;
//   draw(b)   their Dirichlet draws, on the calling thread alone (R's
//             generator), block after block as the chain always drew them;
//   table(b)  the block's log-probabilities of every distinct genotype;
//   sums(b,c) the log-likelihoods of chunk c of the animals under block b;
//   ratios(c) chunk c's likelihood ratios, once every block's sums are in.
// The workers of a pool that lives as long as the step (the model's
// threads, at most kMostThreads in all) take the tasks in this order while
// the calling thread draws, so that the sums of one block
// overlap the draws of the next. Every number is computed the same way
// whichever thread computes it: the draws and ratios do not depend on the
// number of threads.
#ifndef BRELMORA_SAMPLER_GENOTYPES_FREQUENCY_STEP_H
#define BRELMORA_SAMPLER_GENOTYPES_FREQUENCY_STEP_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "likelihood/genotype_source_blocks.h"
#include "sampler/genotypes_model.h"
#include "support/worker_pool.h"

namespace brelmora {

class GenotypeFrequencyStep {
 public:
  explicit GenotypeFrequencyStep(const GenotypesModel &model);

  // ratios (Np rows of R) under the frequencies q (R rows of S).
  void refresh(const float *q, double *ratios);
  // Draws q given every pool animal's source in origin, then refreshes.
  void draw(const int *origin, float *q, double *ratios);

 private:
  void run(double *ratios);
  void participate(int k);
  bool run_task(int task);
  void count_block(int b);
  void draw_block(int b);
  void group_by_block(const int *origin);
  // Waits until ready() holds; false if the run stopped on an error.
  template <class Ready>
  bool wait(Ready ready);
  void signal();
  void fail();

  const GenotypesModel &model_;
  SourceBlockSums sums_;
  WorkerPool pool_;
  int chunks_;  // of the animals
  int tasks_;
  // Pool animals by their source's block: block_members_ from
  // block_start_[b] to block_start_[b + 1] - 1, in the rows' order.
  std::vector<int> block_start_;
  std::vector<int> block_next_;
  std::vector<int> block_members_;
  std::vector<int64_t> assigned_;  // R rows of S: pool alleles by source
  std::vector<double> shapes_;     // the largest A_l
  std::vector<double> scratch_;    // the same size

  // The current run.
  const int *origin_ = nullptr;
  float *drawn_q_ = nullptr;    // the frequencies drawn, when drawing
  const float *q_ = nullptr;    // the frequencies of the tables
  double *ratios_ = nullptr;
  bool drawing_ = false;
  std::atomic<int> next_task_{0};
  std::atomic<int> drawn_{0};  // blocks whose frequencies are drawn
  std::unique_ptr<std::atomic<bool>[]> counted_;  // by block
  std::unique_ptr<std::atomic<bool>[]> tabled_;   // by block
  std::atomic<int> summed_{0};  // sums tasks done
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable progress_;
  std::exception_ptr error_;
};

}  // namespace brelmora

#endif
