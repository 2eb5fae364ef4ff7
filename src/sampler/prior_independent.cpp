/*
 * Reads a fixed Dirichlet prior from an R list and uses it to draw a pool's contributions. The
 * reader checks type, then length, then values, so the entries are read only as R doubles. A draw
 * adds the pool's totals to the prior and hands the resulting shapes to the Dirichlet routine. The
 * remaining functions build placeholder results with the names that the hierarchical prior's
 * results carry.
 */
#include "sampler/prior_independent.h"

#include "call_arguments.h"
#include "call_results.h"
#include "deviates/dirichlet.h"
#include "r_boundary.h"
#include "sampler/chain_results.h"

namespace brelmora {
namespace {

constexpr double kLargestContributionPrior = 1e30;
const char *const kStateNames[3] = {"mu", "concentration", "tuning"};
const char *const kAcceptanceNames[2] = {"mean", "concentration"};

}  // namespace

IndependentPrior read_independent_prior(const NamedList &list, int R) {
  const char *name = "contrib_prior";
  SEXP x = list.get("alpha");
  expect_type(x, REALSXP, name);
  expect_length(x, R, name);
  const double *alpha = real_data(x);
  IndependentPrior prior;
  prior.alpha.assign(static_cast<size_t>(R), 0.0f);
  double sum = 0.0;
  for (int r = 0; r < R; ++r) {
    // The negated test also refuses NaN, for which both comparisons are false.
    if (!(alpha[r] >= 0 && alpha[r] <= kLargestContributionPrior))
      raise_error(ErrorKind::kArgument, name, "'%s' must hold numbers from 0 to 1e30", name);
    prior.alpha[r] = static_cast<float>(alpha[r]);
    // Adds the rounded value: 1e-50 passes the range check but becomes 0 as a float, so it cannot
    // make the sum positive.
    sum += prior.alpha[r];
  }
  // The sampler holds the prior in single precision.
  if (!(sum > 0))
    raise_error(ErrorKind::kArgument, name,
                "'%s' must have an entry that is positive in single precision (above 1e-45)",
                name);
  return prior;
}

void draw_contributions(const IndependentPrior &prior, const IndependentState &, int,
                        int R, const float *totals, float *theta, double *shapes,
                        double *scratch, IndependentWork &) {
  for (int r = 0; r < R; ++r) {
    const double total = totals[r];
    // The addition is in double and rounds once, so a total of 16777216 with alpha 0.5 gives
    // 16777216.
    shapes[r] = static_cast<float>(total + prior.alpha[r]);
  }
  draw_dirichlet_shares(shapes, R, theta, scratch);
}

SEXP write_state(const IndependentPrior &, const IndependentState &, int) {
  SEXP elements = allocate_vector(VECSXP, 3, "hyper");
  Protected keep(elements);
  set_names(elements, kStateNames, 3);
  put(elements, 2, allocate_vector(REALSXP, 0, "hyper"));
  return elements;
}

SEXP acceptance_rates(const IndependentPrior &, const IndependentWork &) {
  SEXP rates = allocate_vector(REALSXP, 2, "hyper");
  Protected keep(rates);
  set_names(rates, kAcceptanceNames, 2);
  fill(rates, NA_REAL);
  return rates;
}

}  // namespace brelmora
