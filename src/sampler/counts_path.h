// The counts path of the chain (sampler/chain_run.h): pool individuals
// given as haplotype counts. Its steps:
// - the origins of pool j's individuals: for each haplotype from the
//   first, a multinomial draw of its individuals over the sources (a
//   haplotype the pool lacks draws nothing; the one-pool sampler's draw by
//   conditional binomials, or for other problems, where that is faster, by
//   one uniform per individual);
// - the frequencies, under the full model: R Dirichlet draws (source 0
//   first), whose counts add the source sample and the individuals every
//   pool assigned;
// - recorded per sweep: the sums over the recorded sweeps of the
//   probability that an individual of haplotype h in pool j comes from
//   source r, into an H x R x M array.
#ifndef BRELMORA_SAMPLER_COUNTS_PATH_H
#define BRELMORA_SAMPLER_COUNTS_PATH_H

#include <cstdint>
#include <vector>

#include "sampler/chain_model.h"
#include "sampler/chain_state.h"
#include "sampler/contribution_moves.h"
#include "sampler/counts_model.h"

namespace brelmora {

class CountsPath {
 public:
  // assignment: the H x R x M sums, zeroed.
  CountsPath(const CountsModel &model, double *assignment);

  const ChainModel &model() const { return model_; }
  void start_frequencies(ChainState &state);
  void set_posterior_means(ChainState &state);
  void prepare(const ChainState &state) { transpose_frequencies(state); }
  const float *assign_pool(const ChainState &state, int j);
  void draw_frequencies(ChainState &state);
  void add_assignment(const ChainState &state);
  void finish_assignment() {}
  // n moves of pool j's contributions on their conditional given the
  // frequencies with the origins summed out (sampler/contribution_moves.h).
  void move_contributions(ChainState &state, int j, int n, const double *shapes);

 private:
  void transpose_frequencies(const ChainState &state);
  void assignment_weights();

  const CountsModel &model_;
  double *assignment_;
  std::vector<float> q_by_haplotype_;  // H rows of R: the frequencies transposed
  std::vector<double> products_;       // R: theta_r * q_rh of one haplotype
  std::vector<float> weights_;         // R assignment probabilities
  std::vector<int> counts_;            // R assigned individuals of one haplotype
  std::vector<float> pool_totals_;     // R individuals of one pool by source
  std::vector<int64_t> assigned_;      // R rows of H: over all pools
  std::vector<double> shapes_;         // Dirichlet shapes, max(H, R)
  std::vector<double> scratch_;        // the deviates' scratch, max(H, R)
  std::vector<double> pool_frequencies_;  // H, of one pool
  ContributionMoves moves_;
};

}  // namespace brelmora

#endif
