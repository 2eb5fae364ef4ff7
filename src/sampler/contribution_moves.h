// Metropolis moves of one pool's contributions theta on their conditional
// given the source frequencies q, with the origins of the pool's
// individuals summed out:
//   prod_h (sum_r theta_r q_rh)^{x_h} * prod_r theta_r^{k_r + a_r - 1},
// x the pool's haplotype counts, k its animals of known origin by source,
// a the Dirichlet shapes of the pool's prior. Each move takes two sources
// and shares their sum between them anew: most often by a split drawn
// from its prior given the known animals (an independence proposal),
// otherwise by a normal step on the log of their ratio. Both shares are
// formed from the log ratio, each in its own digits, and rounded to float,
// so the pair's sum may change by a rounding; the sweep's draw of the
// contributions from the origins follows and sums them to 1 again. The posterior is
// stretched along the directions in which sources of alike frequencies
// trade places, so the partner of a source chosen at random is, half the
// time, drawn by how alike its frequencies are (from the source samples,
// which never change), and otherwise at random. The step's scale is drawn
// afresh for every move, from a fixed log-uniform range, so that the
// moves need no tuning and carry no state from one sweep to the next.
//
// The sweep draws the origins from theta after these moves and theta from
// the origins again, so that the moves leave the joint posterior of
// origins, contributions and frequencies unchanged.
#ifndef BRELMORA_SAMPLER_CONTRIBUTION_MOVES_H
#define BRELMORA_SAMPLER_CONTRIBUTION_MOVES_H

#include <vector>

namespace brelmora {

class ContributionMoves {
 public:
  // sources: R rows of H sample counts; source_prior: the H Dirichlet
  // weights of every source's frequencies.
  ContributionMoves(int H, int R, const int *sources, const float *source_prior);

  // n moves of theta (R, changed in place) given pool: H counts, q: R rows
  // of H frequencies, shapes: R prior shapes, known: R counts or null.
  void move(int n, const int *pool, const float *q, const double *shapes,
            const float *known, float *theta);

 private:
  int partner(int a) const;
  double log_likelihood(int a, int b, double da, double db, const int *pool,
                        const float *q) const;

  int H_, R_;
  std::vector<double> cumulative_;  // R rows of R: the alike partners' weights, summed
  std::vector<double> exponents_;   // R: k_r + a_r of the current pool
  std::vector<double> mixture_;     // H: sum_r theta_r q_rh of the current pool
};

}  // namespace brelmora

#endif
