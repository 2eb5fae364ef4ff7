// The steps of a run before its first sweep: checks of the samples, the
// default priors and the starting values.
#ifndef BRELMORA_SAMPLER_ONE_POOL_SETUP_H
#define BRELMORA_SAMPLER_ONE_POOL_SETUP_H

#include "sampler/messages.h"
#include "sampler/one_pool/one_pool_model.h"

namespace brelmora {

// Reports the capacity message and returns false when H or R exceeds 100.
bool check_capacity(int H, int R, RunMessages &messages);

// Reports the missing-data message and returns false when, with R >= 1,
// there is no haplotype or some rookery sample sums to 0.
bool check_rookery_samples(int H, int R, const int *rooksamp,
                           RunMessages &messages);

// Fills model.rookprior: every row is sqrt(harmonic mean of the rookery
// sample sizes) * priorscale * the mean over rookeries of each haplotype's
// sample frequency. Needs checked samples.
void build_rookery_prior(OnePoolModel &model, float priorscale);

// A negative first entry asks for the default: 1/R for every rookery.
void apply_default_contribution_prior(float *dprior, int R);

// A fresh start: draws every rookery's frequencies from its prior, then sets
// the contributions by startfval (negative: a draw from dprior; 0: 1/R;
// 1 to R: 0.95 for that rookery, counted from 1). Reports a message and
// returns false for startfval above R, after the frequency draws.
bool start_fresh(const OnePoolModel &model, int startfval, OnePoolState &state,
                 RunMessages &messages);

// A continuation run: gives the notice and copies the given state exactly.
void start_continued(int H, int R, const float *fval0,
                     const float *rookfreqval0, OnePoolState &state,
                     RunMessages &messages);

}  // namespace brelmora

#endif
