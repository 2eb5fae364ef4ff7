// The hierarchical prior of the pools' contributions: its reading, its
// start, its draw of the contributions, the Metropolis-Hastings steps of
// its mean and concentration and their tuning, its recorded columns and
// the state it carries from call to call.
//
// The steps of theta_j ~ Dirichlet(c mu), mu ~ Dirichlet(1, ..., 1),
// c ~ Gamma(shape, rate), given the contributions of the M pools, through
// the sums over the pools of their logarithms, S_r = sum_j log theta_jr,
// which the sweep forms in double as it draws them:
// - the mean: a Gaussian random walk on the log-ratio coordinates of mu,
//   proposed as mu'_r proportional to mu_r exp(s_mu e_r) with R standard
//   normal e_r (symmetric in those coordinates; the Jacobian of the map
//   from them to the simplex is the product of the mu_r);
// - the concentration: a Gaussian random walk on log c with scale s_c
//   (Jacobian c).
// A sweep makes five pairs of steps, mean then concentration: they cost
// little next to the sweep and bring (mu, c) closer to a draw from its
// conditional, which mixes the contributions faster. Each step draws its
// normals, then one uniform for the decision unless the proposal leaves
// the support. The chain stays where every shape c mu_r is
// at least 1e-300 and c at most 1e100: smaller shapes cannot be drawn in
// double precision, gamma draws of far larger ones overflow their sum, and
// the prior's mass beyond either bound is negligible.
//
// The proposal scales start at s_mu = 0.3 and s_c = 1 and are tuned during
// the burn-in as sampler/random_walk.h describes.
#ifndef BRELMORA_SAMPLER_PRIOR_HIERARCHICAL_H
#define BRELMORA_SAMPLER_PRIOR_HIERARCHICAL_H

#include <cstddef>
#include <vector>

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/random_walk.h"

namespace brelmora {

// What the chain carries from sweep to sweep and from call to call.
struct HierarchicalState {
  std::vector<double> mu;  // R
  double concentration = 0.0;
  Tuning tuning;
};

// Scratch of the steps, sized once for the run, and the proposals and
// decisions of the steps in one call.
struct HierarchicalWork {
  explicit HierarchicalWork(int R);
  // R: sum over pools of log theta_jr, filled by the sweep before the steps
  std::vector<double> log_theta_sums;
  std::vector<double> proposal;  // R: the proposed mean
  double mean_attempts = 0;
  double mean_accepted = 0;
  double concentration_attempts = 0;
  double concentration_accepted = 0;
};

// theta_j ~ Dirichlet(c mu), mu ~ Dirichlet(1, ..., 1), c ~ Gamma(shape, rate).
struct HierarchicalPrior {
  using State = HierarchicalState;
  using Work = HierarchicalWork;
  double shape = 0.0;
  double rate = 0.0;
};

// The unnormalised log density of (mu, c) given the contributions of M
// pools (log_theta_sums), in the coordinates the steps walk in (log c and
// the log-ratios of mu), or -Inf outside the support. Exposed for testing.
double hyper_log_target(const HierarchicalPrior &prior, int M,
                        const std::vector<double> &mu, double concentration,
                        const std::vector<double> &log_theta_sums);

// list(kind = "hierarchical", shape, rate) of R sources: a positive,
// finite shape and rate whose starting concentration shape / rate lies in
// the chain's support.
HierarchicalPrior read_hierarchical_prior(const NamedList &prior, int R);

// A fresh start: mu = 1/R each, c = shape / rate (the prior mean of c) and
// the default proposal scales.
HierarchicalState start_state(const HierarchicalPrior &prior, int R);

HierarchicalWork start_work(const HierarchicalPrior &prior, int R);

// The Dirichlet shapes of every pool's contributions: c mu_r.
inline void prior_shapes(const HierarchicalPrior &, const HierarchicalState &state, int,
                         int R, double *shapes) {
  for (int r = 0; r < R; ++r) shapes[r] = state.concentration * state.mu[r];
}

// Clears the sums of the pools' log contributions before a sweep.
void begin_sweep(const HierarchicalPrior &prior, HierarchicalWork &work);

// Draws pool j's contributions theta (R) on the log scale given its
// totals, and adds their logs to work's sums.
void draw_contributions(const HierarchicalPrior &prior, const HierarchicalState &state,
                        int j, int R, const float *totals, float *theta, double *shapes,
                        double *scratch, HierarchicalWork &work);

// Five steps for the mean and the concentration in turn, given the sums of
// the M pools' current contributions; tunes the scales when adapt is on.
void end_sweep(const HierarchicalPrior &prior, int M, int R, bool adapt,
               HierarchicalState &state, HierarchicalWork &work);

// The recorded columns: the concentration, then the R entries of the mean.
inline long long recorded_columns(const HierarchicalPrior &, int R) { return 1LL + R; }

// Writes one kept sweep's columns into row `out` of a matrix of `rows` rows.
void record_draw(const HierarchicalPrior &prior, const HierarchicalState &state, int R,
                 double *out, long long rows);

// The kind's elements of `last`: list(mu, concentration, tuning).
SEXP write_state(const HierarchicalPrior &prior, const HierarchicalState &state, int R);

// Reads mu, concentration and tuning of `last`, checked.
HierarchicalState read_state(const HierarchicalPrior &prior, const NamedList &last, int R);

// c(mean, concentration): the acceptance rates of this call's steps of the
// mean and of the concentration, NA without attempts.
SEXP acceptance_rates(const HierarchicalPrior &prior, const HierarchicalWork &work);

}  // namespace brelmora

#endif
