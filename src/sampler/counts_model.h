// The data and priors of the chain's counts path, sized by the problem: H
// haplotypes, R sources, M pools. Matrices are contiguous rows: pool j's
// counts at j * H + h, source r's counts and frequencies at r * H + h (the
// layout of R's column-major H x M and H x R matrices).
//
// With one pool, the independent prior and the full model the sweeps make
// the same numbers as the one-pool sampler gibbs.
#ifndef BRELMORA_SAMPLER_COUNTS_MODEL_H
#define BRELMORA_SAMPLER_COUNTS_MODEL_H

#include <vector>

#include "sampler/chain_model.h"

namespace brelmora {

// What the sweeps read and never change.
struct CountsModel : ChainModel {
  int H = 0;
  const int *pools = nullptr;    // M rows of H counts
  const int *sources = nullptr;  // R rows of H counts
  // The Dirichlet prior of every source's frequencies (the same H values
  // for every source).
  std::vector<float> source_prior;
  // One pool, the independent prior and the full model within the one-pool
  // sampler's capacities: the sweeps draw that sampler's chain, number for
  // number. Other problems may assign individuals one by one where that is
  // faster.
  bool one_pool_chain = false;
};

}  // namespace brelmora

#endif
