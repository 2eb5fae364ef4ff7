/*
 * Checks the R arguments of a genotypes run and collects them in one struct, and reads back the
 * frequencies of a state being continued. The layout comes first because the genotype matrix,
 * source counts, allele prior and later the state are all read against it. The struct holds
 * pointers for the data, not copies made here.
 */
#include "sampler/genotypes_arguments.h"

#include <cmath>
#include <cstddef>

#include "call_arguments.h"
#include "likelihood/genotype_arguments.h"
#include "named_list.h"
#include "r_boundary.h"
#include "sampler/chain_last.h"

namespace brelmora {
namespace {

[[noreturn]] void refuse_state(const char *what) {
  raise_error(ErrorKind::kArgument, "state", "'state$q' %s", what);
}

const int *read_pool_of(SEXP x, int Np, int M) {
  const char *name = "pool_of";
  // Type and length are checked before the data pointer is read.
  expect_type(x, INTSXP, name);
  expect_length(x, Np, name);
  const int *pools = int_data(x);
  for (int i = 0; i < Np; ++i)
    if (pools[i] == NA_INTEGER || pools[i] < 1 || pools[i] > M)
      raise_error(ErrorKind::kArgument, name, "'%s' must hold pools from 1 to %d", name, M);
  return pools;
}

}  // namespace

GenotypesCall read_genotypes_arguments(const SEXP *a, SEXP prior, SEXP settings_list) {
  GenotypesCall c;
  c.layout = read_layout(a[3], a[4]);
  c.pool_alleles = genotype_matrix(a[0], "pool_alleles", c.layout, c.Np);
  // M must be known and at least 1 before pool_of, whose entries are checked against it.
  c.M = count_scalar(a[2], "M");
  if (c.M < 1) raise_error(ErrorKind::kArgument, "M", "'M' must be at least 1");
  c.pool_of = read_pool_of(a[1], c.Np, c.M);
  c.source_counts = read_source_counts(a[5], c.layout, c.R);
  c.allele_prior = read_allele_prior(a[6], c.layout);
  const NamedList settings(settings_list, "settings");
  read_chain_arguments(prior, settings, c);
  c.print_every = read_print_every(settings);
  c.threads = read_threads(settings.get("threads"));
  return c;
}

void read_genotypes_state(SEXP state, const GenotypesCall &c, ChainState &s) {
  const GenotypeLayout &layout = c.layout;
  const int R = c.R, S = layout.S;
  const double *q = read_chain_state(state, c, S, s);
  s.q.assign(static_cast<size_t>(R) * S, 0.0f);
  for (int r = 0; r < R; ++r) {
    float *row = s.q.data() + static_cast<std::ptrdiff_t>(r) * S;
    for (int l = 0; l < layout.L; ++l) {
      double sum = 0.0;
      for (int a = layout.offset[l]; a < layout.offset[l] + layout.n_alleles[l]; ++a) {
        // The negated test also refuses NaN, for which both comparisons are false.
        const double value = q[static_cast<std::ptrdiff_t>(r) * S + a];
        // Only values within the range of float are converted to it.
        if (!(value > 0 && value <= 2)) refuse_state("must hold positive, finite proportions");
        row[a] = static_cast<float>(value);
        // A positive double can still round to 0 as a float, as 1e-60 does, so the stored value is
        // tested again.
        if (!(row[a] > 0)) refuse_state("must hold positive, finite proportions");
        sum += row[a];
      }
      // Sums the stored floats, with room for rounding: 0.6 + 0.3995 passes, 0.6 + 0.39 is
      // refused.
      if (!(std::fabs(sum - 1.0) <= 1e-3))
        refuse_state("must sum to 1 over every locus's alleles of every source");
    }
  }
}

}  // namespace brelmora
