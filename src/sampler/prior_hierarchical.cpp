/*
 * Samples a Dirichlet prior on the pools' contributions whose mean mu and concentration c are
 * themselves unknown. A sweep calls begin_sweep to zero the per-source sums of log contributions,
 * draw_contributions once for each pool to add to them, and end_sweep to step mu and c given the
 * sums. That order matters: without the reset, earlier sweeps would count again, and a pool drawn
 * late would be left out. The sums are all the target needs from the contributions, so no logs are
 * kept per pool.
 */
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
#include "sampler/chain_last.h"
#include "sampler/random_walk.h"

namespace brelmora {
namespace {

// write_state fills its list in this order: mean, concentration, tuning.
const char *const kStateNames[3] = {"mu", "concentration", "tuning"};
const char *const kAcceptanceNames[2] = {"mean", "concentration"};

[[noreturn]] void refuse_prior(const char *what) {
  raise_error(ErrorKind::kArgument, "contrib_prior", "'contrib_prior' %s", what);
}

[[noreturn]] void refuse_state(const char *what) {
  raise_error(ErrorKind::kArgument, "state", "'state' %s", what);
}

// Checks type and length only; read_hierarchical_prior tests the sign and finiteness.
double prior_parameter(const NamedList &prior, const char *element) {
  SEXP x = prior.get(element);
  if (TYPEOF(x) != REALSXP || XLENGTH(x) != 1)
    raise_error(ErrorKind::kArgument, "contrib_prior",
                "'contrib_prior$%s' must be a double scalar", element);
  return real_data(x)[0];
}

// Adds Gaussian noise to each log mu_r and rescales to sum 1. From mu = (0.5, 0.5), noise of log 2
// on the first entry and 0 on the second gives weights 1 and 0.5, so the proposal is (2/3, 1/3).
// Entries of mu must be positive, which the lower bound on c mu_r ensures.
void propose_mean(const std::vector<double> &mu, double scale,
                  std::vector<double> &proposal) {
  const size_t R = mu.size();
  double largest = -HUGE_VAL;
  for (size_t r = 0; r < R; ++r) {
    proposal[r] = std::log(mu[r]) + scale * norm_rand();
    largest = std::max(largest, proposal[r]);
  }
  double sum = 0.0;
  // Subtracting the largest log makes one term exactly 1, so the sum neither overflows nor
  // vanishes before its log is taken.
  for (size_t r = 0; r < R; ++r) sum += std::exp(proposal[r] - largest);
  const double log_total = largest + std::log(sum);
  for (size_t r = 0; r < R; ++r) proposal[r] = std::exp(proposal[r] - log_total);
}

// The proposal is not symmetric in mu itself because of the rescaling. The sum of log mu_r in
// hyper_log_target accounts for this, so the difference of targets is the whole acceptance ratio.
void step_mean(const HierarchicalPrior &prior, int M, HierarchicalState &s,
               HierarchicalWork &work, double &accepted) {
  propose_mean(s.mu, std::exp(s.tuning.log_scale_mean), work.proposal);
  double log_ratio =
      hyper_log_target(prior, M, work.proposal, s.concentration, work.log_theta_sums) -
      hyper_log_target(prior, M, s.mu, s.concentration, work.log_theta_sums);
  // Rejects a -Inf or NaN ratio before accept_step is reached, leaving mu as it was.
  if (!(log_ratio > -HUGE_VAL) || !accept_step(log_ratio)) return;
  s.mu.swap(work.proposal);
  accepted += 1;
}

void step_concentration(const HierarchicalPrior &prior, int M, HierarchicalState &s,
                        HierarchicalWork &work, double &accepted) {
  const auto target = [&](double c) {
    return hyper_log_target(prior, M, s.mu, c, work.log_theta_sums);
  };
  // The shape log c term of the target already holds the change of variable for a walk on log c,
  // so no correction is added here.
  if (step_log_walk(s.concentration, std::exp(s.tuning.log_scale_concentration), target))
    accepted += 1;
}

}  // namespace

HierarchicalWork::HierarchicalWork(int R)
    : log_theta_sums(static_cast<size_t>(R)), proposal(static_cast<size_t>(R)) {}

// log p(c) + log c + sum_j log Dirichlet(theta_j; c mu) + sum_r log mu_r,
// without the terms that depend on neither mu nor c:
// shape log c - rate c + M lgamma(c)
//   + sum_r [c mu_r S_r - M lgamma(c mu_r) + log mu_r],
// S_r = sum_j log theta_jr.
double hyper_log_target(const HierarchicalPrior &prior, int pools,
                        const std::vector<double> &mu, double c,
                        const std::vector<double> &log_theta_sums) {
  // Written so that a NaN concentration also falls outside the support.
  if (!(c > 0 && c <= kLargestConcentration)) return -HUGE_VAL;
  const double M = pools;
  double value = prior.shape * std::log(c) - prior.rate * c + M * std::lgamma(c);
  for (size_t r = 0; r < mu.size(); ++r) {
    const double shape = c * mu[r];
    // Stops an entry that underflowed to 0 before lgamma and log would turn it into infinities.
    if (!(shape >= kSmallestHyperShape)) return -HUGE_VAL;
    value += shape * log_theta_sums[r] - M * std::lgamma(shape) + std::log(mu[r]);
  }
  return value;
}

// With a single source mu can only be 1, so just the concentration is stepped and the mean's
// attempts stay at 0. The local counts cover this sweep for tune, while those in work add up over
// the call.
void end_sweep(const HierarchicalPrior &prior, int M, int R, bool adapt,
               HierarchicalState &s, HierarchicalWork &work) {
  RngScope rng;
  double mean_accepted = 0, concentration_accepted = 0;
  for (int k = 0; k < kHyperStepsPerSweep; ++k) {
    if (R >= 2) step_mean(prior, M, s, work, mean_accepted);
    step_concentration(prior, M, s, work, concentration_accepted);
  }
  if (R >= 2) {
    work.mean_attempts += kHyperStepsPerSweep;
    work.mean_accepted += mean_accepted;
  }
  work.concentration_attempts += kHyperStepsPerSweep;
  work.concentration_accepted += concentration_accepted;
  if (adapt) tune(s.tuning, mean_accepted, concentration_accepted);
}

HierarchicalPrior read_hierarchical_prior(const NamedList &list, int R) {
  HierarchicalPrior prior;
  prior.shape = prior_parameter(list, "shape");
  prior.rate = prior_parameter(list, "rate");
  if (!(std::isfinite(prior.shape) && prior.shape > 0 && std::isfinite(prior.rate) &&
        prior.rate > 0))
    refuse_prior("must have a positive, finite shape and rate");
  // The chain starts at mu_r = 1/R, so start / R is every starting shape; the test keeps that
  // first state in the support.
  const double start = prior.shape / prior.rate;
  if (!(start <= kLargestConcentration && start / R >= kSmallestHyperShape))
    refuse_prior("must have shape / rate (the starting concentration) at most 1e100 "
                 "and, divided by the number of sources, at least 1e-300");
  return prior;
}

HierarchicalState start_state(const HierarchicalPrior &prior, int R) {
  HierarchicalState s;
  s.mu.assign(static_cast<size_t>(R), 1.0 / R);
  s.concentration = prior.shape / prior.rate;
  s.tuning = default_tuning();
  return s;
}

HierarchicalWork start_work(const HierarchicalPrior &, int R) { return HierarchicalWork(R); }

// Must run before the first pool of each sweep, since draw_contributions only adds to the sums.
void begin_sweep(const HierarchicalPrior &, HierarchicalWork &work) {
  std::fill(work.log_theta_sums.begin(), work.log_theta_sums.end(), 0.0);
}

// The pool index is unused because all pools share one mean. scratch must hold R doubles and
// carries this pool's logs only until they are added to the sums.
void draw_contributions(const HierarchicalPrior &, const HierarchicalState &s, int,
                        int R, const float *totals, float *theta, double *shapes,
                        double *scratch, HierarchicalWork &work) {
  for (int r = 0; r < R; ++r) shapes[r] = totals[r] + s.concentration * s.mu[r];
  double *log_theta = scratch;
  draw_log_dirichlet(shapes, R, log_theta);
  shares_from_logs(log_theta, R, theta);
  // Added from the double logs, not from theta, where a tiny share can round to 0 and make the sum
  // -Inf.
  for (int r = 0; r < R; ++r) work.log_theta_sums[r] += log_theta[r];
}

void record_draw(const HierarchicalPrior &, const HierarchicalState &s, int R,
                 double *out, long long rows) {
  out[0] = s.concentration;
  // Offset by one column for the concentration: with rows = 500 and R = 2 the mean goes to offsets
  // 500 and 1000.
  for (int r = 0; r < R; ++r) out[(r + 1) * rows] = s.mu[r];
}

SEXP write_state(const HierarchicalPrior &, const HierarchicalState &s, int R) {
  SEXP elements = allocate_vector(VECSXP, 3, "hyper");
  // Protected while the vectors put into it are allocated, since each allocation may trigger R's
  // collector.
  Protected keep(elements);
  set_names(elements, kStateNames, 3);
  put(elements, 0, double_vector(s.mu.data(), R, "hyper"));
  put(elements, 1, double_vector(&s.concentration, 1, "hyper"));
  write_tuning(s.tuning, elements, 2);
  return elements;
}

HierarchicalState read_state(const HierarchicalPrior &, const NamedList &last, int R) {
  HierarchicalState s;
  const double *mu = state_field(last, "mu", R);
  const double concentration = state_field(last, "concentration", 1)[0];
  const Tuning tuning = read_tuning(last);
  if (!(concentration > 0 && concentration <= kLargestConcentration))
    refuse_state("must have a positive concentration of at most 1e100");
  s.concentration = concentration;
  s.mu.assign(mu, mu + R);
  double sum = 0.0;
  for (double m : s.mu) {
    // The concentration is already known to be positive here, so this bound also refuses zero and
    // negative entries.
    if (!(std::isfinite(m) && concentration * m >= kSmallestHyperShape))
      refuse_state("must have a mean whose entries times the concentration are at least 1e-300");
    sum += m;
  }
  // Allows for rounding: three entries of 0.3333333 pass, three of 0.33 do not. An accepted mean
  // is used as given, without rescaling.
  if (!(std::fabs(sum - 1.0) <= 1e-6)) refuse_state("must have a mean that sums to 1");
  s.tuning = tuning;
  return s;
}

// The mean's rate stays NA when R is 1, as end_sweep then records no attempts for it.
SEXP acceptance_rates(const HierarchicalPrior &, const HierarchicalWork &work) {
  SEXP acceptance = allocate_vector(REALSXP, 2, "hyper");
  Protected keep(acceptance);
  set_names(acceptance, kAcceptanceNames, 2);
  fill(acceptance, NA_REAL);
  double *rates = REAL(acceptance);
  if (work.mean_attempts > 0) rates[0] = work.mean_accepted / work.mean_attempts;
  if (work.concentration_attempts > 0)
    rates[1] = work.concentration_accepted / work.concentration_attempts;
  return acceptance;
}

}  // namespace brelmora
