// The sampler's entry for R's .Call. It runs the sampler of gibbswrap and
// hands back list(status, message, draws, last): the status (8 when a
// deviate's error ended the run), the messages that gibbswrap prints, a
// matrix with a row for every recorded sweep, written in place, and the
// state after the last sweep.
#include <memory>
#include <string>

#include "brelmora.h"
#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "sampler/one_pool/r_copies.h"
#include "sampler/one_pool/one_pool_recorder.h"
#include "sampler/one_pool/gibbs.h"
#include "sampler/status.h"

namespace brelmora {
namespace {

// The checked arguments; pointers into R's vectors.
struct GibbsCall {
  int H;
  int R;
  const int *pool;
  const int *sources;  // H x R, column-major
  double prior_scale;
  int burnin;
  int total;
  int thin;
  int start;
  const double *dprior;
  const double *fval0;         // null for a fresh start
  const double *rookfreqval0;  // H x R, null for a fresh start
  const char *trace_prefix;    // null: no trace files
  int print_every;
};

// A vector of counts whose length gives a size.
const int *count_vector(SEXP x, const char *name, int &length) {
  expect_type(x, INTSXP, name);
  length = int_length(x, name);
  const int *values = int_data(x);
  expect_no_na(values, length, name);
  return values;
}

// The starting state: both given, or both NULL.
void read_start_state(SEXP fval0, SEXP rookfreqval0, const GibbsCall &c,
                      const double *&f, const double *&q) {
  f = q = nullptr;
  if (Rf_isNull(fval0) != Rf_isNull(rookfreqval0)) {
    const char *missing = Rf_isNull(fval0) ? "fval0" : "rookfreqval0";
    raise_error(ErrorKind::kArgument, missing,
                "'fval0' and 'rookfreqval0' must both be given or both be NULL");
  }
  if (Rf_isNull(fval0)) return;
  expect_type(fval0, REALSXP, "fval0");
  expect_length(fval0, c.R, "fval0");
  expect_type(rookfreqval0, REALSXP, "rookfreqval0");
  expect_length(rookfreqval0, static_cast<long long>(c.H) * c.R, "rookfreqval0");
  f = real_data(fval0);
  q = real_data(rookfreqval0);
}

GibbsCall read_arguments(SEXP pool, SEXP sources, SEXP prior_scale, SEXP burnin,
                         SEXP total, SEXP thin, SEXP start, SEXP dprior,
                         SEXP fval0, SEXP rookfreqval0, SEXP trace_prefix,
                         SEXP print_every) {
  GibbsCall c{};
  c.pool = count_vector(pool, "pool", c.H);
  expect_type(dprior, REALSXP, "dprior");
  c.R = int_length(dprior, "dprior");
  expect_type(sources, INTSXP, "sources");
  expect_length(sources, static_cast<long long>(c.H) * c.R, "sources");
  c.sources = int_data(sources);
  expect_no_na(c.sources, static_cast<long long>(c.H) * c.R, "sources");
  c.prior_scale = real_scalar(prior_scale, "prior_scale");
  c.burnin = count_scalar(burnin, "burnin");
  c.total = count_scalar(total, "total");
  c.thin = count_scalar(thin, "thin");
  c.start = count_scalar(start, "start");
  c.dprior = real_data(dprior);
  read_start_state(fval0, rookfreqval0, c, c.fval0, c.rookfreqval0);
  if (!Rf_isNull(trace_prefix))
    c.trace_prefix = string_scalar(trace_prefix, "trace_prefix");
  c.print_every = count_scalar(print_every, "print_every");
  return c;
}

// One row per recorded sweep; none for a run that the sampler refuses
// before it looks at the sweeps (over capacity, thin below 1).
long long draw_rows(const GibbsCall &c) {
  if (c.H > MAXHAP || c.R > MAXROOK || c.thin < 1) return 0;
  return recorded_sweeps(c.burnin, c.total, c.thin).count;
}

// The result list, its vectors allocated and filled with NA: rows that no
// sweep reaches, and the last state of a run that did not end normally,
// stay NA.
struct CallResult {
  SEXP list;
  SEXP status;
  SEXP draws;
  SEXP fval;
  SEXP rookfreqval;
};

CallResult allocate_result(const GibbsCall &c) {
  long long columns = static_cast<long long>(c.R) * (c.H + 1);
  long long rows = draw_rows(c);
  CallResult r{};
  r.list = allocate_vector(VECSXP, 4, "pool");
  Protected list(r.list);
  r.status = allocate_vector(INTSXP, 1, "pool");
  SET_VECTOR_ELT(r.list, 0, r.status);
  r.draws = allocate_matrix(REALSXP, rows, columns, "total");
  SET_VECTOR_ELT(r.list, 2, r.draws);
  SEXP last = allocate_vector(VECSXP, 2, "dprior");
  SET_VECTOR_ELT(r.list, 3, last);
  r.fval = allocate_vector(REALSXP, c.R, "dprior");
  SET_VECTOR_ELT(last, 0, r.fval);
  r.rookfreqval = allocate_vector(REALSXP, static_cast<long long>(c.H) * c.R, "pool");
  SET_VECTOR_ELT(last, 1, r.rookfreqval);
  SEXP list_sexp = r.list;
  guarded_call([list_sexp, last] {
    SEXP names = PROTECT(Rf_allocVector(STRSXP, 4));
    SET_STRING_ELT(names, 0, Rf_mkChar("status"));
    SET_STRING_ELT(names, 1, Rf_mkChar("message"));
    SET_STRING_ELT(names, 2, Rf_mkChar("draws"));
    SET_STRING_ELT(names, 3, Rf_mkChar("last"));
    Rf_setAttrib(list_sexp, R_NamesSymbol, names);
    SEXP last_names = PROTECT(Rf_allocVector(STRSXP, 2));
    SET_STRING_ELT(last_names, 0, Rf_mkChar("fval"));
    SET_STRING_ELT(last_names, 1, Rf_mkChar("rookfreqval"));
    Rf_setAttrib(last, R_NamesSymbol, last_names);
    UNPROTECT(2);
  });
  for (SEXP v : {r.draws, r.fval, r.rookfreqval}) {
    double *values = REAL(v);
    for (R_xlen_t i = 0, n = XLENGTH(v); i < n; ++i) values[i] = NA_REAL;
  }
  return r;
}

// The state as R sees it: contributions, and the H x R frequencies
// column-major.
void write_last_state(const OnePoolState &state, int H, int R, SEXP fval,
                      SEXP rookfreqval) {
  if (H > MAXHAP || R > MAXROOK) return;
  double *f = REAL(fval);
  double *q = REAL(rookfreqval);
  for (int r = 0; r < R; ++r) {
    f[r] = state.fval[r];
    for (int h = 0; h < H; ++h) q[h + r * H] = state.rookfreqval[r * MAXHAP + h];
  }
}

std::string without_line_end(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct RunOutcome {
  int status;
  std::string message;
};

RunOutcome run(const GibbsCall &c, const CallResult &result) {
  // About 120 kB of copies and 40 kB of state: on the heap, not R's stack.
  auto copies = std::make_unique<RCopies>();
  copy_from_r(c.H, c.R, c.sources, c.dprior, c.fval0, c.rookfreqval0, *copies);
  GibbsSettings s{c.H,
                  c.R,
                  static_cast<float>(c.prior_scale),
                  c.burnin,
                  c.total,
                  c.pool,
                  copies->rooksamp,
                  c.start,
                  c.thin,
                  copies->dprior,
                  REAL(result.draws),
                  c.trace_prefix != nullptr ? 1 : 0,
                  c.trace_prefix != nullptr ? c.trace_prefix : "",
                  1,
                  c.print_every,
                  c.fval0 != nullptr ? 1 : 0,
                  copies->fval0,
                  copies->rookfreqval0};
  RunMessages messages(true);
  auto last = std::make_unique<OnePoolState>();
  CallRun call{last.get()};
  RunOutcome outcome;
  try {
    outcome.status = run_gibbs(s, messages, &call);
    outcome.message = messages.collected();
  } catch (const RError &error) {
    // Only a deviate's error ends a run by RError: the sampler's status 8.
    outcome.status = kDeviateError;
    std::string before = messages.collected();
    outcome.message = (before.empty() ? "" : before + "\n") + without_line_end(error.what());
  }
  if (outcome.status == kCompleted || outcome.status == kTraceWriteFailed)
    write_last_state(*last, c.H, c.R, result.fval, result.rookfreqval);
  return outcome;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_gibbs_run(SEXP pool, SEXP sources, SEXP prior_scale,
                                   SEXP burnin, SEXP total, SEXP thin,
                                   SEXP start, SEXP dprior, SEXP fval0,
                                   SEXP rookfreqval0, SEXP trace_prefix,
                                   SEXP print_every) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    GibbsCall c = read_arguments(pool, sources, prior_scale, burnin, total, thin,
                                 start, dprior, fval0, rookfreqval0,
                                 trace_prefix, print_every);
    CallResult result = allocate_result(c);
    Protected keep(result.list);
    RunOutcome outcome = run(c, result);
    INTEGER(result.status)[0] = outcome.status;
    SET_VECTOR_ELT(result.list, 1, make_string(outcome.message.c_str()));
    return result.list;
  });
}
