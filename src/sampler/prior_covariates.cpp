/*
 * Samples a Dirichlet prior on the pools' contributions whose means come from covariates through a
 * softmax. draw_contributions draws one pool and leaves its logs in that pool's row of
 * pool_log_theta; end_sweep then reads all M rows, so every pool must be drawn before it runs.
 * Effects and concentration are stepped in turn against covariate_log_target, which returns -Inf
 * outside the support so that such proposals are turned down. read_state applies the same bounds,
 * so a continued chain starts inside that support.
 */
#include "sampler/prior_covariates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <Rmath.h>

#include "call_arguments.h"
#include "call_results.h"
#include "deviates/dirichlet.h"
#include "deviates/log_gamma.h"
#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/chain_last.h"
#include "sampler/chain_results.h"

namespace brelmora {
namespace {

// Names go by position: write_state puts the effects at 0, the concentration at 1 and the tuning
// at 2, so the order here must match.
const char *const kStateNames[3] = {"beta", "concentration", "tuning"};
const char *const kAcceptanceNames[2] = {"beta", "concentration"};

[[noreturn]] void refuse_prior(const char *what) {
  raise_error(ErrorKind::kArgument, "contrib_prior", "'contrib_prior' %s", what);
}

[[noreturn]] void refuse_state(const char *what) {
  raise_error(ErrorKind::kArgument, "state", "'state' %s", what);
}

// Type and length are tested before the value is read, so element 0 exists. NaN, infinities, zero
// and negatives are refused, which keeps the later division by rate away from zero.
double positive_parameter(const NamedList &prior, const char *element) {
  SEXP x = prior.get(element);
  if (TYPEOF(x) != REALSXP || XLENGTH(x) != 1)
    raise_error(ErrorKind::kArgument, "contrib_prior",
                "'contrib_prior$%s' must be a double scalar", element);
  const double value = real_data(x)[0];
  if (!(std::isfinite(value) && value > 0))
    raise_error(ErrorKind::kArgument, "contrib_prior",
                "'contrib_prior$%s' must be positive and finite", element);
  return value;
}

// Whether every shape c mu_jr of these effects is in the support.
bool shapes_in_support(const CovariatePrior &p, int R, const double *effects, double c) {
  std::vector<double> mu(static_cast<std::size_t>(R));
  for (int j = 0; j < p.M; ++j) {
    pool_mean(p, R, j, effects, mu.data());
    // The negated comparison also catches NaN, which finite but huge effects can cause when their
    // linear predictors overflow.
    for (int r = 0; r < R; ++r)
      if (!(c * mu[r] >= kSmallestHyperShape)) return false;
  }
  return true;
}

// One joint step of all K effects. The Gaussian proposal is symmetric in the effects, so the log
// ratio is the plain difference of the two targets, with no correction term.
void step_effects(const CovariatePrior &p, int R, CovariateState &s, CovariateWork &work,
                  double &accepted) {
  std::vector<double> &proposal = work.effects_proposal;
  const double scale = std::exp(s.tuning.log_scale_mean);
  for (int k = 0; k < p.K; ++k) proposal[k] = s.effects[k] + scale * norm_rand();
  const double log_ratio =
      covariate_log_target(p, R, proposal, s.concentration, work.pool_log_theta, work.mu) -
      covariate_log_target(p, R, s.effects, s.concentration, work.pool_log_theta, work.mu);
  // A proposal outside the support makes the ratio -Inf, and a NaN ratio fails the comparison too;
  // both keep the current effects without calling accept_step.
  if (!(log_ratio > -HUGE_VAL) || !accept_step(log_ratio)) return;
  // The swap avoids a copy; the old effects left in the scratch vector are overwritten by the next
  // proposal.
  s.effects.swap(proposal);
  accepted += 1;
}

// Steps c with the effects held fixed. Each evaluation overwrites work.mu, so nothing may be kept
// there between calls.
void step_concentration(const CovariatePrior &p, int R, CovariateState &s,
                        CovariateWork &work, double &accepted) {
  const auto target = [&](double c) {
    return covariate_log_target(p, R, s.effects, c, work.pool_log_theta, work.mu);
  };
  if (step_log_walk(s.concentration, std::exp(s.tuning.log_scale_concentration), target))
    accepted += 1;
}

}  // namespace

// R is widened before the multiplication so that R * M is not computed in int.
CovariateWork::CovariateWork(int R, int M, int K)
    : pool_log_theta(static_cast<std::size_t>(R) * M),
      effects_proposal(static_cast<std::size_t>(K)),
      mu(static_cast<std::size_t>(R)) {}

// After the subtraction the largest entry contributes exp(0) = 1, so for finite input the sum is
// at least 1 and the division is well defined. Inputs 1000 and 1000 give 1 and 1, then 0.5 and
// 0.5. Working in place is possible because the maximum is found before the first write and each
// entry is read before it is replaced.
void softmax_shares(const double *linear, int R, double *mu) {
  double largest = -HUGE_VAL;
  for (int r = 0; r < R; ++r) largest = std::max(largest, linear[r]);
  double sum = 0.0;
  for (int r = 0; r < R; ++r) {
    mu[r] = std::exp(linear[r] - largest);
    sum += mu[r];
  }
  for (int r = 0; r < R; ++r) mu[r] /= sum;
}

void pool_mean(const CovariatePrior &p, int R, int j, const double *effects, double *mu) {
  const std::size_t pool = static_cast<std::size_t>(R) * j;
  const std::size_t layer = static_cast<std::size_t>(R) * p.M;
  for (int r = 0; r < R; ++r) {
    double linear = 0.0;
    // With R = 3 and M = 2, source 2 of pool 1 has its covariate 1 at 3 + 2 + 6 * 1 = 11. With K =
    // 0 the predictor stays 0 and the softmax gives equal shares.
    for (int k = 0; k < p.K; ++k) linear += effects[k] * p.x[pool + r + layer * k];
    mu[r] = linear;
  }
  softmax_shares(mu, R, mu);
}

double covariate_log_target(const CovariatePrior &p, int R, const std::vector<double> &effects,
                            double c, const std::vector<double> &pool_log_theta,
                            std::vector<double> &mu) {
  if (!(c > 0 && c <= kLargestConcentration)) return -HUGE_VAL;
  double squares = 0.0;
  for (int k = 0; k < p.K; ++k) squares += effects[k] * effects[k];
  // A Gamma density has (shape - 1) log c; the change of variable to log c adds one more log c,
  // hence the full shape here.
  double value = p.shape * std::log(c) - p.rate * c - squares / (2 * p.sd * p.sd) +
                 p.M * std::lgamma(c);
  for (int j = 0; j < p.M; ++j) {
    pool_mean(p, R, j, effects.data(), mu.data());
    const double *log_theta = pool_log_theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    for (int r = 0; r < R; ++r) {
      const double shape = c * mu[r];
      // Checked before lgamma, which is infinite at 0: a share that underflowed to 0 ends here, as
      // does a NaN.
      if (!(shape >= kSmallestHyperShape)) return -HUGE_VAL;
      value += shape * log_theta[r] - std::lgamma(shape);
    }
  }
  return value;
}

CovariatePrior read_covariate_prior(const NamedList &list, int R, int M) {
  const char *name = "contrib_prior";
  CovariatePrior prior;
  prior.M = M;
  SEXP names = list.get("names");
  expect_type(names, STRSXP, name);
  prior.K = int_length(names, name);
  SEXP x = list.get("x");
  expect_type(x, REALSXP, name);
  // The product is formed in long long because R * M * K may not fit in an int. With no names, x
  // must be a double vector of length 0.
  expect_length(x, static_cast<long long>(R) * M * prior.K, name);
  const double *values = real_data(x);
  prior.x.assign(values, values + XLENGTH(x));
  for (double v : prior.x)
    if (!std::isfinite(v)) refuse_prior("must have finite covariates");
  prior.shape = positive_parameter(list, "shape");
  prior.rate = positive_parameter(list, "rate");
  prior.sd = positive_parameter(list, "sd");
  // start_state sets all effects to 0, so every mean is 1/R and start / R is each starting shape.
  // Shape 2, rate 1 and R = 4 give shapes of 0.5.
  const double start = prior.shape / prior.rate;
  if (!(start <= kLargestConcentration && start / R >= kSmallestHyperShape))
    refuse_prior("must have shape / rate (the starting concentration) at most 1e100 "
                 "and, divided by the number of sources, at least 1e-300");
  return prior;
}

CovariateState start_state(const CovariatePrior &prior, int) {
  CovariateState s;
  s.effects.assign(static_cast<std::size_t>(prior.K), 0.0);
  s.concentration = prior.shape / prior.rate;
  s.tuning = default_tuning();
  return s;
}

CovariateWork start_work(const CovariatePrior &prior, int R) {
  return CovariateWork(R, prior.M, prior.K);
}

void prior_shapes(const CovariatePrior &prior, const CovariateState &s, int j, int R,
                  double *shapes) {
  pool_mean(prior, R, j, s.effects.data(), shapes);
  for (int r = 0; r < R; ++r) shapes[r] *= s.concentration;
}

// Adds the pool's totals to the prior shapes, then draws on the log scale. The logs are stored as
// drawn, since a tiny share can round to 0 in the float theta and its log would then be -Inf in
// the target.
void draw_contributions(const CovariatePrior &prior, const CovariateState &s, int j, int R,
                        const float *totals, float *theta, double *shapes, double *,
                        CovariateWork &work) {
  prior_shapes(prior, s, j, R, shapes);
  for (int r = 0; r < R; ++r) shapes[r] += totals[r];
  double *log_theta = work.pool_log_theta.data() + static_cast<std::ptrdiff_t>(j) * R;
  draw_log_dirichlet(shapes, R, log_theta);
  shares_from_logs(log_theta, R, theta);
}

// Needs the logs of all pools from the current sweep. The steps alternate, so each concentration
// step sees the effects just accepted or kept.
void end_sweep(const CovariatePrior &prior, int, int R, bool adapt, CovariateState &s,
               CovariateWork &work) {
  RngScope rng;
  // Counted apart from the totals in work because tune is given this sweep's acceptances alone.
  double effects_accepted = 0, concentration_accepted = 0;
  for (int k = 0; k < kHyperStepsPerSweep; ++k) {
    if (prior.K > 0) step_effects(prior, R, s, work, effects_accepted);
    step_concentration(prior, R, s, work, concentration_accepted);
  }
  if (prior.K > 0) {
    work.effects_attempts += kHyperStepsPerSweep;
    work.effects_accepted += effects_accepted;
  }
  work.concentration_attempts += kHyperStepsPerSweep;
  work.concentration_accepted += concentration_accepted;
  if (adapt) tune(s.tuning, effects_accepted, concentration_accepted);
}

void record_draw(const CovariatePrior &prior, const CovariateState &s, int, double *out,
                 long long rows) {
  // Columns lie rows apart and out points at this draw's row in the first. With rows = 1000 and K
  // = 2 the writes go to offsets 0, 1000 and 2000.
  for (int k = 0; k < prior.K; ++k) out[k * rows] = s.effects[k];
  out[prior.K * rows] = s.concentration;
}

SEXP write_state(const CovariatePrior &prior, const CovariateState &s, int) {
  SEXP elements = allocate_vector(VECSXP, 3, "hyper");
  // The list must be protected before double_vector allocates, as an R allocation may collect
  // unprotected objects.
  Protected keep(elements);
  set_names(elements, kStateNames, 3);
  put(elements, 0, double_vector(s.effects.data(), prior.K, "hyper"));
  put(elements, 1, double_vector(&s.concentration, 1, "hyper"));
  write_tuning(s.tuning, elements, 2);
  return elements;
}

CovariateState read_state(const CovariatePrior &prior, const NamedList &last, int R) {
  const double *effects = state_field(last, "beta", prior.K);
  const double concentration = state_field(last, "concentration", 1)[0];
  CovariateState s;
  s.tuning = read_tuning(last);
  for (int k = 0; k < prior.K; ++k)
    if (!std::isfinite(effects[k])) refuse_state("must have finite covariate effects");
  if (!(concentration > 0 && concentration <= kLargestConcentration))
    refuse_state("must have a positive concentration of at most 1e100");
  // Runs after the finiteness and range checks, and before anything is copied into the state.
  if (!shapes_in_support(prior, R, effects, concentration))
    refuse_state("must have covariate effects and a concentration whose Dirichlet "
                 "shapes are at least 1e-300");
  s.effects.assign(effects, effects + prior.K);
  s.concentration = concentration;
  return s;
}

SEXP acceptance_rates(const CovariatePrior &, const CovariateWork &work) {
  SEXP acceptance = allocate_vector(REALSXP, 2, "hyper");
  Protected keep(acceptance);
  set_names(acceptance, kAcceptanceNames, 2);
  // Rates start as NA so that a step never tried is told apart from one never accepted; with K = 0
  // the beta entry stays NA.
  fill(acceptance, NA_REAL);
  double *rates = REAL(acceptance);
  if (work.effects_attempts > 0) rates[0] = work.effects_accepted / work.effects_attempts;
  if (work.concentration_attempts > 0)
    rates[1] = work.concentration_accepted / work.concentration_attempts;
  return acceptance;
}

}  // namespace brelmora
