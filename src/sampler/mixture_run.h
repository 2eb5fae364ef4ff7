// A run of the sampler of several pools from its start to its end: the
// trace files, the starting values, the sweeps and the recording.
#ifndef BRELMORA_SAMPLER_MIXTURE_RUN_H
#define BRELMORA_SAMPLER_MIXTURE_RUN_H

#include "sampler/prior_hierarchical.h"
#include "sampler/messages.h"
#include "sampler/mixture_model.h"
#include "sampler/mixture_recorder.h"

namespace brelmora {

struct MixtureSettings {
  int burnin = 0;  // at least 0
  int total = 0;   // at least 0
  int thin = 1;    // at least 1
  int start = -1;  // -1, 0 or 1..R; used for a fresh start only
  bool fresh = true;  // false: continue from the state given
  bool adapt = false;
  const char *trace_prefix = nullptr;  // null: no trace files
  int print_every = 0;
};

// Prints the progress line "it. <it>" when print_every > 0 divides it.
void announce_sweep(int it, int print_every);

// Runs total sweeps from a fresh start or from state, which holds the state
// after the last sweep when the run completes. Needs a model with checked
// source samples and its priors. Returns kCompleted, or kTraceFileFailed /
// kTraceWriteFailed with the message reported. Throws RUnwind when the user
// interrupts; the trace files are then closed and R's generator state is
// saved.
int run_mixture(const MixtureModel &model, const MixtureSettings &settings,
                MixtureState &state, const MixtureOutputs &outputs,
                RunMessages &messages, HyperAcceptance &acceptance);

}  // namespace brelmora

#endif
