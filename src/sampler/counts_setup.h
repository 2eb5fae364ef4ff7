// The steps of the counts path before its first sweep: the check of the
// source samples, the source prior and the frequencies' start.
#ifndef BRELMORA_SAMPLER_COUNTS_SETUP_H
#define BRELMORA_SAMPLER_COUNTS_SETUP_H

#include <vector>

#include "sampler/chain_state.h"
#include "sampler/counts_model.h"

namespace brelmora {

// Throws RError of kind data with the one-pool sampler's missing-data
// message when there is no haplotype (naming pools) or some source sample
// sums to 0 (naming sources).
void check_source_samples(const CountsModel &model);

// Fills model.source_prior with the one-pool sampler's default prior (the
// prior scale rounded to float, as it does), except that a haplotype no
// source sample holds gets the smallest weight of those that one holds
// instead of 0. Needs checked samples.
void build_source_prior(CountsModel &model, double prior_scale);

// The conditional model's frequencies: (y_rh + a_h) / (n_r + sum_h a_h),
// computed in double and stored as float, floored.
void set_source_posterior_means(const CountsModel &model, ChainState &state);

// The full model's fresh start, with the random draws of the one-pool
// sampler's start: every source's frequencies from its prior, source 0
// first. shapes and scratch hold H doubles at least.
void draw_prior_frequencies(const CountsModel &model, ChainState &state,
                            std::vector<double> &shapes, std::vector<double> &scratch);

}  // namespace brelmora

#endif
