// A run of the chain's counts path: the trace files around the chain's run.
#ifndef BRELMORA_SAMPLER_COUNTS_RUN_H
#define BRELMORA_SAMPLER_COUNTS_RUN_H

#include "sampler/chain_recorder.h"
#include "sampler/chain_run.h"
#include "sampler/chain_state.h"
#include "sampler/contribution_prior.h"
#include "sampler/counts_model.h"
#include "sampler/messages.h"

namespace brelmora {

// Runs the chain (sampler/chain_run.h) with trace files named by
// trace_prefix (null: none). Needs a model with checked source samples
// and its priors. Returns kCompleted, or kTraceFileFailed /
// kTraceWriteFailed with the message reported. Throws RUnwind when the
// user interrupts; the trace files are then closed and R's generator
// state is saved.
int run_counts(const CountsModel &model, const ChainSettings &settings,
               const char *trace_prefix, ChainState &state, const ChainOutputs &outputs,
               RunMessages &messages, PriorWork &prior_work);

}  // namespace brelmora

#endif
