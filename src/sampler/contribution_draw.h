// The draw of one pool's contributions from their Dirichlet posterior
// given the pool's individuals by source, shared by the samplers of
// haplotype counts and of genotypes. Under the independent prior the shapes
// are the prior's parameters plus the totals, rounded to float, as the
// one-pool sampler does. Under the hierarchical prior the draw is made on
// the log scale (source by source a gamma deviate and, for a shape below 1,
// a uniform), and the logs, exact in double, are added to the sums that the
// steps of the mean and the concentration read: the floored float
// contributions would overstate a source a pool lacks.
#ifndef BRELMORA_SAMPLER_CONTRIBUTION_DRAW_H
#define BRELMORA_SAMPLER_CONTRIBUTION_DRAW_H

#include "sampler/hyper_update.h"
#include "sampler/mixture_model.h"

namespace brelmora {

// Draws pool j's row of state.theta from the R totals. shapes and scratch
// hold R doubles each.
void draw_pool_contributions(const ContributionModel &model, int j,
                             const float *totals, MixtureState &state,
                             double *shapes, double *scratch, HyperWork &hyper);

}  // namespace brelmora

#endif
