/*
 * Drives one chain from opening its trace files to closing them, recording after each sweep. A
 * trace file that cannot be created ends the run before the state is touched or a random number
 * drawn.
 */
#include "sampler/mixture_run.h"

#include <R_ext/Print.h>

#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/mixture_setup.h"
#include "sampler/mixture_sweep.h"
#include "sampler/status.h"
#include "sampler/trace_files.h"

namespace brelmora {

void announce_sweep(int it, int print_every) {
  if (print_every > 0 && it % print_every == 0) Rprintf("it. %ld\n", static_cast<long>(it));
}

int run_mixture(const MixtureModel &model, const MixtureSettings &settings,
                MixtureState &state, const MixtureOutputs &outputs,
                RunMessages &messages, HyperAcceptance &acceptance) {
  TraceFiles files(messages, Replacement::kWhole);
  if (settings.trace_prefix != nullptr && !files.create(settings.trace_prefix))
    return kTraceFileFailed;
  // One fetch of R's generator state at the first draw, one save when the
  // run ends, however it ends.
  RngHold hold;
  // A continued conditional run recomputes its frequencies from the source samples, whatever the
  // given state holds.
  if (settings.fresh)
    start_fresh(model, settings.start, state);
  else if (model.conditional)
    fix_conditional_frequencies(model, state);
  MixtureWork work(model);
  // Must follow the final starting frequencies: sweeps read this transposed copy, and under the
  // conditional model they never refresh it.
  transpose_frequencies(model, state, work);
  MixtureRecorder recorder(model, settings.burnin, settings.thin, outputs,
                           files.is_open() ? &files : nullptr);
  for (int it = 0; it < settings.total; ++it) {
    check_user_interrupt();
    announce_sweep(it, settings.print_every);
    run_mixture_sweep(model, settings.adapt, state, work, acceptance);
    recorder.after_sweep(it, state);
  }
  if (!files.close()) return kTraceWriteFailed;
  return kCompleted;
}

}  // namespace brelmora
