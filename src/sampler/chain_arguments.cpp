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

}  // namespace

void read_chain_arguments(SEXP prior, const NamedList &settings, ChainArguments &c) {
  c.prior = read_contribution_prior(prior, c.R, c.M);
  c.conditional = flag_scalar(settings.get("conditional"), "conditional");
  c.burnin = count_at_least(settings.get("burnin"), "burnin", 0);
  c.total = count_at_least(settings.get("total"), "total", 0);
  c.thin = count_at_least(settings.get("thin"), "thin", 1);
  c.start = count_scalar(settings.get("start"), "start");
  c.state = settings.get_or_null("state");
  if (!Rf_isNull(c.state) && TYPEOF(c.state) != VECSXP)
    raise_error(ErrorKind::kArgument, "state",
                "'state' must be NULL or the 'last' list of an earlier run");
  if (Rf_isNull(c.state) && (c.start < -1 || c.start > c.R))
    raise_error(ErrorKind::kArgument, "start",
                "'start' must be -1, 0 or a source from 1 to %d", c.R);
  c.adapt = flag_scalar(settings.get("adapt"), "adapt");
  c.keep_frequencies = flag_scalar(settings.get("keep_frequencies"), "keep_frequencies");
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
  return settings;
}

}  // namespace brelmora
