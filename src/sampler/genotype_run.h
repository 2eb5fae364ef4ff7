// A run of the sampler of genotypes from its start to its end: the
// starting values, the sweeps and the recording.
#ifndef BRELMORA_SAMPLER_GENOTYPE_RUN_H
#define BRELMORA_SAMPLER_GENOTYPE_RUN_H

#include "sampler/genotype_model.h"
#include "sampler/prior_hierarchical.h"
#include "sampler/mixture_recorder.h"
#include "sampler/mixture_run.h"

namespace brelmora {

// The frequencies' posterior means given the source samples alone,
// (n_ra + alpha_a) / (n_rl + sum of alpha over the locus), computed in
// double and stored as float, floored at the float nearest 1e-30 as drawn
// frequencies are.
void set_posterior_mean_frequencies(const GenotypeModel &model, MixtureState &state);

// Runs settings.total sweeps from a fresh start (the frequencies at their
// posterior means, no draw; the contributions by the start rule) or from
// state, which holds the state after the last sweep when the run
// completes. The trace prefix of the settings is not used. Throws RUnwind
// when the user interrupts, with R's generator state saved.
void run_genotypes(const GenotypeModel &model, const MixtureSettings &settings,
                   MixtureState &state, const MixtureOutputs &outputs,
                   HyperAcceptance &acceptance);

}  // namespace brelmora

#endif
