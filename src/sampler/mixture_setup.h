// The steps of a run of the sampler of several pools before its first
// sweep: the check of the source samples, the priors, the fixed frequencies
// of the conditional model and the starting values.
#ifndef BRELMORA_SAMPLER_MIXTURE_SETUP_H
#define BRELMORA_SAMPLER_MIXTURE_SETUP_H

#include "sampler/messages.h"
#include "sampler/mixture_model.h"

namespace brelmora {

// Reports the one-pool sampler's missing-data message and returns false
// when there is no haplotype or some source sample sums to 0.
bool check_source_samples(const MixtureModel &model, RunMessages &messages);

// Fills model.source_prior with the one-pool sampler's default prior (the
// prior scale rounded to float, as it does), except that a haplotype no
// source sample holds gets the smallest weight of those that one holds
// instead of 0. Needs checked samples.
void build_source_prior(MixtureModel &model, double prior_scale);

// The conditional model's frequencies: (y_rh + a_h) / (n_r + sum_h a_h),
// computed in double and stored as float, floored at the float nearest
// 1e-30 as drawn frequencies are.
void fix_conditional_frequencies(const MixtureModel &model, MixtureState &state);

// A fresh start, with the random draws of the one-pool sampler's start:
// under the full model every source's frequencies from its prior (source 0
// first; the conditional model fixes them instead), then every pool's
// contributions by the start rule (-1: a draw from their prior, pool 0
// first; 0: 1/R each; k in 1..R: 0.95 on source k and 0.05 / (R - 1) on
// each other). The hierarchical prior starts at mu = 1/R each and
// c = shape / rate, the prior mean of c, with the default proposal scales.
void start_fresh(const MixtureModel &model, int start, MixtureState &state);

// The contributions' part of a fresh start, shared with the sampler of
// genotypes: every pool's contributions by the start rule and the
// hierarchical prior's starting values, as above.
void start_contributions(const ContributionModel &model, int start,
                         MixtureState &state);

}  // namespace brelmora

#endif
