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

using ContributionPrior = std::variant<IndependentPrior, HierarchicalPrior>;

// The prior of R sources from list(kind = ..., ...). Every error is an
// argument error naming contrib_prior, the user's name of the prior.
ContributionPrior read_contribution_prior(SEXP prior, int R);

inline bool is_hierarchical(const ContributionPrior &prior) {
  return std::holds_alternative<HierarchicalPrior>(prior);
}

}  // namespace brelmora

#endif
