// The prior of the contributions of M pools from R sources: one value per
// kind, which names the kind and carries its parameters, beside the
// kind's state in the chain and its scratch in a run. The .Call entries
// take the prior as a named list, list(kind = "<kind>", <parameters>),
// read by read_contribution_prior through its table of kinds.
//
// Each kind lives in sampler/prior_<kind>.{h,cpp}: a struct <Kind>Prior
// with `using State = <Kind>State; using Work = <Kind>Work;`, and this set
// of overloaded functions, which sampler/contribution_draw.h reaches
// through std::visit (R sources, M pools, j a pool counted from 0):
//   State start_state(const Prior &, int R);  // a fresh start
//   Work start_work(const Prior &, int R);    // the scratch of one run
//   void prior_shapes(const Prior &, const State &, int j, int R,
//                     double *shapes);        // Dirichlet shapes of pool j
//   void begin_sweep(const Prior &, Work &);
//   void draw_contributions(const Prior &, const State &, int j, int R,
//                           const float *totals, float *theta,
//                           double *shapes, double *scratch, Work &);
//       // pool j's R contributions given its R totals by source; shapes
//       // and scratch hold R doubles each
//   void end_sweep(const Prior &, int M, int R, bool adapt, State &, Work &);
//       // the kind's own steps after every pool's draw; adapt tunes them
//   long long recorded_columns(const Prior &, int R);  // 0: none
//   void record_draw(const Prior &, const State &, int R, double *out,
//                    long long rows);    // one row of a column-major matrix
//   SEXP write_state(const Prior &, const State &, int R);
//   State read_state(const Prior &, const NamedList &last, int R);
//       // the kind's elements of `last` after theta and q, a named list
//       // (unprotected), and their reading back, checked (argument errors
//       // naming state)
//   SEXP acceptance_rates(const Prior &, const Work &);
//       // the acceptance rates of this call's steps, a named double
//       // vector (unprotected)
// A new kind adds its file, its alternative to the three variants below
// (in the same order in each) and its reader to kPriorKinds.
#ifndef BRELMORA_SAMPLER_CONTRIBUTION_PRIOR_H
#define BRELMORA_SAMPLER_CONTRIBUTION_PRIOR_H

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include <Rinternals.h>

#include "sampler/prior_covariates.h"
#include "sampler/prior_hierarchical.h"
#include "sampler/prior_independent.h"

namespace brelmora {

using ContributionPrior = std::variant<IndependentPrior, HierarchicalPrior, CovariatePrior>;
using PriorState = std::variant<IndependentState, HierarchicalState, CovariateState>;
using PriorWork = std::variant<IndependentWork, HierarchicalWork, CovariateWork>;

// Whether every kind's state and scratch stand at the kind's own place.
template <std::size_t... K>
constexpr bool kinds_line_up(std::index_sequence<K...>) {
  return (... && (std::is_same_v<typename std::variant_alternative_t<K, ContributionPrior>::State,
                                 std::variant_alternative_t<K, PriorState>> &&
                  std::is_same_v<typename std::variant_alternative_t<K, ContributionPrior>::Work,
                                 std::variant_alternative_t<K, PriorWork>>));
}
static_assert(std::variant_size_v<PriorState> == std::variant_size_v<ContributionPrior> &&
                  std::variant_size_v<PriorWork> == std::variant_size_v<ContributionPrior> &&
                  kinds_line_up(std::make_index_sequence<std::variant_size_v<ContributionPrior>>()),
              "the kinds' states and scratch must follow the order of ContributionPrior");

// Whether the prior is the one-pool sampler's own, under which the counts
// path can draw that sampler's chain.
inline bool is_one_pool_prior(const ContributionPrior &prior) {
  return std::holds_alternative<IndependentPrior>(prior);
}

// The prior of R sources and M pools from list(kind = ..., ...). Every
// error is an argument error naming contrib_prior, the user's name of the
// prior.
ContributionPrior read_contribution_prior(SEXP prior, int R, int M);

}  // namespace brelmora

#endif
