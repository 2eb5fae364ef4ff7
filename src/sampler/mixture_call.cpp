// The .Call entry of the sampler of several pools, mixture_run. It hands
// back list(status, message, contributions, frequencies, hyper, assignment,
// kept, last, acceptance):
// - contributions: kept x (M * R), pool after pool; frequencies: kept x
//   (R * H), source after source, or NULL unless asked for; hyper: kept x
//   (1 + R), the concentration then the mean, or NULL under the independent
//   prior; rows never reached stay NA;
// - assignment: H x R x M sums over the recorded sweeps of the probability
//   that an individual of haplotype h in pool j comes from source r;
// - last: the state after the last sweep (NULL unless the sweeps ran to
//   their end), which continues the chain exactly when passed as `state`;
// - acceptance: the acceptance rates of the hierarchical prior's steps in
//   this call, NA under the independent prior or without attempts.
// Statuses: 0 completed, 2 no haplotype or an empty source sample (before
// any file is touched), 5 a trace prefix too long or a trace file that
// cannot be created, 7 a failed write to a trace file.
#include <cstring>
#include <string>

#include "brelmora.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "sampler/messages.h"
#include "sampler/mixture_arguments.h"
#include "sampler/mixture_model.h"
#include "sampler/mixture_recorder.h"
#include "sampler/mixture_run.h"
#include "sampler/mixture_setup.h"
#include "sampler/recorder.h"
#include "sampler/status.h"
#include "sampler/trace_files.h"

