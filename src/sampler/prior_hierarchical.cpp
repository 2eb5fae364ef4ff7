#include "sampler/prior_hierarchical.h"

#include <algorithm>
#include <cmath>

#include <Rmath.h>

#include "call_arguments.h"
#include "call_results.h"
#include "deviates/dirichlet.h"
#include "deviates/log_gamma.h"
#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/chain_results.h"
#include "sampler/mixture_arguments.h"
#include "sampler/random_walk.h"

namespace brelmora {
namespace {

[[noreturn]] void refuse_prior(const char *what) {
  raise_error(ErrorKind::kArgument, "contrib_prior", "'contrib_prior' %s", what);
}

[[noreturn]] void refuse_state(const char *what) {
  raise_error(ErrorKind::kArgument, "state", "'state' %s", what);
}

double prior_parameter(const NamedList &prior, const char *element) {
  SEXP x = prior.get(element);
  if (TYPEOF(x) != REALSXP || XLENGTH(x) != 1)
    raise_error(ErrorKind::kArgument, "contrib_prior",
                "'contrib_prior$%s' must be a double scalar", element);
  return real_data(x)[0];
}

void propose_mean(const std::vector<double> &mu, double scale,
                  std::vector<double> &proposal) {
  const size_t R = mu.size();
  double largest = -HUGE_VAL;
  for (size_t r = 0; r < R; ++r) {
    proposal[r] = std::log(mu[r]) + scale * norm_rand();
    largest = std::max(largest, proposal[r]);
  }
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
  if (!(log_ratio > -HUGE_VAL) || !accept_step(log_ratio)) return;
  s.mu.swap(work.proposal);
  accepted += 1;
}

void step_concentration(const ContributionModel &m, MixtureState &s,
                        HyperWork &work, double &accepted) {
  const auto target = [&](double c) {
    return hyper_log_target(m, s.mu, c, work.log_theta_sums);
  };
  if (step_log_walk(s.concentration, std::exp(s.tuning.log_scale_concentration), target))
    accepted += 1;
}

}  // namespace

HyperWork::HyperWork(int R)
    : log_theta_sums(static_cast<size_t>(R)), proposal(static_cast<size_t>(R)) {}

// log p(c) + log c + sum_j log Dirichlet(theta_j; c mu) + sum_r log mu_r,
// without the terms that depend on neither mu nor c:
// shape log c - rate c + M lgamma(c)
//   + sum_r [c mu_r S_r - M lgamma(c mu_r) + log mu_r],
// S_r = sum_j log theta_jr.
double hyper_log_target(const ContributionModel &m, const std::vector<double> &mu,
                        double c, const std::vector<double> &log_theta_sums) {
  if (!(c > 0 && c <= kLargestConcentration)) return -HUGE_VAL;
  const HierarchicalPrior &prior = std::get<HierarchicalPrior>(m.prior);
  const double M = m.M;
  double value = prior.shape * std::log(c) - prior.rate * c + M * std::lgamma(c);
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
    if (m.R >= 2) step_mean(m, s, work, mean_accepted);
    step_concentration(m, s, work, concentration_accepted);
  }
  if (m.R >= 2) {
    acceptance.mean_attempts += kHyperStepsPerSweep;
    acceptance.mean_accepted += mean_accepted;
  }
  acceptance.concentration_attempts += kHyperStepsPerSweep;
  acceptance.concentration_accepted += concentration_accepted;
  if (adapt) tune(s.tuning, mean_accepted, concentration_accepted);
}

HierarchicalPrior read_hierarchical_prior(const NamedList &list, int R) {
  HierarchicalPrior prior;
  prior.shape = prior_parameter(list, "shape");
  prior.rate = prior_parameter(list, "rate");
  if (!(std::isfinite(prior.shape) && prior.shape > 0 && std::isfinite(prior.rate) &&
        prior.rate > 0))
    refuse_prior("must have a positive, finite shape and rate");
  const double start = prior.shape / prior.rate;
  if (!(start <= kLargestConcentration && start / R >= kSmallestHyperShape))
    refuse_prior("must have shape / rate (the starting concentration) at most 1e100 "
                 "and, divided by the number of sources, at least 1e-300");
  return prior;
}

void start_prior_state(const HierarchicalPrior &prior, int R, MixtureState &s) {
  s.mu.assign(static_cast<size_t>(R), 1.0 / R);
  s.concentration = prior.shape / prior.rate;
  s.tuning = default_tuning();
}

void begin_sweep(const HierarchicalPrior &, HyperWork &work) {
  std::fill(work.log_theta_sums.begin(), work.log_theta_sums.end(), 0.0);
}

void draw_contributions(const HierarchicalPrior &, int R, int, const float *totals,
                        float *theta, const MixtureState &s, double *shapes,
                        double *scratch, HyperWork &work) {
  for (int r = 0; r < R; ++r) shapes[r] = totals[r] + s.concentration * s.mu[r];
  double *log_theta = scratch;
  draw_log_dirichlet(shapes, R, log_theta);
  shares_from_logs(log_theta, R, theta);
  for (int r = 0; r < R; ++r) work.log_theta_sums[r] += log_theta[r];
}

void end_sweep(const HierarchicalPrior &, const ContributionModel &model, bool adapt,
               MixtureState &s, HyperWork &work, HyperAcceptance &acceptance) {
  update_hyperparameters(model, adapt, s, work, acceptance);
}

void record_draw(const HierarchicalPrior &, const MixtureState &s, int R, double *out,
                 long long rows) {
  out[0] = s.concentration;
  for (int r = 0; r < R; ++r) out[(r + 1) * rows] = s.mu[r];
}

void write_prior_state(const HierarchicalPrior &, const MixtureState &s, int R, SEXP last) {
  put(last, 2, double_vector(s.mu.data(), R, "hyper"));
  put(last, 3, double_vector(&s.concentration, 1, "hyper"));
  write_tuning(s.tuning, last, 4);
}

void read_prior_state(const HierarchicalPrior &, const NamedList &last, int R,
                      MixtureState &s) {
  const double *mu = state_field(last, "mu", R);
  const double concentration = state_field(last, "concentration", 1)[0];
  const Tuning tuning = read_tuning(last);
  if (!(concentration > 0 && concentration <= kLargestConcentration))
    refuse_state("must have a positive concentration of at most 1e100");
  s.concentration = concentration;
  s.mu.assign(mu, mu + R);
  double sum = 0.0;
  for (double m : s.mu) {
    if (!(std::isfinite(m) && concentration * m >= kSmallestHyperShape))
      refuse_state("must have a mean whose entries times the concentration are at least 1e-300");
    sum += m;
  }
  if (!(std::fabs(sum - 1.0) <= 1e-6)) refuse_state("must have a mean that sums to 1");
  s.tuning = tuning;
}

}  // namespace brelmora
