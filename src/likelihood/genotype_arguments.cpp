/*
 * Turns R arguments into plain pointers, numbers and a GenotypeLayout once they have passed their
 * checks. read_layout has to come first: its L and S are the sizes against which the genotype
 * matrix, the source counts and the allele prior are measured. A failed check raises an argument
 * error that names the argument at fault. For the genotype matrix only the shape is settled here,
 * not the allele codes.
 */
#include "likelihood/genotype_arguments.h"

#include <climits>
#include <cmath>

#include "call_arguments.h"
#include "r_boundary.h"

namespace brelmora {

GenotypeLayout read_layout(SEXP ploidy, SEXP n_alleles) {
  expect_type(ploidy, INTSXP, "ploidy");
  GenotypeLayout layout;
  layout.L = int_length(ploidy, "ploidy");
  if (layout.L < 1) raise_error(ErrorKind::kArgument, "ploidy", "'ploidy' must give at least one locus");
  expect_type(n_alleles, INTSXP, "n_alleles");
  expect_length(n_alleles, layout.L, "n_alleles");
  const int *p = int_data(ploidy);
  const int *A = int_data(n_alleles);
  layout.ploidy.assign(p, p + layout.L);
  layout.n_alleles.assign(A, A + layout.L);
  layout.offset.resize(static_cast<size_t>(layout.L));
  // The sum runs in 64 bits so that it can pass INT_MAX without overflow and be refused. Because
  // the test follows each addition, the next locus's offset fits an int. For n_alleles 3, 2, 4 the
  // offsets are 0, 3, 5 and S is 9.
  long long S = 0;
  for (int l = 0; l < layout.L; ++l) {
    if (p[l] != 1 && p[l] != 2)
      raise_error(ErrorKind::kArgument, "ploidy", "'ploidy' must be 1 or 2 at every locus");
    if (A[l] == NA_INTEGER || A[l] < 1)
      raise_error(ErrorKind::kArgument, "n_alleles",
                  "'n_alleles' must be at least 1 at every locus");
    layout.offset[l] = static_cast<int>(S);
    S += A[l];
    if (S > INT_MAX)
      raise_error(ErrorKind::kArgument, "n_alleles",
                  "'n_alleles' sums to more alleles than the library works with (%d)", INT_MAX);
  }
  layout.S = static_cast<int>(S);
  return layout;
}

const int *genotype_matrix(SEXP x, const char *name, const GenotypeLayout &layout,
                           int &N) {
  int columns = 0;
  matrix_extents(x, name, N, columns);
  // Doubling L in 64 bits avoids int overflow for a very long ploidy.
  if (columns != 2 * static_cast<long long>(layout.L))
    raise_error(ErrorKind::kArgument, name,
                "'%s' must have two columns per locus (%lld), not %d", name,
                2 * static_cast<long long>(layout.L), columns);
  return int_data(x);
}

const int *read_source_counts(SEXP x, const GenotypeLayout &layout, int &R) {
  const char *name = "source_counts";
  int rows = 0;
  const int *counts = count_matrix(x, name, rows, R);
  if (rows != layout.S)
    raise_error(ErrorKind::kArgument, name,
                "'%s' must have one row per allele of all loci (%d), not %d", name,
                layout.S, rows);
  if (R < 1) raise_error(ErrorKind::kArgument, name, "'%s' must have at least one column", name);
  return counts;
}

const double *read_allele_prior(SEXP x, const GenotypeLayout &layout) {
  const char *name = "allele_prior";
  expect_type(x, REALSXP, name);
  expect_length(x, layout.S, name);
  const double *prior = real_data(x);
  // Written as a negation so that NaN and NA, for which `> 0` is false, are refused too; infinity
  // passes the first test and fails the second.
  for (int a = 0; a < layout.S; ++a)
    if (!(prior[a] > 0 && std::isfinite(prior[a])))
      raise_error(ErrorKind::kArgument, name, "'%s' must hold positive, finite numbers", name);
  return prior;
}

int read_threads(SEXP x) {
  const int threads = count_scalar(x, "threads");
  if (threads < 1) raise_error(ErrorKind::kArgument, "threads", "'threads' must be at least 1");
  return threads;
}

}  // namespace brelmora
