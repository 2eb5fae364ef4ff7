/*
 * Turns the R objects of a sampler call into checked C++ arguments, raising an error that names
 * the offending argument at the first failure. read_mixture_arguments() takes the dimensions from
 * the matrices, then the settings that are checked against them; contribution_model() and
 * chain_settings() repackage the result for the sampler. An earlier run's state is only checked to
 * be a list at that stage, and its contents are read separately by read_mixture_state(), once the
 * dimensions are known.
 */
#include "sampler/mixture_arguments.h"

#include <cmath>

#include "call_arguments.h"
#include "r_boundary.h"
#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

[[noreturn]] void refuse(const char *name, const char *what) {
  raise_error(ErrorKind::kArgument, name, "'%s' %s", name, what);
}

int count_at_least(SEXP x, const char *name, int least) {
  int value = count_scalar(x, name);
  if (value < least)
    raise_error(ErrorKind::kArgument, name, "'%s' must be at least %d", name, least);
  return value;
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
      // A tiny positive double such as 1e-60 passes the first test but rounds to zero as a float,
      // so positivity is tested again on the stored value.
      if (!(out[at] > 0))
        raise_error(ErrorKind::kArgument, "state",
                    "'state$%s' must hold positive, finite proportions", field);
      sum += out[at];
    }
    // Adds up the rounded values with a tolerance that absorbs float rounding: a column summing to
    // 0.9995 passes, one summing to 0.998 is refused.
    if (!(std::fabs(sum - 1.0) <= 1e-3))
      raise_error(ErrorKind::kArgument, "state",
                  "every column of 'state$%s' must sum to 1", field);
  }
}

}  // namespace

// Type and exact length are checked before the data is handed out, because callers index it by the
// model's dimensions without further checks. Integer vectors are refused, not converted.
const double *state_field(const NamedList &state, const char *field, long long length) {
  SEXP x = state.find(field);
  if (x == nullptr || TYPEOF(x) != REALSXP || XLENGTH(x) != length)
    raise_error(ErrorKind::kArgument, "state",
                "'state$%s' must be a double vector of length %lld", field, length);
  return real_data(x);
}

// c.R and c.M must already be set: the prior is read against them and the range of start depends
// on c.R.
void read_chain_arguments(SEXP prior, const NamedList &settings, ChainArguments &c) {
  c.prior = read_contribution_prior(prior, c.R, c.M);
  c.conditional = flag_scalar(settings.get("conditional"), "conditional");
  c.burnin = count_at_least(settings.get("burnin"), "burnin", 0);
  c.total = count_at_least(settings.get("total"), "total", 0);
  c.thin = count_at_least(settings.get("thin"), "thin", 1);
  c.start = count_scalar(settings.get("start"), "start");
  c.state = settings.get_or_null("state");
  if (!Rf_isNull(c.state) && TYPEOF(c.state) != VECSXP)
    refuse("state", "must be NULL or the 'last' list of an earlier run");
  // start matters only for a fresh chain, so its range is not checked when a state is supplied.
  // With R = 3 the accepted values run from -1 to 3.
  if (Rf_isNull(c.state) && (c.start < -1 || c.start > c.R))
    raise_error(ErrorKind::kArgument, "start",
                "'start' must be -1, 0 or a source from 1 to %d", c.R);
  c.adapt = flag_scalar(settings.get("adapt"), "adapt");
  c.keep_frequencies = flag_scalar(settings.get("keep_frequencies"), "keep_frequencies");
}

int read_print_every(const NamedList &settings) {
  return count_scalar(settings.get("print_every"), "print_every");
}

ContributionModel contribution_model(const ChainArguments &c) {
  ContributionModel m;
  m.R = c.R;
  m.M = c.M;
  m.prior = c.prior;
  return m;
}

MixtureSettings chain_settings(const ChainArguments &c) {
  MixtureSettings settings;
  settings.burnin = c.burnin;
  settings.total = c.total;
  settings.thin = c.thin;
  settings.start = c.start;
  // A run counts as fresh exactly when no earlier state was passed.
  settings.fresh = Rf_isNull(c.state);
  settings.adapt = c.adapt;
  return settings;
}

MixtureCall read_mixture_arguments(SEXP pools, SEXP sources, SEXP prior_scale,
                                   SEXP prior, SEXP settings_list) {
  MixtureCall c;
  // Reading pools sets H and M, and reading sources sets R. The row counts are compared next, so
  // that both matrices describe the same H rows before anything else relies on them.
  c.pools = count_matrix(pools, "pools", c.H, c.M);
  int source_rows = 0;
  c.sources = count_matrix(sources, "sources", source_rows, c.R);
  if (source_rows != c.H) refuse("sources", "must have one row per row of 'pools'");
  if (c.R < 1) refuse("sources", "must have at least one column");
  c.prior_scale = real_scalar(prior_scale, "prior_scale");
  // The negated range test also refuses NaN, which would slip through a pair of plain less-than
  // and greater-than checks.
  if (!(c.prior_scale >= kSmallestPriorScale && c.prior_scale <= kLargestPriorScale))
    refuse("prior_scale", "must be between 1e-30 and 1e30");
  const NamedList settings(settings_list, "settings");
  read_chain_arguments(prior, settings, c);
  SEXP trace_prefix = settings.get_or_null("trace_prefix");
  if (!Rf_isNull(trace_prefix)) c.trace_prefix = string_scalar(trace_prefix, "trace_prefix");
  c.print_every = read_print_every(settings);
  return c;
}

// Fills theta and the prior's state, but hands q back as raw doubles checked only for type and
// length. Its layout depends on the kind of data, so the caller passes q_length and must validate
// and convert the values itself.
const double *read_chain_state(SEXP state, const ChainArguments &c,
                               long long q_length, MixtureState &s) {
  const NamedList last(state, "state");
  const double *theta = state_field(last, "theta", static_cast<long long>(c.R) * c.M);
  const double *q = state_field(last, "q", q_length);
  read_proportions(theta, c.R, c.M, "theta", s.theta);
  read_prior_state(c.prior, last, c.R, s);
  return q;
}

void read_mixture_state(SEXP state, const MixtureCall &c, MixtureState &s) {
  const double *q = read_chain_state(state, c, static_cast<long long>(c.H) * c.R, s);
  // Here q holds one column of H frequencies per source, so each source's column must sum to 1.
  read_proportions(q, c.H, c.R, "q", s.q);
}

}  // namespace brelmora
