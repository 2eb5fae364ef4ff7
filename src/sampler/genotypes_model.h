// The data and priors of the chain's genotypes path: Np pool animals in M
// pools, typed at L loci of S alleles in all, and R source samples given
// by their allele counts. The chain's frequencies are R rows of S allele
// frequencies, each locus's block summing to 1.
#ifndef BRELMORA_SAMPLER_GENOTYPES_MODEL_H
#define BRELMORA_SAMPLER_GENOTYPES_MODEL_H

#include <vector>

#include "likelihood/genotype_layout.h"
#include "sampler/chain_model.h"

namespace brelmora {

// What the sweeps read and never change. Under the conditional model every
// animal's likelihood is its predictive probability given the source
// samples.
struct GenotypesModel : ChainModel {
  GenotypeLayout layout;
  CodedAnimals animals;  // the pool animals, in the rows' order
  // The animals of pool j: members[k] for k from pool_start[j] to
  // pool_start[j + 1] - 1, in the rows' order.
  std::vector<int> pool_start;  // M + 1
  std::vector<int> members;     // Np
  const int *source_counts = nullptr;    // S x R, column-major
  const double *allele_prior = nullptr;  // S
  int threads = 1;  // for the log-likelihood tables only
};

}  // namespace brelmora

#endif
