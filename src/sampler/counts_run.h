// A run of the chain's counts path: the trace files around the chain's run.
#ifndef BRELMORA_SAMPLER_COUNTS_RUN_H
#define BRELMORA_SAMPLER_COUNTS_RUN_H

#include "sampler/chain_recorder.h"
#include "sampler/chain_run.h"
#include "sampler/chain_state.h"
#include "sampler/contribution_prior.h"
#include "sampler/counts_model.h"

namespace brelmora {

// Runs the chain (sampler/chain_run.h) with trace files named by
// trace_prefix (null: none). Needs a model with checked source samples
// and its priors. A trace file that cannot be created, written or put in
// place throws RError of kind file naming trace_prefix, with the files
// closed and the ones they would replace left as they were. Throws
// RUnwind when the user interrupts, with the same care of the files and
// R's generator state saved.
void run_counts(const CountsModel &model, const ChainSettings &settings,
                const char *trace_prefix, ChainState &state, const ChainOutputs &outputs,
                PriorWork &prior_work);

}  // namespace brelmora

#endif
