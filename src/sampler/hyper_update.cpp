/*
 * Moves the mean and concentration of the contributions' prior by Metropolis-Hastings, comparing
 * log densities from hyper_log_target(). The sweep must fill work.log_theta_sums before
 * update_hyperparameters() is called; the sums stay fixed through all its steps, so no step goes
 * back to the individual pools. Accepted moves are counted per call, added to the run's totals
 * and, when adapting, to the tuning window kept in the state.
 */
#include "sampler/hyper_update.h"

#include <algorithm>
#include <cmath>

#include <Rmath.h>

#include "rng_scope.h"

namespace brelmora {
namespace {

constexpr double kDefaultScaleMean = 0.3;
constexpr double kDefaultScaleConcentration = 1.0;
constexpr double kTargetAcceptance = 0.35;
constexpr double kTuningGain = 2.0;
const double kSmallestLogScale = std::log(1e-6);
const double kLargestLogScale = std::log(20.0);

// R's uniform lies strictly between 0 and 1, so its logarithm is finite and negative, and a ratio
// of 0 or more is accepted whatever the draw.
bool accept(double log_ratio) {
  return std::log(unif_rand()) < log_ratio;
}

void propose_mean(const std::vector<double> &mu, double scale,
                  std::vector<double> &proposal) {
  const size_t R = mu.size();
  double largest = -HUGE_VAL;
  for (size_t r = 0; r < R; ++r) {
    proposal[r] = std::log(mu[r]) + scale * norm_rand();
    largest = std::max(largest, proposal[r]);
  }
  // Subtracting the largest logarithm before exponentiating keeps the sum from underflowing to
  // zero. Logs of -800 and -801 would both give 0 directly; shifted they give 1 and 0.368, hence
  // shares of 0.731 and 0.269.
  double sum = 0.0;
  for (size_t r = 0; r < R; ++r) sum += std::exp(proposal[r] - largest);
  const double log_total = largest + std::log(sum);
  for (size_t r = 0; r < R; ++r) proposal[r] = std::exp(proposal[r] - log_total);
}

void step_mean(const ContributionModel &m, MixtureState &s, HyperWork &work,
               double &accepted) {
  propose_mean(s.mu, std::exp(s.tuning.log_scale_mean), work.proposal);
  double log_ratio =
      hyper_log_target(m, work.proposal, s.concentration, work.log_theta_sums) -
      hyper_log_target(m, s.mu, s.concentration, work.log_theta_sums);
  // A proposal outside the support has a log ratio of -Inf and returns before the uniform is
  // drawn; the negated comparison turns away NaN as well. After an acceptance the swap leaves the
  // old mean in the scratch vector, which the next proposal overwrites.
  if (!(log_ratio > -HUGE_VAL) || !accept(log_ratio)) return;
  s.mu.swap(work.proposal);
  accepted += 1;
}

void step_concentration(const ContributionModel &m, MixtureState &s,
                        HyperWork &work, double &accepted) {
  // The step multiplies, so the concentration stays positive: at scale 1 a normal draw of 0.5
  // takes 10 to about 16.5.
  const double proposal =
      s.concentration * std::exp(std::exp(s.tuning.log_scale_concentration) * norm_rand());
  double log_ratio =
      hyper_log_target(m, s.mu, proposal, work.log_theta_sums) -
      hyper_log_target(m, s.mu, s.concentration, work.log_theta_sums);
  if (!(log_ratio > -HUGE_VAL) || !accept(log_ratio)) return;
  s.concentration = proposal;
  accepted += 1;
}

double tuned(double log_scale, double accepted) {
  const double rate = accepted / (static_cast<double>(kTuningWindowSweeps) * kHyperStepsPerSweep);
  double moved = log_scale + kTuningGain * (rate - kTargetAcceptance);
  return std::min(kLargestLogScale, std::max(kSmallestLogScale, moved));
}

void tune(Tuning &t, double mean_accepted, double concentration_accepted) {
  t.window_sweeps += 1;
  t.window_accepted_mean += mean_accepted;
  t.window_accepted_concentration += concentration_accepted;
  if (t.window_sweeps < kTuningWindowSweeps) return;
  t.log_scale_mean = tuned(t.log_scale_mean, t.window_accepted_mean);
  t.log_scale_concentration =
      tuned(t.log_scale_concentration, t.window_accepted_concentration);
  // All three are cleared together, since the rate divides by a full window's steps and leftover
  // acceptances would inflate it.
  t.window_sweeps = t.window_accepted_mean = t.window_accepted_concentration = 0;
}

}  // namespace

Tuning default_tuning() {
  Tuning t;
  t.log_scale_mean = std::log(kDefaultScaleMean);
  t.log_scale_concentration = std::log(kDefaultScaleConcentration);
  return t;
}

HyperWork::HyperWork(int R)
    : log_theta_sums(static_cast<size_t>(R)), proposal(static_cast<size_t>(R)) {}

// log p(c) + log c + sum_j log Dirichlet(theta_j; c mu) + sum_r log mu_r,
// without the terms that depend on neither mu nor c:
// shape log c - rate c + M lgamma(c)
//   + sum_r [c mu_r S_r - M lgamma(c mu_r) + log mu_r],
// S_r = sum_j log theta_jr.
double hyper_log_target(const ContributionModel &m, const std::vector<double> &mu,
                        double c, const std::vector<double> &log_theta_sums) {
  // Written as a negated test so that a NaN concentration is also outside the support. The same
  // form guards each shape below, before lgamma and log see a zero.
  if (!(c > 0 && c <= kLargestConcentration)) return -HUGE_VAL;
  const double M = m.M;
  double value = m.shape * std::log(c) - m.rate * c + M * std::lgamma(c);
  for (int r = 0; r < m.R; ++r) {
    const double shape = c * mu[r];
    if (!(shape >= kSmallestHyperShape)) return -HUGE_VAL;
    value += shape * log_theta_sums[r] - M * std::lgamma(shape) + std::log(mu[r]);
  }
  return value;
}

void update_hyperparameters(const ContributionModel &m, bool adapt,
                            MixtureState &s, HyperWork &work,
                            HyperAcceptance &acceptance) {
  RngScope rng;
  double mean_accepted = 0, concentration_accepted = 0;
  for (int k = 0; k < kHyperStepsPerSweep; ++k) {
    // With a single source the normalised mean can only be 1, so there is nothing to move;
    // skipping the step also draws no random numbers and counts no attempts.
    if (m.R >= 2) step_mean(m, s, work, mean_accepted);
    step_concentration(m, s, work, concentration_accepted);
  }
  if (m.R >= 2) {
    acceptance.mean_attempts += kHyperStepsPerSweep;
    acceptance.mean_accepted += mean_accepted;
  }
  acceptance.concentration_attempts += kHyperStepsPerSweep;
  acceptance.concentration_accepted += concentration_accepted;
  // Tuning waits until all steps are done, so one call uses the same scales throughout. Without
  // adapt both the scales and the window's counts stay as they are.
  if (adapt) tune(s.tuning, mean_accepted, concentration_accepted);
}

}  // namespace brelmora
