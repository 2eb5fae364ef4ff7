// The covariate prior of the pools' contributions: its reading, its start,
// its draw of every pool's contributions, the Metropolis-Hastings steps of
// its effects and concentration and their tuning, its recorded columns and
// the state it carries from call to call.
//
// For pool j and source r, with K covariates x_jr (source covariates
// repeated for every pool) and effects beta:
//   mu_j = softmax over r of (beta . x_jr),  beta_k ~ Normal(0, sd^2),
//   c ~ Gamma(shape, rate),  theta_j | c, mu_j ~ Dirichlet(c mu_j).
// With K = 0 every mu_jr is 1/R. The entries take
// list(kind = "covariates", x, names, shape, rate, sd): x the doubles of an
// R x M x K array (x_jrk at r + R * (j + M * k)), names the K covariates.
//
// Given the contributions of the M pools, whose logs the sweep keeps in
// double as it draws them, the effects move by a blocked Gaussian random
// walk (beta' = beta + s_beta e, e standard normal in K dimensions) and the
// concentration by the random walk on log c of sampler/random_walk.h, five
// pairs of steps per sweep, on the exact conditional density of (beta, c).
// The chain stays where every shape c mu_jr is at least 1e-300 and c at
// most 1e100, as under the hierarchical prior. The scales start at
// s_beta = 0.3 and s_c = 1 and are tuned in the burn-in alone
// (sampler/random_walk.h).
#ifndef BRELMORA_SAMPLER_PRIOR_COVARIATES_H
#define BRELMORA_SAMPLER_PRIOR_COVARIATES_H

#include <vector>

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/random_walk.h"

namespace brelmora {

// What the chain carries from sweep to sweep and from call to call.
struct CovariateState {
  std::vector<double> effects;  // K: beta
  double concentration = 0.0;
  Tuning tuning;
};

// Scratch of the steps, sized once for the run, and the proposals and
// decisions of the steps in one call.
struct CovariateWork {
  CovariateWork(int R, int M, int K);
  std::vector<double> pool_log_theta;    // M rows of R: log theta_jr
  std::vector<double> effects_proposal;  // K
  std::vector<double> mu;                // R
  double effects_attempts = 0;
  double effects_accepted = 0;
  double concentration_attempts = 0;
  double concentration_accepted = 0;
};

struct CovariatePrior {
  using State = CovariateState;
  using Work = CovariateWork;
  int M = 0;
  int K = 0;
  std::vector<double> x;  // R x M x K
  double shape = 0.0;
  double rate = 0.0;
  double sd = 0.0;
};

// mu = softmax(linear) over R entries, the largest subtracted first so
// that no exponential overflows. mu may be linear.
void softmax_shares(const double *linear, int R, double *mu);

// Pool j's mean mu_j (R) given the effects (K).
void pool_mean(const CovariatePrior &prior, int R, int j, const double *effects,
               double *mu);

// The unnormalised log density of (beta, c) given the pools' log
// contributions (M rows of R), in the coordinates the steps walk in (beta
// and log c), or -Inf outside the support:
//   shape log c - rate c - |beta|^2 / (2 sd^2)
//   + sum_j [lgamma(c) + sum_r (c mu_jr log theta_jr - lgamma(c mu_jr))].
// mu holds R doubles of scratch.
double covariate_log_target(const CovariatePrior &prior, int R,
                            const std::vector<double> &effects, double concentration,
                            const std::vector<double> &pool_log_theta,
                            std::vector<double> &mu);

// list(kind = "covariates", x, names, shape, rate, sd) of R sources and M
// pools: finite covariates of the right length, one name per covariate,
// a positive, finite shape, rate and sd, and a starting concentration
// shape / rate in the chain's support.
CovariatePrior read_covariate_prior(const NamedList &prior, int R, int M);

// A fresh start: beta = 0 (so every mu_j is 1/R), c = shape / rate and the
// default proposal scales.
CovariateState start_state(const CovariatePrior &prior, int R);

CovariateWork start_work(const CovariatePrior &prior, int R);

// The Dirichlet shapes of pool j's contributions: c mu_j.
void prior_shapes(const CovariatePrior &prior, const CovariateState &state, int j, int R,
                  double *shapes);

inline void begin_sweep(const CovariatePrior &, CovariateWork &) {}

// Draws pool j's contributions theta (R) from Dirichlet(totals + c mu_j) on
// the log scale, and keeps their logs in work.
void draw_contributions(const CovariatePrior &prior, const CovariateState &state, int j,
                        int R, const float *totals, float *theta, double *shapes,
                        double *scratch, CovariateWork &work);

// Five steps for the effects and the concentration in turn, given the M
// pools' current contributions; tunes the scales when adapt is on.
void end_sweep(const CovariatePrior &prior, int M, int R, bool adapt,
               CovariateState &state, CovariateWork &work);

// The recorded columns: the K effects, then the concentration.
inline long long recorded_columns(const CovariatePrior &prior, int) {
  return static_cast<long long>(prior.K) + 1;
}

void record_draw(const CovariatePrior &prior, const CovariateState &state, int R,
                 double *out, long long rows);

// The kind's elements of `last`: list(beta, concentration, tuning).
SEXP write_state(const CovariatePrior &prior, const CovariateState &state, int R);

// Reads beta, concentration and tuning of `last`, checked.
CovariateState read_state(const CovariatePrior &prior, const NamedList &last, int R);

// c(beta, concentration): the acceptance rates of this call's steps of the
// effects and of the concentration, NA without attempts.
SEXP acceptance_rates(const CovariatePrior &prior, const CovariateWork &work);

}  // namespace brelmora

#endif
