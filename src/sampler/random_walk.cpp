/*
 * Decides the Metropolis-Hastings steps, proposes moves on a log scale and adapts the proposal
 * scales. Each call of tune adds one sweep's acceptances to a window held in Tuning, and a full
 * window moves both scales and empties the counts. Writing and reading carry scales and counts
 * between calls, so a window may begin in one call and end in another.
 */
#include "sampler/random_walk.h"

#include <algorithm>

#include <Rmath.h>

#include "call_results.h"
#include "r_boundary.h"
#include "sampler/chain_last.h"
#include "sampler/chain_results.h"

namespace brelmora {
namespace {

constexpr double kDefaultScaleFirst = 0.3;
constexpr double kDefaultScaleConcentration = 1.0;
constexpr double kTargetAcceptance = 0.35;
constexpr double kTuningGain = 2.0;
const double kSmallestLogScale = std::log(1e-6);
const double kLargestLogScale = std::log(20.0);
constexpr int kTuningLength = 5;

// With 50 sweeps of 5 steps, 125 acceptances give a rate of 0.5 and add 2 * 0.15 = 0.3 to the log
// scale, which widens the scale about 1.35 times; no acceptance subtracts 0.7 and roughly halves
// it.
double tuned(double log_scale, double accepted) {
  const double rate = accepted / (static_cast<double>(kTuningWindowSweeps) * kHyperStepsPerSweep);
  double moved = log_scale + kTuningGain * (rate - kTargetAcceptance);
  return std::min(kLargestLogScale, std::max(kSmallestLogScale, moved));
}

[[noreturn]] void refuse_state(const char *what) {
  raise_error(ErrorKind::kArgument, "state", "'state' %s", what);
}

}  // namespace

// The log of the uniform is negative, so a ratio of 0 or more is accepted, and a NaN ratio is
// refused.
bool accept_step(double log_ratio) { return std::log(unif_rand()) < log_ratio; }

double log_walk_proposal(double value, double scale) {
  return value * std::exp(scale * norm_rand());
}

Tuning default_tuning() {
  Tuning t;
  t.log_scale_mean = std::log(kDefaultScaleFirst);
  t.log_scale_concentration = std::log(kDefaultScaleConcentration);
  return t;
}

void tune(Tuning &t, double first_accepted, double concentration_accepted) {
  t.window_sweeps += 1;
  t.window_accepted_mean += first_accepted;
  t.window_accepted_concentration += concentration_accepted;
  if (t.window_sweeps < kTuningWindowSweeps) return;
  t.log_scale_mean = tuned(t.log_scale_mean, t.window_accepted_mean);
  t.log_scale_concentration =
      tuned(t.log_scale_concentration, t.window_accepted_concentration);
  // Cleared only after both scales have used the counts.
  t.window_sweeps = t.window_accepted_mean = t.window_accepted_concentration = 0;
}

void write_tuning(const Tuning &t, SEXP elements, int index) {
  // The order here must match the indices in read_tuning.
  const double tuning[kTuningLength] = {t.log_scale_mean, t.log_scale_concentration,
                                        t.window_sweeps, t.window_accepted_mean,
                                        t.window_accepted_concentration};
  put(elements, index, double_vector(tuning, kTuningLength, "hyper"));
}

Tuning read_tuning(const NamedList &last) {
  const double *tuning = state_field(last, "tuning", kTuningLength);
  for (int i = 0; i < kTuningLength; ++i)
    if (!std::isfinite(tuning[i])) refuse_state("must have finite tuning values");
  Tuning t;
  t.log_scale_mean = tuning[0];
  t.log_scale_concentration = tuning[1];
  t.window_sweeps = tuning[2];
  t.window_accepted_mean = tuning[3];
  t.window_accepted_concentration = tuning[4];
  const double steps = t.window_sweeps * kHyperStepsPerSweep;
  // The window must be below 50 because tune empties it on reaching 50; after 10 sweeps, neither
  // count may exceed 50.
  const bool counts_ok = t.window_sweeps >= 0 && t.window_sweeps < kTuningWindowSweeps &&
                         t.window_accepted_mean >= 0 && t.window_accepted_mean <= steps &&
                         t.window_accepted_concentration >= 0 &&
                         t.window_accepted_concentration <= steps;
  if (!counts_ok) refuse_state("must have tuning counts of a window of 50 sweeps");
  return t;
}

}  // namespace brelmora
