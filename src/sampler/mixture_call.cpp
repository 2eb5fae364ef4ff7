// The .Call entry of the sampler of several pools, mixture_run. It hands
// back the list of sampler/chain_results.h, with
// - frequencies: kept x (R * H);
// - assignment: H x R x M sums over the recorded sweeps of the probability
//   that an individual of haplotype h in pool j comes from source r;
// - last$q: H x R.
// Statuses: 0 completed, 2 no haplotype or an empty source sample (before
// any file is touched), 5 a trace prefix too long or a trace file that
// cannot be created, 7 a failed write to a trace file.
#include <cstring>
#include <string>
#include <variant>

#include "brelmora.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "sampler/chain_results.h"
#include "sampler/messages.h"
#include "sampler/mixture_arguments.h"
#include "sampler/mixture_model.h"
#include "sampler/mixture_recorder.h"
#include "sampler/mixture_run.h"
#include "sampler/mixture_setup.h"
#include "sampler/one_pool/one_pool_recorder.h"
#include "sampler/status.h"
#include "sampler/trace_files.h"

namespace brelmora {
namespace {

ChainResult allocate_result(const MixtureCall &c) {
  ChainResult result = allocate_chain_result(c, static_cast<long long>(c.R) * c.H, "pools");
  Protected keep(result.list);
  const long long RH = static_cast<long long>(c.R) * c.H;
  SEXP assignment = put(result.list, kAssignmentIndex, allocate_vector(REALSXP, RH * c.M, "pools"));
  set_dim(assignment, c.H, c.R, c.M);
  fill(assignment, 0.0);
  result.outputs.assignment = REAL(assignment);
  return result;
}

// q as H x R: source r's frequencies in column r, as the state holds them.
void write_state(const MixtureCall &c, const MixtureState &s, SEXP list) {
  SEXP last = write_last(c, s, list);
  SEXP q = put(last, 1, allocate_vector(REALSXP, static_cast<long long>(c.H) * c.R, "sources"));
  double *out = REAL(q);
  for (size_t i = 0; i < s.q.size(); ++i) out[i] = s.q[i];
  set_dim(q, c.H, c.R);
}

MixtureModel make_model(const MixtureCall &c) {
  MixtureModel m;
  static_cast<ContributionModel &>(m) = contribution_model(c);
  m.H = c.H;
  m.pools = c.pools;
  m.sources = c.sources;
  m.conditional = c.conditional;
  m.one_pool_chain = c.M == 1 && std::holds_alternative<IndependentPrior>(c.prior) &&
                     !c.conditional &&
                     c.H <= MAXHAP && c.R <= MAXROOK;
  return m;
}

bool prefix_too_long(const char *prefix) {
  return prefix != nullptr && strnlen(prefix, kTracePrefixLimit + 1) > kTracePrefixLimit;
}

struct RunOutcome {
  int status = kCompleted;
  std::string message;
};

RunOutcome run(const MixtureCall &c, const ChainResult &result) {
  RunOutcome outcome;
  RunMessages messages(true);
  MixtureModel model = make_model(c);
  MixtureState state;
  if (!Rf_isNull(c.state)) read_mixture_state(c.state, c, state);
  if (prefix_too_long(c.trace_prefix)) {
    messages.report("the trace prefix is longer than %d bytes\n",
                    static_cast<int>(kTracePrefixLimit));
    outcome.status = kTraceFileFailed;
  } else if (!check_source_samples(model, messages)) {
    outcome.status = kMissingData;
  } else {
    build_source_prior(model, c.prior_scale);
    MixtureSettings settings = chain_settings(c);
    settings.trace_prefix = c.trace_prefix;
    settings.print_every = c.print_every;
    HyperAcceptance acceptance;
    outcome.status = run_mixture(model, settings, state, result.outputs, messages, acceptance);
    write_acceptance(acceptance, result.acceptance);
    if (outcome.status == kCompleted || outcome.status == kTraceWriteFailed)
      write_state(c, state, result.list);
  }
  outcome.message = messages.collected();
  return outcome;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_mixture_run(SEXP pools, SEXP sources, SEXP prior_scale,
                                     SEXP prior, SEXP settings) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    MixtureCall c = read_mixture_arguments(pools, sources, prior_scale, prior, settings);
    ChainResult result = allocate_result(c);
    Protected keep(result.list);
    RunOutcome outcome = run(c, result);
    write_outcome(result.list, outcome.status, outcome.message.c_str());
    return result.list;
  });
}