namespace brelmora {
namespace {

constexpr int kResultLength = 9;
const char *const kResultNames[kResultLength] = {
    "status", "message", "contributions", "frequencies", "hyper",
    "assignment", "kept", "last", "acceptance"};
const char *const kStateNames[5] = {"theta", "q", "mu", "concentration", "tuning"};
const char *const kAcceptanceNames[2] = {"mean", "concentration"};

struct NamesRequest {
  SEXP x;
  const char *const *names;
  int count;
};

void set_names_unguarded(void *data) {
  auto *r = static_cast<NamesRequest *>(data);
  SEXP names = PROTECT(Rf_allocVector(STRSXP, r->count));
  for (int i = 0; i < r->count; ++i) SET_STRING_ELT(names, i, Rf_mkChar(r->names[i]));
  Rf_setAttrib(r->x, R_NamesSymbol, names);
  UNPROTECT(1);
}

void set_names(SEXP x, const char *const *names, int count) {
  NamesRequest request{x, names, count};
  guarded(set_names_unguarded, &request);
}

struct DimRequest {
  SEXP x;
  int extents[3];
  int count;
};

void set_dim_unguarded(void *data) {
  auto *r = static_cast<DimRequest *>(data);
  SEXP dim = PROTECT(Rf_allocVector(INTSXP, r->count));
  for (int i = 0; i < r->count; ++i) INTEGER(dim)[i] = r->extents[i];
  Rf_setAttrib(r->x, R_DimSymbol, dim);
  UNPROTECT(1);
}

void set_dim(SEXP x, int a, int b, int c = -1) {
  DimRequest request{x, {a, b, c}, c >= 0 ? 3 : 2};
  guarded(set_dim_unguarded, &request);
}

void fill(SEXP x, double value) {
  double *values = REAL(x);
  for (R_xlen_t i = 0, n = XLENGTH(x); i < n; ++i) values[i] = value;
}

// Allocates a vector and stores it in the list at index, which protects it.
SEXP put(SEXP list, int index, SEXP value) {
  SET_VECTOR_ELT(list, index, value);
  return value;
}

struct CallResult {
  SEXP list = nullptr;
  MixtureOutputs outputs;
  SEXP acceptance = nullptr;
};

CallResult allocate_result(const MixtureCall &c) {
  CallResult result;
  result.list = allocate_vector(VECSXP, kResultLength, "pools");
  Protected keep(result.list);
  set_names(result.list, kResultNames, kResultLength);
  MixtureOutputs &out = result.outputs;
  out.kept = recorded_sweeps(c.burnin, c.total, c.thin).count;
  const long long MR = static_cast<long long>(c.M) * c.R;
  const long long RH = static_cast<long long>(c.R) * c.H;
  SEXP contributions = put(result.list, 2, allocate_matrix(REALSXP, out.kept, MR, "total"));
  fill(contributions, NA_REAL);
  out.contributions = REAL(contributions);
  if (c.keep_frequencies) {
    SEXP frequencies = put(result.list, 3, allocate_matrix(REALSXP, out.kept, RH, "keep_frequencies"));
    fill(frequencies, NA_REAL);
    out.frequencies = REAL(frequencies);
  }
  if (c.hierarchical) {
    SEXP hyper = put(result.list, 4, allocate_matrix(REALSXP, out.kept, 1LL + c.R, "hyper"));
    fill(hyper, NA_REAL);
    out.hyper = REAL(hyper);
  }
  SEXP assignment = put(result.list, 5, allocate_vector(REALSXP, RH * c.M, "pools"));
  set_dim(assignment, c.H, c.R, c.M);
  fill(assignment, 0.0);
  out.assignment = REAL(assignment);
  REAL(put(result.list, 6, allocate_vector(REALSXP, 1, "total")))[0] =
      static_cast<double>(out.kept);
  result.acceptance = put(result.list, 8, allocate_vector(REALSXP, 2, "hyper"));
  set_names(result.acceptance, kAcceptanceNames, 2);
  fill(result.acceptance, NA_REAL);
  return result;
}

SEXP double_vector(const double *values, long long length, const char *argument) {
  SEXP x = allocate_vector(REALSXP, length, argument);
  std::memcpy(REAL(x), values, static_cast<size_t>(length) * sizeof(double));
  return x;
}

template <class Value>
void widen(SEXP x, const std::vector<Value> &values) {
  double *out = REAL(x);
  for (size_t i = 0; i < values.size(); ++i) out[i] = values[i];
}

void write_last(const MixtureCall &c, const MixtureState &s, SEXP list) {
  SEXP last = put(list, 7, allocate_vector(VECSXP, 5, "pools"));
  set_names(last, kStateNames, 5);
  SEXP theta = put(last, 0, allocate_vector(REALSXP, static_cast<long long>(c.R) * c.M, "pools"));
  widen(theta, s.theta);
  set_dim(theta, c.R, c.M);
  SEXP q = put(last, 1, allocate_vector(REALSXP, static_cast<long long>(c.H) * c.R, "sources"));
  widen(q, s.q);
  set_dim(q, c.H, c.R);
  if (!c.hierarchical) {
    put(last, 4, allocate_vector(REALSXP, 0, "hyper"));
    return;
  }
  put(last, 2, double_vector(s.mu.data(), c.R, "hyper"));
  put(last, 3, double_vector(&s.concentration, 1, "hyper"));
  const Tuning &t = s.tuning;
  const double tuning[5] = {t.log_scale_mean, t.log_scale_concentration,
                            t.window_sweeps, t.window_accepted_mean,
                            t.window_accepted_concentration};
  put(last, 4, double_vector(tuning, 5, "hyper"));
}

void write_acceptance(const HyperAcceptance &a, SEXP acceptance) {
  double *rates = REAL(acceptance);
  if (a.mean_attempts > 0) rates[0] = a.mean_accepted / a.mean_attempts;
  if (a.concentration_attempts > 0)
    rates[1] = a.concentration_accepted / a.concentration_attempts;
}

MixtureModel make_model(const MixtureCall &c) {
  MixtureModel m;
  m.H = c.H;
  m.R = c.R;
  m.M = c.M;
  m.pools = c.pools;
  m.sources = c.sources;
  m.hierarchical = c.hierarchical;
  m.shape = c.shape;
  m.rate = c.rate;
  m.conditional = c.conditional;
  m.one_pool_chain = c.M == 1 && !c.hierarchical && !c.conditional &&
                     c.H <= MAXHAP && c.R <= MAXROOK;
  if (!c.hierarchical) m.contribution_prior.assign(c.contrib_prior, c.contrib_prior + c.R);
  return m;
}

bool prefix_too_long(const char *prefix) {
  return prefix != nullptr && strnlen(prefix, kTracePrefixLimit + 1) > kTracePrefixLimit;
}

struct RunOutcome {
  int status = kCompleted;
  std::string message;
};

RunOutcome run(const MixtureCall &c, const CallResult &result) {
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
    MixtureSettings settings;
    settings.burnin = c.burnin;
    settings.total = c.total;
    settings.thin = c.thin;
    settings.start = c.start;
    settings.fresh = Rf_isNull(c.state);
    settings.adapt = c.adapt;
    settings.trace_prefix = c.trace_prefix;
    settings.print_every = c.print_every;
    HyperAcceptance acceptance;
    outcome.status = run_mixture(model, settings, state, result.outputs, messages, acceptance);
    if (c.hierarchical) write_acceptance(acceptance, result.acceptance);
    if (outcome.status == kCompleted || outcome.status == kTraceWriteFailed)
      write_last(c, state, result.list);
  }
  outcome.message = messages.collected();
  return outcome;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_mixture_run(SEXP pools, SEXP sources, SEXP prior_scale,
                                     SEXP contrib_prior, SEXP hyper,
                                     SEXP conditional, SEXP burnin, SEXP total,
                                     SEXP thin, SEXP start, SEXP state,
                                     SEXP adapt, SEXP keep_frequencies,
                                     SEXP trace_prefix, SEXP print_every) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    const SEXP args[] = {pools, sources, prior_scale, contrib_prior, hyper,
                         conditional, burnin, total, thin, start, state,
                         adapt, keep_frequencies, trace_prefix, print_every};
    MixtureCall c = read_mixture_arguments(args);
    CallResult result = allocate_result(c);
    Protected keep(result.list);
    RunOutcome outcome = run(c, result);
    INTEGER(put(result.list, 0, allocate_vector(INTSXP, 1, "pools")))[0] = outcome.status;
    put(result.list, 1, make_string(outcome.message.c_str()));
    return result.list;
  });
}
