/*
 * Turns the R arguments of a chain call into a ChainArguments, refusing a bad value with an error
 * that names its setting. c.R and c.M must be set beforehand, because the prior, the range of
 * start and the shape of the known counts are checked against them. chain_settings then copies the
 * checked values into the form run_chain takes; print_every stays at its default of 0 there and is
 * read apart.
 */
#include "sampler/chain_arguments.h"

#include "call_arguments.h"
#include "r_boundary.h"

namespace brelmora {
namespace {

int count_at_least(SEXP x, const char *name, int least) {
  int value = count_scalar(x, name);
  if (value < least)
    raise_error(ErrorKind::kArgument, name, "'%s' must be at least %d", name, least);
  return value;
}

// The counts of pool animals of known origin, an R x M integer matrix, as
// M rows of R floats; none (NULL, or every count 0) is empty.
std::vector<float> read_known_counts(SEXP x, int R, int M) {
  std::vector<float> known;
  if (Rf_isNull(x)) return known;
  int rows = 0, columns = 0;
  const int *counts = count_matrix(x, "known", rows, columns);
  if (rows != R || columns != M)
    raise_error(ErrorKind::kArgument, "known",
                "'known' must be a %d x %d matrix (sources x pools), not %d x %d", R, M,
                rows, columns);
  // Formed in long long because R * M may exceed the range of int.
  const long long n = static_cast<long long>(R) * M;
  bool any = false;
  for (long long i = 0; i < n; ++i) any = any || counts[i] > 0;
  // R stores matrices by column and each column is a pool, so the flat copy already has pool j's
  // counts at j * R: with R = 3, pool 1 starts at element 3.
  if (any) known.assign(counts, counts + n);
  return known;
}

}  // namespace

void read_chain_arguments(SEXP prior, const NamedList &settings, ChainArguments &c) {
  c.prior = read_contribution_prior(prior, c.R, c.M);
  c.conditional = flag_scalar(settings.get("conditional"), "conditional");
  c.burnin = count_at_least(settings.get("burnin"), "burnin", 0);
  c.total = count_at_least(settings.get("total"), "total", 0);
  // recorded_sweep takes a remainder by thin, so 0 must not get through.
  c.thin = count_at_least(settings.get("thin"), "thin", 1);
  c.start = count_scalar(settings.get("start"), "start");
  // Only the list type is checked here; read_chain_state checks the fields.
  c.state = settings.get_or_null("state");
  if (!Rf_isNull(c.state) && TYPEOF(c.state) != VECSXP)
    raise_error(ErrorKind::kArgument, "state",
                "'state' must be NULL or the 'last' list of an earlier run");
  // start matters for a fresh start only, so its range is left unchecked when a state is given.
  if (Rf_isNull(c.state) && (c.start < -1 || c.start > c.R))
    raise_error(ErrorKind::kArgument, "start",
                "'start' must be -1, 0 or a source from 1 to %d", c.R);
  c.adapt = flag_scalar(settings.get("adapt"), "adapt");
  c.keep_frequencies = flag_scalar(settings.get("keep_frequencies"), "keep_frequencies");
  c.known = read_known_counts(settings.get_or_null("known"), c.R, c.M);
  SEXP moves = settings.get_or_null("moves");
  c.moves = Rf_isNull(moves) ? 0 : count_at_least(moves, "moves", 0);
}

int read_print_every(const NamedList &settings) {
  return count_scalar(settings.get("print_every"), "print_every");
}

ChainSettings chain_settings(const ChainArguments &c) {
  ChainSettings settings;
  settings.burnin = c.burnin;
  settings.total = c.total;
  settings.thin = c.thin;
  settings.start = c.start;
  settings.fresh = Rf_isNull(c.state);
  settings.adapt = c.adapt;
  settings.moves = c.moves;
  return settings;
}

}  // namespace brelmora
