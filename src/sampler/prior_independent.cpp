#include "sampler/prior_independent.h"

#include "call_arguments.h"
#include "call_results.h"
#include "deviates/dirichlet.h"
#include "r_boundary.h"
#include "sampler/chain_results.h"

namespace brelmora {
namespace {

constexpr double kLargestContributionPrior = 1e30;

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
    if (!(alpha[r] >= 0 && alpha[r] <= kLargestContributionPrior))
      raise_error(ErrorKind::kArgument, name, "'%s' must hold numbers from 0 to 1e30", name);
    prior.alpha[r] = static_cast<float>(alpha[r]);
    sum += prior.alpha[r];
  }
  // The sampler holds the prior in single precision.
  if (!(sum > 0))
    raise_error(ErrorKind::kArgument, name,
                "'%s' must have an entry that is positive in single precision (above 1e-45)",
                name);
  return prior;
}

void draw_contributions(const IndependentPrior &prior, int R, int, const float *totals,
                        float *theta, const MixtureState &, double *shapes,
                        double *scratch, HyperWork &) {
  for (int r = 0; r < R; ++r) {
    const double total = totals[r];
    shapes[r] = static_cast<float>(total + prior.alpha[r]);
  }
  draw_dirichlet_shares(shapes, R, theta, scratch);
}

void write_prior_state(const IndependentPrior &, const MixtureState &, int, SEXP last) {
  put(last, 4, allocate_vector(REALSXP, 0, "hyper"));
}

}  // namespace brelmora
