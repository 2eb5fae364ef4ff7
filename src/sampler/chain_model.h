// What every path of the chain of M pools from R sources reads and never
// changes, whatever its data: the sizes, the contributions' prior and the
// model of the source frequencies. Each path's model (sampler/counts_model.h,
// sampler/genotypes_model.h) adds its data.
#ifndef BRELMORA_SAMPLER_CHAIN_MODEL_H
#define BRELMORA_SAMPLER_CHAIN_MODEL_H

#include <vector>

#include "sampler/contribution_prior.h"

namespace brelmora {

struct ChainModel {
  int R = 0;
  int M = 0;
  ContributionPrior prior;
  // Conditional model: the frequencies stay at their posterior means given
  // the source samples alone.
  bool conditional = false;
  // Pool animals of known origin: M rows of R counts by source, which every
  // sweep adds to the counts the path draws for the pool's other animals.
  // Empty when no pool animal's origin is known.
  std::vector<float> known;
};

}  // namespace brelmora

#endif
