// The Metropolis-Hastings steps of the hierarchical prior of the pools'
// contributions, theta_j ~ Dirichlet(c mu), mu ~ Dirichlet(1, ..., 1),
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
// The proposal scales start at s_mu = 0.3 and s_c = 1. When tuning is on,
// every 50 sweeps (250 steps) each log scale moves by
// 2 * (acceptance rate - 0.35) and
// stays within [log 1e-6, log 20]; the counts of the current window are
// part of the state, so that a run split into calls anywhere tunes the
// same way.
#ifndef BRELMORA_SAMPLER_HYPER_UPDATE_H
#define BRELMORA_SAMPLER_HYPER_UPDATE_H

#include <vector>

#include "sampler/mixture_model.h"

namespace brelmora {

// The support of the chain: every shape c mu_r at least kSmallestHyperShape,
// c at most kLargestConcentration.
constexpr double kSmallestHyperShape = 1e-300;
constexpr double kLargestConcentration = 1e100;
// Steps of each kind in a sweep, and the sweeps of a tuning window.
constexpr int kHyperStepsPerSweep = 5;
constexpr int kTuningWindowSweeps = 50;

// The tuning state of a fresh start.
Tuning default_tuning();

// Proposals and decisions of the steps in one call.
struct HyperAcceptance {
  double mean_attempts = 0;
  double mean_accepted = 0;
  double concentration_attempts = 0;
  double concentration_accepted = 0;
};

// Scratch of the steps, sized once for the run.
struct HyperWork {
  explicit HyperWork(int R);
  // R: sum over pools of log theta_jr, filled by the sweep before the steps
  std::vector<double> log_theta_sums;
  std::vector<double> proposal;        // R: the proposed mean
};

// The unnormalised log density of (mu, c) given the pools' contributions
// (log_theta_sums), in the coordinates the steps walk in (log c and the
// log-ratios of mu), or -Inf outside the support. Exposed for testing.
double hyper_log_target(const ContributionModel &model, const std::vector<double> &mu,
                        double concentration,
                        const std::vector<double> &log_theta_sums);

// Five steps for the mean and the concentration in turn, given the sums
// work.log_theta_sums of the pools' current contributions; tunes the
// scales when adapt is on.
void update_hyperparameters(const ContributionModel &model, bool adapt,
                            MixtureState &state, HyperWork &work,
                            HyperAcceptance &acceptance);

}  // namespace brelmora

#endif
