#include "sampler/counts_run.h"

#include "sampler/counts_path.h"
#include "sampler/status.h"
#include "sampler/trace_files.h"

namespace brelmora {

int run_counts(const CountsModel &model, const ChainSettings &settings,
               const char *trace_prefix, ChainState &state, const ChainOutputs &outputs,
               RunMessages &messages, PriorWork &prior_work) {
  TraceFiles files(messages, Replacement::kWhole);
  if (trace_prefix != nullptr && !files.create(trace_prefix)) return kTraceFileFailed;
  CountsPath path(model, outputs.assignment);
  run_chain(path, settings, state, outputs, prior_work, files.is_open() ? &files : nullptr);
  if (!files.close()) return kTraceWriteFailed;
  return kCompleted;
}

}  // namespace brelmora
