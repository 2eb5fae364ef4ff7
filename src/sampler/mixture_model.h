// The data, priors and state of the sampler of several pools, sized by the
// problem: H haplotypes, R sources, M pools. Matrices are contiguous rows:
// pool j's counts at j * H + h and its contributions at j * R + r, source
// r's counts and frequencies at r * H + h (the layout of R's column-major
// H x M and H x R matrices and R x M contributions).
//
// Real values of the chain are floats, sums and products are formed in
// double, as in the one-pool sampler: with one pool, the independent prior
// and the full model the sweeps make the same numbers as gibbs. The
// parameters of the hierarchical prior are doubles.
#ifndef BRELMORA_SAMPLER_MIXTURE_MODEL_H
#define BRELMORA_SAMPLER_MIXTURE_MODEL_H

#include <vector>

#include "sampler/contribution_prior.h"

namespace brelmora {

// The prior of the contributions of M pools from R sources, which the
// samplers of haplotype counts and of genotypes share.
struct ContributionModel {
  int R = 0;
  int M = 0;
  ContributionPrior prior;
};

// What the sweeps read and never change.
struct MixtureModel : ContributionModel {
  int H = 0;
  const int *pools = nullptr;    // M rows of H counts
  const int *sources = nullptr;  // R rows of H counts
  // The Dirichlet prior of every source's frequencies (the same H values
  // for every source).
  std::vector<float> source_prior;
  // Conditional model: the frequencies stay at their posterior means given
  // the source samples alone.
  bool conditional = false;
  // One pool, the independent prior and the full model within the one-pool
  // sampler's capacities: the sweeps draw that sampler's chain, number for
  // number. Other problems may assign individuals one by one where that is
  // faster.
  bool one_pool_chain = false;
};

// The proposal scales of the Metropolis-Hastings steps of the hierarchical
// or the covariate prior and the acceptances counted towards their next
// tuning; "mean" stands for the first kind of step, the covariate prior's
// effects.
struct Tuning {
  double log_scale_mean = 0.0;
  double log_scale_concentration = 0.0;
  double window_sweeps = 0.0;
  double window_accepted_mean = 0.0;
  double window_accepted_concentration = 0.0;
};

// The chain's state, carried from one sweep to the next and from one call
// to the next. The sampler of genotypes holds its allele frequencies in q,
// R rows of S.
struct MixtureState {
  std::vector<float> theta;  // M rows of R contributions
  std::vector<float> q;      // R rows of H haplotype frequencies
  std::vector<double> mu;    // R, hierarchical prior only
  std::vector<double> effects;  // K covariate effects beta, covariate prior only
  double concentration = 0.0;
  Tuning tuning;
};

}  // namespace brelmora

#endif
