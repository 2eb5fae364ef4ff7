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
#include <Rmath.h>
#include "sampler/mixture_model.h"

namespace brelmora {

// Steps of each kind in a sweep, and the sweeps of a tuning window.
constexpr int kHyperStepsPerSweep = 5;
constexpr int kTuningWindowSweeps = 50;
// The concentration of either prior stays at most this.
constexpr double kLargestConcentration = 1e100;

// The tuning state of a fresh start: scales 0.3 for the first parameter and
// 1 for the concentration.
Tuning default_tuning();

// Whether a step with this log acceptance ratio is taken: one uniform draw.
inline bool accept_step(double log_ratio) { return std::log(unif_rand()) < log_ratio; }

// One step of a Gaussian random walk with this scale on log value, for the
// unnormalised log density log_target of the walk's coordinate (the
// Jacobian of log included): one normal, then one uniform unless the
// proposal leaves the support (log_target -Inf). Gives whether it moved.
template <class LogTarget>
bool step_log_walk(double &value, double scale, LogTarget log_target) {
  const double proposal = value * std::exp(scale * norm_rand());
  const double log_ratio = log_target(proposal) - log_target(value);
  if (!(log_ratio > -HUGE_VAL) || !accept_step(log_ratio)) return false;
  value = proposal;
  return true;
}

// Counts one sweep's acceptances of the two kinds of step into the
// window, and moves both scales when the window is full.
void tune(Tuning &tuning, double first_accepted, double concentration_accepted);

// Puts the tuning into element `index` of `last`, and reads it back from
// last$tuning, checked; errors name 'state'.
void write_tuning(const Tuning &tuning, SEXP last, int index);
Tuning read_tuning(const NamedList &last);

}  // namespace brelmora

#endif
