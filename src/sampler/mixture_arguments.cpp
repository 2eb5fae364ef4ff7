#include "sampler/mixture_arguments.h"

#include <cmath>
#include <cstring>

#include "call_arguments.h"
#include "r_boundary.h"
#include "sampler/hyper_update.h"

namespace brelmora {
namespace {

constexpr double kLargestContributionPrior = 1e30;
constexpr int kTuningLength = 5;

[[noreturn]] void refuse(const char *name, const char *what) {
  raise_error(ErrorKind::kArgument, name, "'%s' %s", name, what);
}

struct FlagRequest {
  SEXP x;
  int value;
};

void fetch_flag(void *request) {
  auto *r = static_cast<FlagRequest *>(request);
  r->value = LOGICAL_ELT(r->x, 0);
}

bool flag_scalar(SEXP x, const char *name) {
  if (TYPEOF(x) != LGLSXP || XLENGTH(x) != 1) refuse(name, "must be TRUE or FALSE");
  // An ALTREP logical may run R code to give its element.
  FlagRequest request{x, NA_LOGICAL};
  if (ALTREP(x))
    guarded(fetch_flag, &request);
  else
    fetch_flag(&request);
  int value = request.value;
  if (value == NA_LOGICAL) refuse(name, "must be TRUE or FALSE");
  return value != 0;
}

int count_at_least(SEXP x, const char *name, int least) {
  int value = count_scalar(x, name);
  if (value < least)
    raise_error(ErrorKind::kArgument, name, "'%s' must be at least %d", name, least);
  return value;
}

void read_contrib_prior(SEXP x, ChainArguments &c) {
  const char *name = "contrib_prior";
  expect_type(x, REALSXP, name);
  expect_length(x, c.R, name);
  const double *prior = real_data(x);
  double sum = 0.0;
  for (int r = 0; r < c.R; ++r) {
    if (!(prior[r] >= 0 && prior[r] <= kLargestContributionPrior))
      refuse(name, "must hold numbers from 0 to 1e30");
    sum += static_cast<float>(prior[r]);
  }
  // The sampler holds the prior in single precision.
  if (!(sum > 0)) refuse(name, "must have an entry that is positive in single precision (above 1e-45)");
  c.contrib_prior = prior;
}

void read_hyper(SEXP x, ChainArguments &c) {
  const char *name = "hyper";
  expect_type(x, REALSXP, name);
  expect_length(x, 2, name);
  const double *values = real_data(x);
  c.shape = values[0];
  c.rate = values[1];
  const double start = c.shape / c.rate;
  if (!(std::isfinite(c.shape) && c.shape > 0 && std::isfinite(c.rate) && c.rate > 0))
    refuse(name, "must hold a positive, finite shape and rate");
  if (!(start <= kLargestConcentration && start / c.R >= kSmallestHyperShape))
    refuse(name, "must have shape / rate (the starting concentration) at most 1e100 "
                 "and, divided by the number of sources, at least 1e-300");
}

// The elements of a list by name, found in one guarded pass over its names.
struct StateFields {
  SEXP list;
  SEXP theta, q, mu, concentration, tuning;
};

void find_state_fields(void *data) {
  auto *f = static_cast<StateFields *>(data);
  SEXP names = Rf_getAttrib(f->list, R_NamesSymbol);
  if (TYPEOF(names) != STRSXP) return;
  const R_xlen_t n = XLENGTH(names);
  for (R_xlen_t i = 0; i < n && i < XLENGTH(f->list); ++i) {
    const char *name = CHAR(STRING_ELT(names, i));
    SEXP element = VECTOR_ELT(f->list, i);
    if (std::strcmp(name, "theta") == 0) f->theta = element;
    else if (std::strcmp(name, "q") == 0) f->q = element;
    else if (std::strcmp(name, "mu") == 0) f->mu = element;
    else if (std::strcmp(name, "concentration") == 0) f->concentration = element;
    else if (std::strcmp(name, "tuning") == 0) f->tuning = element;
  }
}

const double *state_field(SEXP x, long long length, const char *field) {
  if (x == nullptr || TYPEOF(x) != REALSXP || XLENGTH(x) != length)
    raise_error(ErrorKind::kArgument, "state",
                "'state$%s' must be a double vector of length %lld", field, length);
  return real_data(x);
}

// count columns of `size` proportions, each positive and finite once
// rounded to float, each column summing to 1.
void read_proportions(const double *values, int size, int count,
                      const char *field, std::vector<float> &out) {
  out.assign(static_cast<size_t>(size) * count, 0.0f);
  for (int k = 0; k < count; ++k) {
    double sum = 0.0;
    for (int i = 0; i < size; ++i) {
      const size_t at = static_cast<size_t>(k) * size + i;
      // Only values within the range of float are converted to it.
      if (!(values[at] > 0 && values[at] <= 2))
        raise_error(ErrorKind::kArgument, "state",
                    "'state$%s' must hold positive, finite proportions", field);
      out[at] = static_cast<float>(values[at]);
      if (!(out[at] > 0))
        raise_error(ErrorKind::kArgument, "state",
                    "'state$%s' must hold positive, finite proportions", field);
      sum += out[at];
    }
    if (!(std::fabs(sum - 1.0) <= 1e-3))
      raise_error(ErrorKind::kArgument, "state",
                  "every column of 'state$%s' must sum to 1", field);
  }
}

void read_hyper_state(const StateFields &f, const ChainArguments &c, MixtureState &s) {
  const double *mu = state_field(f.mu, c.R, "mu");
  const double concentration = state_field(f.concentration, 1, "concentration")[0];
  const double *tuning = state_field(f.tuning, kTuningLength, "tuning");
  if (!(concentration > 0 && concentration <= kLargestConcentration))
    refuse("state", "must have a positive concentration of at most 1e100");
  s.concentration = concentration;
  s.mu.assign(mu, mu + c.R);
  double sum = 0.0;
  for (double m : s.mu) {
    if (!(std::isfinite(m) && concentration * m >= kSmallestHyperShape))
      refuse("state", "must have a mean whose entries times the concentration are at least 1e-300");
    sum += m;
  }
  if (!(std::fabs(sum - 1.0) <= 1e-6)) refuse("state", "must have a mean that sums to 1");
  for (int i = 0; i < kTuningLength; ++i)
    if (!std::isfinite(tuning[i])) refuse("state", "must have finite tuning values");
  Tuning &t = s.tuning;
  t.log_scale_mean = tuning[0];
  t.log_scale_concentration = tuning[1];
  t.window_sweeps = tuning[2];
  t.window_accepted_mean = tuning[3];
  t.window_accepted_concentration = tuning[4];
  const double steps = t.window_sweeps * kHyperStepsPerSweep;
  const bool counts_ok = t.window_sweeps >= 0 && t.window_sweeps < kTuningWindowSweeps &&
                         t.window_accepted_mean >= 0 && t.window_accepted_mean <= steps &&
                         t.window_accepted_concentration >= 0 &&
                         t.window_accepted_concentration <= steps;
  if (!counts_ok) refuse("state", "must have tuning counts of a window of 50 sweeps");
}

}  // namespace

void read_chain_arguments(const SEXP *a, ChainArguments &c) {
  c.hierarchical = !Rf_isNull(a[1]);
  if (c.hierarchical)
    read_hyper(a[1], c);
  else
    read_contrib_prior(a[0], c);
  c.conditional = flag_scalar(a[2], "conditional");
  c.burnin = count_at_least(a[3], "burnin", 0);
  c.total = count_at_least(a[4], "total", 0);
  c.thin = count_at_least(a[5], "thin", 1);
  c.start = count_scalar(a[6], "start");
  c.state = a[7];
  if (!Rf_isNull(c.state) && TYPEOF(c.state) != VECSXP)
    refuse("state", "must be NULL or the 'last' list of an earlier run");
  if (Rf_isNull(c.state) && (c.start < -1 || c.start > c.R))
    raise_error(ErrorKind::kArgument, "start",
                "'start' must be -1, 0 or a source from 1 to %d", c.R);
  c.adapt = flag_scalar(a[8], "adapt");
  c.keep_frequencies = flag_scalar(a[9], "keep_frequencies");
}

int read_print_every(SEXP x) { return count_scalar(x, "print_every"); }

ContributionModel contribution_model(const ChainArguments &c) {
  ContributionModel m;
  m.R = c.R;
  m.M = c.M;
  m.hierarchical = c.hierarchical;
  m.shape = c.shape;
  m.rate = c.rate;
  if (!c.hierarchical) m.contribution_prior.assign(c.contrib_prior, c.contrib_prior + c.R);
  return m;
}

MixtureSettings chain_settings(const ChainArguments &c) {
  MixtureSettings settings;
  settings.burnin = c.burnin;
  settings.total = c.total;
  settings.thin = c.thin;
  settings.start = c.start;
  settings.fresh = Rf_isNull(c.state);
  settings.adapt = c.adapt;
  return settings;
}

MixtureCall read_mixture_arguments(const SEXP *a) {
  MixtureCall c;
  c.pools = count_matrix(a[0], "pools", c.H, c.M);
  int source_rows = 0;
  c.sources = count_matrix(a[1], "sources", source_rows, c.R);
  if (source_rows != c.H) refuse("sources", "must have one row per row of 'pools'");
  if (c.R < 1) refuse("sources", "must have at least one column");
  c.prior_scale = real_scalar(a[2], "prior_scale");
  if (!(c.prior_scale >= kSmallestPriorScale && c.prior_scale <= kLargestPriorScale))
    refuse("prior_scale", "must be between 1e-30 and 1e30");
  read_chain_arguments(a + 3, c);
  if (!Rf_isNull(a[13])) c.trace_prefix = string_scalar(a[13], "trace_prefix");
  c.print_every = read_print_every(a[14]);
  return c;
}

const double *read_chain_state(SEXP state, const ChainArguments &c,
                               long long q_length, MixtureState &s) {
  StateFields f{state, nullptr, nullptr, nullptr, nullptr, nullptr};
  guarded(find_state_fields, &f);
  const double *theta = state_field(f.theta, static_cast<long long>(c.R) * c.M, "theta");
  const double *q = state_field(f.q, q_length, "q");
  read_proportions(theta, c.R, c.M, "theta", s.theta);
  if (c.hierarchical) read_hyper_state(f, c, s);
  return q;
}

void read_mixture_state(SEXP state, const MixtureCall &c, MixtureState &s) {
  const double *q = read_chain_state(state, c, static_cast<long long>(c.H) * c.R, s);
  read_proportions(q, c.H, c.R, "q", s.q);
}

}  // namespace brelmora
