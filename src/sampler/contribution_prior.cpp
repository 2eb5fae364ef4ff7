/*
 * Turns the R list describing the contributions' prior into the variant the chain works with. The
 * list's kind string is looked up in a table of names and reader functions, and the reader found
 * builds the prior from the same list. The error for an unknown kind lists its names from that
 * table too, so a new entry shows up in both.
 */
#include "sampler/contribution_prior.h"

#include <string>

#include "call_arguments.h"
#include "named_list.h"
#include "r_boundary.h"
#include "sampler/prior_covariates.h"
#include "sampler/prior_hierarchical.h"
#include "sampler/prior_independent.h"

namespace brelmora {
namespace {

struct PriorKind {
  const char *name;
  // A plain function pointer suffices because the table's lambdas capture nothing; all share this
  // signature, though only the covariates reader uses M.
  ContributionPrior (*read)(const NamedList &prior, int R, int M);
};

// The kinds the entries accept; a new kind adds its reader here.
const PriorKind kPriorKinds[] = {
    {"independent", [](const NamedList &p, int R, int) -> ContributionPrior {
       return read_independent_prior(p, R);
     }},
    {"hierarchical", [](const NamedList &p, int R, int) -> ContributionPrior {
       return read_hierarchical_prior(p, R);
     }},
    {"covariates", [](const NamedList &p, int R, int M) -> ContributionPrior {
       return read_covariate_prior(p, R, M);
     }},
};

std::string kind_names() {
  std::string names;
  for (const PriorKind &kind : kPriorKinds) {
    if (!names.empty()) names += ", ";
    names += kind.name;
  }
  return names;
}

}  // namespace

ContributionPrior read_contribution_prior(SEXP x, int R, int M) {
  const char *argument = "contrib_prior";
  const NamedList prior(x, argument, argument);
  SEXP kind = prior.get("kind");
  if (TYPEOF(kind) != STRSXP || XLENGTH(kind) != 1)
    raise_error(ErrorKind::kArgument, argument, "'contrib_prior$kind' must be a string");
  const std::string name = string_scalar(kind, argument);
  for (const PriorKind &k : kPriorKinds)
    if (name == k.name) return k.read(prior, R, M);
  // No return follows the loop, so this call must not come back.
  raise_error(ErrorKind::kArgument, argument,
              "'contrib_prior$kind' must be one of %s, not '%s'", kind_names().c_str(),
              name.c_str());
}

}  // namespace brelmora
