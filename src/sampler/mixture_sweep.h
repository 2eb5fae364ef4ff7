// One sweep of the sampler of several pools. Random draws, in this order:
// for each pool from the first, H multinomial assignments (haplotype 0
// first; a haplotype the pool lacks draws nothing; the one-pool sampler's
// draw by conditional binomials, or for other problems, where that is
// faster, by one uniform per individual) and then one Dirichlet
// draw of that pool's contributions (under the hierarchical prior on the
// log scale: source by source a gamma deviate and, for a shape below 1,
// a uniform); then, under the full model, R
// Dirichlet draws of the source frequencies (source 0 first), whose counts
// add the source sample and the individuals every pool assigned; then,
// under the hierarchical prior, the Metropolis-Hastings steps of its mean
// and concentration.
#ifndef BRELMORA_SAMPLER_MIXTURE_SWEEP_H
#define BRELMORA_SAMPLER_MIXTURE_SWEEP_H

#include <cstdint>
#include <vector>

#include "sampler/prior_hierarchical.h"
#include "sampler/mixture_model.h"

namespace brelmora {

// The arrays a sweep rebuilds, sized once for the run.
struct MixtureWork {
  explicit MixtureWork(const MixtureModel &model);

  std::vector<float> q_by_haplotype;  // H rows of R: the frequencies transposed
  std::vector<double> products;       // R: theta_r * q_rh of one haplotype
  std::vector<float> weights;         // R assignment probabilities
  std::vector<int> counts;            // R assigned individuals of one haplotype
  std::vector<float> pool_totals;     // R individuals of one pool by source
  std::vector<int64_t> assigned;      // R rows of H: over all pools
  std::vector<double> shapes;         // Dirichlet shapes, max(H, R)
  std::vector<double> scratch;        // the deviates' scratch, max(H, R)
  HyperWork hyper;
};

// Copies state.q into work.q_by_haplotype; needed before the first sweep.
void transpose_frequencies(const MixtureModel &model, const MixtureState &state,
                           MixtureWork &work);

// Runs one sweep. adapt tunes the hierarchical prior's proposals.
void run_mixture_sweep(const MixtureModel &model, bool adapt,
                       MixtureState &state, MixtureWork &work,
                       HyperAcceptance &acceptance);

}  // namespace brelmora

#endif
