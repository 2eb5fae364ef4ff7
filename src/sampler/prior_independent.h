// The independent prior of the pools' contributions, every pool's
// contributions Dirichlet(alpha) on their own: its reading and its
// functions of the set that sampler/contribution_prior.h describes. It has
// no parameter of its own to draw, so its state, its scratch and its
// recorded columns are empty.
#ifndef BRELMORA_SAMPLER_PRIOR_INDEPENDENT_H
#define BRELMORA_SAMPLER_PRIOR_INDEPENDENT_H

#include <vector>

#include <Rinternals.h>

#include "named_list.h"

namespace brelmora {

struct IndependentState {};
struct IndependentWork {};

// Every pool's contributions ~ Dirichlet(alpha), alpha rounded to float as
// the one-pool sampler holds it.
struct IndependentPrior {
  using State = IndependentState;
  using Work = IndependentWork;
  std::vector<float> alpha;  // R
};

// list(kind = "independent", alpha) of R sources: R numbers from 0 to
// 1e30, one positive once rounded to float.
IndependentPrior read_independent_prior(const NamedList &prior, int R);

inline IndependentState start_state(const IndependentPrior &, int) { return {}; }

inline IndependentWork start_work(const IndependentPrior &, int) { return {}; }

inline void prior_shapes(const IndependentPrior &prior, const IndependentState &, int,
                         int R, double *shapes) {
  for (int r = 0; r < R; ++r) shapes[r] = static_cast<double>(prior.alpha[r]);
}

inline void begin_sweep(const IndependentPrior &, IndependentWork &) {}

// The shapes are alpha plus the totals, rounded to float, as the one-pool
// sampler forms them.
void draw_contributions(const IndependentPrior &prior, const IndependentState &state,
                        int j, int R, const float *totals, float *theta, double *shapes,
                        double *scratch, IndependentWork &work);

inline void end_sweep(const IndependentPrior &, int, int, bool, IndependentState &,
                      IndependentWork &) {}

inline long long recorded_columns(const IndependentPrior &, int) { return 0; }

inline void record_draw(const IndependentPrior &, const IndependentState &, int, double *,
                        long long) {}

// The kind's elements of `last`: mu and concentration NULL and an empty
// tuning, the hierarchical prior's elements with nothing in them, so that
// `last` has one shape under either kind.
SEXP write_state(const IndependentPrior &prior, const IndependentState &state, int R);

inline IndependentState read_state(const IndependentPrior &, const NamedList &, int) {
  return {};
}

// c(mean = NA, concentration = NA): the prior has no steps of its own, and
// fits under either kind hand back rates of one shape.
SEXP acceptance_rates(const IndependentPrior &prior, const IndependentWork &work);

}  // namespace brelmora

#endif
