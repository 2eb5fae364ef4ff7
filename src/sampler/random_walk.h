// What the Metropolis-Hastings steps of the contribution priors' own
// parameters share: the decision of a step, the Gaussian random walk on the
// log of a positive parameter (the concentration), and the tuning of the
// proposal scales during the burn-in with the state it carries in `last`.
//
// A prior makes kHyperStepsPerSweep pairs of steps per sweep, its first
// parameter (the hierarchical prior's mean, the covariate prior's effects)
// then the concentration, each with a proposal scale of its own. When
// tuning is on, every kTuningWindowSweeps sweeps each log scale moves by
// 2 * (acceptance rate - 0.35) and stays within [log 1e-6, log 20]; the
// counts of the current window are part of the state, so that a run split
// into calls anywhere tunes the same way.
#ifndef BRELMORA_SAMPLER_RANDOM_WALK_H
#define BRELMORA_SAMPLER_RANDOM_WALK_H

#include <cmath>

#include <Rinternals.h>

#include "named_list.h"

namespace brelmora {

// Steps of each kind in a sweep, and the sweeps of a tuning window.
constexpr int kHyperStepsPerSweep = 5;
constexpr int kTuningWindowSweeps = 50;
// The support of either prior's chain: every Dirichlet shape c mu at least
// kSmallestHyperShape, the concentration c at most kLargestConcentration.
// Smaller shapes cannot be drawn in double precision, gamma draws of far
// larger ones overflow their sum.
constexpr double kSmallestHyperShape = 1e-300;
constexpr double kLargestConcentration = 1e100;

// The proposal scales of the two kinds of step ("mean" for the first kind)
// and the acceptances counted towards their next tuning.
struct Tuning {
  double log_scale_mean = 0.0;
  double log_scale_concentration = 0.0;
  double window_sweeps = 0.0;
  double window_accepted_mean = 0.0;
  double window_accepted_concentration = 0.0;
};

// The tuning state of a fresh start: scales 0.3 for the first parameter and
// 1 for the concentration.
Tuning default_tuning();

// Whether a step with this log acceptance ratio is taken: one uniform draw.
bool accept_step(double log_ratio);

// value times exp(scale times one standard normal draw).
double log_walk_proposal(double value, double scale);

// One step of a Gaussian random walk with this scale on log value, for the
// unnormalised log density log_target of the walk's coordinate (the
// Jacobian of log included): one normal, then one uniform unless the
// proposal leaves the support (log_target -Inf). Gives whether it moved.
template <class LogTarget>
bool step_log_walk(double &value, double scale, LogTarget log_target) {
  const double proposal = log_walk_proposal(value, scale);
  const double log_ratio = log_target(proposal) - log_target(value);
  if (!(log_ratio > -HUGE_VAL) || !accept_step(log_ratio)) return false;
  value = proposal;
  return true;
}

// Counts one sweep's acceptances of the two kinds of step into the
// window, and moves both scales when the window is full.
void tune(Tuning &tuning, double first_accepted, double concentration_accepted);

// Puts the tuning into element `index` of the list of a kind's elements of
// `last`, and reads it back from last$tuning, checked; errors name 'state'.
void write_tuning(const Tuning &tuning, SEXP elements, int index);
Tuning read_tuning(const NamedList &last);

}  // namespace brelmora

#endif
