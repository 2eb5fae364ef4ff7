// One sweep of the sampler of genotypes. Random draws, in this order: for
// each pool from the first, one uniform per animal of that pool (in the
// order of the rows) for its origin, then that pool's Dirichlet draw of its
// contributions (the count sampler's step); then, under the full model,
// source by source and locus by locus, the Dirichlet draw of the allele
// frequencies from the prior, the source's counts and the alleles of the
// pool animals assigned to the source; then, under the hierarchical prior,
// the count sampler's steps of its mean and concentration.
//
// An animal's origin is drawn from theta_r times its likelihood ratio
// under source r, exp(log-likelihood - the animal's largest). The ratios
// are computed once per run under the conditional model and after every
// draw of the frequencies under the full model, so that they always belong
// to the state's frequencies.
#ifndef BRELMORA_SAMPLER_GENOTYPE_SWEEP_H
#define BRELMORA_SAMPLER_GENOTYPE_SWEEP_H

#include <cstdint>
#include <vector>

#include "sampler/genotype_model.h"
#include "sampler/prior_hierarchical.h"
#include "sampler/mixture_model.h"

namespace brelmora {

// The arrays of a run, sized once.
struct GenotypeWork {
  explicit GenotypeWork(const GenotypeModel &model);

  std::vector<double> ratios;      // Np rows of R likelihood ratios
  std::vector<double> log_table;   // distinct genotypes x R log-probabilities
  std::vector<double> log_q;       // S x R: the logs of the frequencies
  std::vector<double> cumulative;  // R
  std::vector<int> origin;         // Np: each animal's source in this sweep
  std::vector<int> pool_counts;    // R animals of one pool by source
  std::vector<float> pool_totals;  // the same as the contribution draw reads them
  std::vector<int64_t> assigned;   // R rows of S: pool alleles by source
  std::vector<double> shapes;      // max(R, largest A_l)
  std::vector<double> scratch;     // the same size
  HyperWork hyper;
};

// Sets the likelihood ratios of the pool animals for the state's
// frequencies (full model) or the predictive probabilities (conditional).
void refresh_likelihood_ratios(const GenotypeModel &model, const MixtureState &state,
                               GenotypeWork &work);

// Runs one sweep; the ratios must be fresh. adapt tunes the hierarchical
// prior's proposals.
void run_genotype_sweep(const GenotypeModel &model, bool adapt, MixtureState &state,
                        GenotypeWork &work, HyperAcceptance &acceptance);

}  // namespace brelmora

#endif
