// The steps of the contributions' prior inside the sweeps and around them,
// shared by every path of the chain: each passes to the kind the prior
// holds (the function set of sampler/contribution_prior.h).
// - the start: the kind's own state, its scratch for the run, and the
//   shapes of a draw of pool j's contributions from their prior;
// - a sweep: begin_contribution_sweep, then every pool's draw of its
//   contributions from their posterior given the pool's individuals by
//   source, then end_contribution_sweep (the kind's own steps);
// - the recorded columns of the kind's parameters, the state carried in
//   `last` and the acceptance rates of the call.
#ifndef BRELMORA_SAMPLER_CONTRIBUTION_DRAW_H
#define BRELMORA_SAMPLER_CONTRIBUTION_DRAW_H

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/contribution_prior.h"

namespace brelmora {

PriorState start_prior_state(const ContributionPrior &prior, int R);

PriorWork start_prior_work(const ContributionPrior &prior, int R);

// The R Dirichlet shapes of a draw of pool j's contributions from their
// prior, given the prior's state.
void pool_prior_shapes(const ContributionPrior &prior, const PriorState &state, int j,
                       int R, double *shapes);

void begin_contribution_sweep(const ContributionPrior &prior, PriorWork &work);

// Draws pool j's R contributions theta from the R totals. shapes and
// scratch hold R doubles each.
void draw_pool_contributions(const ContributionPrior &prior, const PriorState &state,
                             int j, int R, const float *totals, float *theta,
                             double *shapes, double *scratch, PriorWork &work);

void end_contribution_sweep(const ContributionPrior &prior, int M, int R, bool adapt,
                            PriorState &state, PriorWork &work);

// The columns recorded per kept sweep for the prior's parameters (0: none).
long long prior_columns(const ContributionPrior &prior, int R);

// Writes a kept sweep's columns into row `out` of a matrix of `rows` rows.
void record_prior(const ContributionPrior &prior, const PriorState &state, int R,
                  double *out, long long rows);

// The prior's elements of `last`, a named list (unprotected), and their
// reading back.
SEXP write_prior_state(const ContributionPrior &prior, const PriorState &state, int R);
PriorState read_prior_state(const ContributionPrior &prior, const NamedList &last, int R);

// The acceptance rates of the call's steps, a named double vector
// (unprotected).
SEXP prior_acceptance_rates(const ContributionPrior &prior, const PriorWork &work);

}  // namespace brelmora

#endif
