// The independent prior of the pools' contributions, every pool's
// contributions Dirichlet(alpha) on their own: its reading, its start, its
// draw of the contributions given the totals, and the columns and state it
// records (none: it has no parameters of its own to draw).
#ifndef BRELMORA_SAMPLER_PRIOR_INDEPENDENT_H
#define BRELMORA_SAMPLER_PRIOR_INDEPENDENT_H

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/mixture_model.h"
#include "sampler/prior_hierarchical.h"

namespace brelmora {

// list(kind = "independent", alpha) of R sources: R numbers from 0 to
// 1e30, one positive once rounded to float.
IndependentPrior read_independent_prior(const NamedList &prior, int R);

inline void start_prior_state(const IndependentPrior &, int, MixtureState &) {}

inline double start_shape(const IndependentPrior &prior, const MixtureState &, int r) {
  return static_cast<double>(prior.alpha[r]);
}

inline void begin_sweep(const IndependentPrior &, HyperWork &) {}

// The shapes are alpha plus the totals, rounded to float, as the one-pool
// sampler forms them.
void draw_contributions(const IndependentPrior &prior, int R, int j, const float *totals,
                        float *theta, const MixtureState &state, double *shapes,
                        double *scratch, HyperWork &work);

inline void end_sweep(const IndependentPrior &, const ContributionModel &, bool,
                      MixtureState &, HyperWork &, HyperAcceptance &) {}

inline long long recorded_columns(const IndependentPrior &, int) { return 0; }

inline void record_draw(const IndependentPrior &, const MixtureState &, int, double *,
                        long long) {}

// `last` holds an empty tuning (element 4) and no mu or concentration.
void write_prior_state(const IndependentPrior &prior, const MixtureState &state, int R,
                       SEXP last);

inline void read_prior_state(const IndependentPrior &, const NamedList &, int,
                             MixtureState &) {}

}  // namespace brelmora

#endif
