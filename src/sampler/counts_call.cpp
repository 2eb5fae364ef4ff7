// The .Call entry of the chain's counts path, mixture_run. It hands back
// the list of sampler/chain_results.h, with
// - frequencies: kept x (R * H);
// - assignment: H x R x M sums over the recorded sweeps of the probability
//   that an individual of haplotype h in pool j comes from source r;
// - last$q: H x R.
// Statuses: 0 completed, 2 no haplotype or an empty source sample (before
// any file is touched), 5 a trace prefix too long or a trace file that
// cannot be created, 7 a failed write to a trace file.
#include <cstring>
#include <string>

#include "brelmora.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "sampler/chain_last.h"
#include "sampler/chain_results.h"
#include "sampler/contribution_draw.h"
#include "sampler/counts_arguments.h"
#include "sampler/counts_model.h"
#include "sampler/counts_run.h"
#include "sampler/counts_setup.h"
#include "sampler/messages.h"
#include "sampler/status.h"
#include "sampler/trace_files.h"

namespace brelmora {
namespace {

ChainResult allocate_result(const CountsCall &c) {
  ChainResult result = allocate_chain_result(c, static_cast<long long>(c.R) * c.H, "pools");
  Protected keep(result.list);
  const long long RH = static_cast<long long>(c.R) * c.H;
  SEXP assignment = put(result.list, kAssignmentIndex, allocate_vector(REALSXP, RH * c.M, "pools"));
  set_dim(assignment, c.H, c.R, c.M);
  fill(assignment, 0.0);
  result.outputs.assignment = REAL(assignment);
  return result;
}

CountsModel make_model(const CountsCall &c) {
  CountsModel m;
  static_cast<ChainModel &>(m) = chain_model(c);
  m.H = c.H;
  m.pools = c.pools;
  m.sources = c.sources;
  m.one_pool_chain = c.M == 1 && is_one_pool_prior(c.prior) &&
                     !c.conditional && c.H <= MAXHAP && c.R <= MAXROOK;
  return m;
}

bool prefix_too_long(const char *prefix) {
  return prefix != nullptr && strnlen(prefix, kTracePrefixLimit + 1) > kTracePrefixLimit;
}

struct RunOutcome {
  int status = kCompleted;
  std::string message;
};

RunOutcome run(const CountsCall &c, const ChainResult &result) {
  RunOutcome outcome;
  PriorWork prior_work = start_prior_work(c.prior, c.R);
  RunMessages messages(true);
  CountsModel model = make_model(c);
  ChainState state;
  if (!Rf_isNull(c.state)) read_counts_state(c.state, c, state);
  if (prefix_too_long(c.trace_prefix)) {
    messages.report("the trace prefix is longer than %d bytes\n",
                    static_cast<int>(kTracePrefixLimit));
    outcome.status = kTraceFileFailed;
  } else if (!check_source_samples(model, messages)) {
    outcome.status = kMissingData;
  } else {
    build_source_prior(model, c.prior_scale);
    ChainSettings settings = chain_settings(c);
    settings.print_every = c.print_every;
    outcome.status = run_counts(model, settings, c.trace_prefix, state, result.outputs,
                                messages, prior_work);
    if (outcome.status == kCompleted || outcome.status == kTraceWriteFailed)
      write_last(c, state, c.H, result.list);
  }
  put(result.list, kAcceptanceIndex, prior_acceptance_rates(c.prior, prior_work));
  outcome.message = messages.collected();
  return outcome;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_mixture_run(SEXP pools, SEXP sources, SEXP prior_scale,
                                     SEXP prior, SEXP settings) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    CountsCall c = read_counts_arguments(pools, sources, prior_scale, prior, settings);
    ChainResult result = allocate_result(c);
    Protected keep(result.list);
    RunOutcome outcome = run(c, result);
    write_outcome(result.list, outcome.status, outcome.message.c_str());
    return result.list;
  });
}
