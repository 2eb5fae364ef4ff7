/*
 * Brackets the chain's sweeps over the counts path between creating and closing the trace files,
 * turning a failure at either end into an R error that carries the collected messages.
 */
#include "sampler/counts_run.h"

#include <string>

#include "r_boundary.h"
#include "sampler/counts_path.h"
#include "sampler/messages.h"
#include "sampler/trace_files.h"

namespace brelmora {
namespace {

[[noreturn]] void refuse_trace_files(const RunMessages &messages) {
  throw RError(messages.collected(), ErrorKind::kFile, "trace_prefix");
}

}  // namespace

void run_counts(const CountsModel &model, const ChainSettings &settings,
                const char *trace_prefix, ChainState &state, const ChainOutputs &outputs,
                PriorWork &prior_work) {
  RunMessages messages(true);
  TraceFiles files(messages, Replacement::kWhole);
  if (trace_prefix != nullptr && !files.create(trace_prefix)) refuse_trace_files(messages);
  // The path keeps a reference to model and adds into outputs.assignment, without copying either.
  CountsPath path(model, outputs.assignment);
  run_chain(path, settings, state, outputs, prior_work, files.is_open() ? &files : nullptr);
  // A failed close throws even though every sweep has finished.
  if (!files.close()) refuse_trace_files(messages);
}

}  // namespace brelmora
