// The chain's state, carried from one sweep to the next and from one call
// to the next: the pools' contributions, the sources' frequencies and the
// contributions' prior's own state. Real values of the chain are floats,
// sums and products are formed in double, as in the one-pool sampler.
#ifndef BRELMORA_SAMPLER_CHAIN_STATE_H
#define BRELMORA_SAMPLER_CHAIN_STATE_H

#include <vector>

#include "sampler/contribution_prior.h"

namespace brelmora {

struct ChainState {
  std::vector<float> theta;  // M rows of R contributions
  // R rows of F frequencies: H haplotype frequencies, or S allele
  // frequencies (each locus's block summing to 1).
  std::vector<float> q;
  PriorState prior;
};

}  // namespace brelmora

#endif
