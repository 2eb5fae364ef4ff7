// The steps of the contributions' prior inside the sweeps and around them,
// shared by the samplers of haplotype counts and of genotypes: each passes
// to the kind the model holds (sampler/prior_<kind>.h).
// - the start: the prior's own state and the shapes of a draw of the
//   contributions from their prior;
// - a sweep: begin_contribution_sweep, then every pool's draw of its
//   contributions from their Dirichlet posterior given the pool's
//   individuals by source, then end_contribution_sweep (the steps of the
//   prior's own parameters);
// - the recorded columns of the prior's parameters and the state carried
//   in `last`.
#ifndef BRELMORA_SAMPLER_CONTRIBUTION_DRAW_H
#define BRELMORA_SAMPLER_CONTRIBUTION_DRAW_H

#include <Rinternals.h>

#include "named_list.h"
#include "sampler/contribution_prior.h"
#include "sampler/mixture_model.h"
#include "sampler/prior_hierarchical.h"

namespace brelmora {

// The prior's own starting values of a fresh start.
void start_prior(const ContributionModel &model, MixtureState &state);

// The R Dirichlet shapes of a draw of the contributions from their prior,
// given the prior's state.
void prior_shapes(const ContributionModel &model, const MixtureState &state,
                  double *shapes);

void begin_contribution_sweep(const ContributionModel &model, HyperWork &work);

// Draws pool j's row of state.theta from the R totals. shapes and scratch
// hold R doubles each.
void draw_pool_contributions(const ContributionModel &model, int j,
                             const float *totals, MixtureState &state,
                             double *shapes, double *scratch, HyperWork &work);

void end_contribution_sweep(const ContributionModel &model, bool adapt,
                            MixtureState &state, HyperWork &work,
                            HyperAcceptance &acceptance);

// The columns recorded per kept sweep for the prior's parameters (0: none).
long long prior_columns(const ContributionPrior &prior, int R);

// Writes a kept sweep's columns into row `out` of a matrix of `rows` rows.
void record_prior(const ContributionModel &model, const MixtureState &state,
                  double *out, long long rows);

// The prior's part of `last` (elements 2 to 4), and its reading back.
void write_prior_state(const ContributionPrior &prior, const MixtureState &state,
                       int R, SEXP last);
void read_prior_state(const ContributionPrior &prior, const NamedList &last, int R,
                      MixtureState &state);

}  // namespace brelmora

#endif
