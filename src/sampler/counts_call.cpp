// The .Call entry of the chain's counts path, mixture_run. It hands back
// the list of sampler/chain_results.h, with
// - frequencies: kept x (R * H);
// - assignment: H x R x M sums over the recorded sweeps of the probability
//   that an individual of haplotype h in pool j comes from source r;
// - last$q: H x R.
// Besides the argument errors of its arguments, it raises an error of kind
// data for no haplotype or an empty source sample (before any file is
// touched), and of kind file naming trace_prefix for a trace file that
// cannot be created or written.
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
  static_cast<ChainModel &>(m) = c;
  m.H = c.H;
  m.pools = c.pools;
  m.sources = c.sources;
  m.one_pool_chain = c.M == 1 && is_one_pool_prior(c.prior) &&
                     !c.conditional && c.H <= MAXHAP && c.R <= MAXROOK;
  return m;
}

void run(const CountsCall &c, const ChainResult &result) {
  CountsModel model = make_model(c);
  ChainState state;
  if (!Rf_isNull(c.state)) read_counts_state(c.state, c, state);
  check_source_samples(model);
  build_source_prior(model, c.prior_scale);
  ChainSettings settings = chain_settings(c);
  settings.print_every = c.print_every;
  PriorWork prior_work = start_prior_work(c.prior, c.R);
  run_counts(model, settings, c.trace_prefix, state, result.outputs, prior_work);
  put(result.list, kAcceptanceIndex, prior_acceptance_rates(c.prior, prior_work));
  write_last(c, state, c.H, result.list);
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
    run(c, result);
    return result.list;
  });
}
