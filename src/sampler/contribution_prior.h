// The prior of the contributions of M pools from R sources: one value per
// kind, which names the kind and carries its parameters. The .Call entries
// take it as a named list, list(kind = "<kind>", <parameters>), read by
// read_contribution_prior through its table of kinds. Each kind's start,
// draw, steps, recorded columns and carried state sit in its own file
// (sampler/prior_<kind>.*); sampler/contribution_draw.h dispatches to them.
#ifndef BRELMORA_SAMPLER_CONTRIBUTION_PRIOR_H
#define BRELMORA_SAMPLER_CONTRIBUTION_PRIOR_H

#include <variant>
#include <vector>

#include <Rinternals.h>

namespace brelmora {

// Every pool's contributions ~ Dirichlet(alpha), alpha rounded to float as
// the one-pool sampler holds it.
struct IndependentPrior {
  std::vector<float> alpha;  // R
};

// theta_j ~ Dirichlet(c mu), mu ~ Dirichlet(1, ..., 1), c ~ Gamma(shape, rate).
struct HierarchicalPrior {
  double shape = 0.0;
  double rate = 0.0;
};

// theta_j ~ Dirichlet(c mu_j), mu_j = softmax(beta . x_j), beta_k ~ Normal(0,
// sd^2), c ~ Gamma(shape, rate), for R sources and M pools with K
// covariates x (R x M x K, sampler/prior_covariates.h).
struct CovariatePrior {
  int R = 0;
  int M = 0;
  int K = 0;
  std::vector<double> x;
  double shape = 0.0;
  double rate = 0.0;
  double sd = 0.0;
};

using ContributionPrior = std::variant<IndependentPrior, HierarchicalPrior, CovariatePrior>;

// The prior of R sources and M pools from list(kind = ..., ...). Every
// error is an argument error naming contrib_prior, the user's name of the
// prior.
ContributionPrior read_contribution_prior(SEXP prior, int R, int M);

inline bool is_hierarchical(const ContributionPrior &prior) {
  return std::holds_alternative<HierarchicalPrior>(prior);
}

}  // namespace brelmora

#endif
