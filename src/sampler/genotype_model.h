// The data and priors of the sampler of genotypes: Np pool animals in M
// pools, typed at L loci of S alleles in all, and R source samples given by
// their allele counts. The chain's state is the count sampler's
// MixtureState, with q holding R rows of S allele frequencies (each
// locus's block summing to 1).
#ifndef BRELMORA_SAMPLER_GENOTYPE_MODEL_H
#define BRELMORA_SAMPLER_GENOTYPE_MODEL_H

#include <vector>

#include "likelihood/genotype_layout.h"
#include "sampler/mixture_model.h"

namespace brelmora {

// What the sweeps read and never change.
struct GenotypeModel : ContributionModel {
  GenotypeLayout layout;
  CodedAnimals animals;  // the pool animals, in the rows' order
  // The animals of pool j: members[k] for k from pool_start[j] to
  // pool_start[j + 1] - 1, in the rows' order.
  std::vector<int> pool_start;  // M + 1
  std::vector<int> members;     // Np
  const int *source_counts = nullptr;  // S x R, column-major
  const double *allele_prior = nullptr;  // S
  // Conditional model: every animal's likelihood is its predictive
  // probability given the source samples, and the frequencies stay at
  // their posterior means given the source samples alone.
  bool conditional = false;
  int threads = 1;  // for the log-likelihood tables only
};

}  // namespace brelmora

#endif
