// What every path of the chain of M pools from R sources reads and never
// changes, whatever its data: the sizes, the contributions' prior and the
// model of the source frequencies. Each path's model (sampler/counts_model.h,
// sampler/genotypes_model.h) adds its data.
#ifndef BRELMORA_SAMPLER_CHAIN_MODEL_H
#define BRELMORA_SAMPLER_CHAIN_MODEL_H

#include "sampler/contribution_prior.h"

namespace brelmora {

struct ChainModel {
  int R = 0;
  int M = 0;
  ContributionPrior prior;
  // Conditional model: the frequencies stay at their posterior means given
  // the source samples alone.
  bool conditional = false;
};

}  // namespace brelmora

#endif
