/*
 * Gathers the counts path's R arguments into one CountsCall, and reads an earlier call's state
 * back into a ChainState. The matrices come first because they set H, M and R, which the later
 * checks and the state's reading rely on. CountsCall holds bare pointers and owns none of the data
 * behind them.
 */
#include "sampler/counts_arguments.h"

#include <cstring>

#include "call_arguments.h"
#include "named_list.h"
#include "r_boundary.h"
#include "sampler/chain_last.h"
#include "sampler/trace_files.h"

namespace brelmora {
namespace {

[[noreturn]] void refuse(const char *name, const char *what) {
  raise_error(ErrorKind::kArgument, name, "'%s' %s", name, what);
}

}  // namespace

CountsCall read_counts_arguments(SEXP pools, SEXP sources, SEXP prior_scale, SEXP prior,
                                 SEXP settings_list) {
  CountsCall c;
  c.pools = count_matrix(pools, "pools", c.H, c.M);
  // The sources' row count goes into its own variable so that it can be compared with H from pools
  // instead of overwriting it.
  int source_rows = 0;
  c.sources = count_matrix(sources, "sources", source_rows, c.R);
  if (source_rows != c.H) refuse("sources", "must have one row per row of 'pools'");
  if (c.R < 1) refuse("sources", "must have at least one column");
  c.prior_scale = real_scalar(prior_scale, "prior_scale");
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(c.prior_scale >= kSmallestPriorScale && c.prior_scale <= kLargestPriorScale))
    refuse("prior_scale", "must be between 1e-30 and 1e30");
  const NamedList settings(settings_list, "settings");
  read_chain_arguments(prior, settings, c);
  SEXP trace_prefix = settings.get_or_null("trace_prefix");
  if (!Rf_isNull(trace_prefix)) c.trace_prefix = string_scalar(trace_prefix, "trace_prefix");
  // strnlen stops one byte past the limit, enough to tell a prefix of exactly kTracePrefixLimit
  // bytes, which passes, from a longer one.
  if (c.trace_prefix != nullptr &&
      strnlen(c.trace_prefix, kTracePrefixLimit + 1) > kTracePrefixLimit)
    raise_error(ErrorKind::kArgument, "trace_prefix",
                "the trace prefix is longer than %d bytes", static_cast<int>(kTracePrefixLimit));
  c.print_every = read_print_every(settings);
  return c;
}

void read_counts_state(SEXP state, const CountsCall &c, ChainState &s) {
  const double *q = read_chain_state(state, c, c.H, s);
  read_proportions(q, c.H, c.R, "q", s.q);
}

}  // namespace brelmora
