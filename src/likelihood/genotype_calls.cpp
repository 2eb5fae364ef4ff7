// The .Call entries of genotype likelihoods:
// - genotype_loglik: the N x R matrix of every animal's log predictive
//   probability (conditional model) of its typed loci under every source,
//   leave-one-out for the animals whose leave_out names their own source;
// - genotype_moments: list(mean, variance), L x R, of log P(G) for G drawn
//   from every source's predictive distribution at every locus.
#include <cstddef>
#include <vector>

#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "likelihood/genotype_arguments.h"
#include "likelihood/genotype_layout.h"
#include "likelihood/genotype_leave_out.h"
#include "likelihood/genotype_moments.h"
#include "likelihood/genotype_tables.h"
#include "r_boundary.h"

namespace brelmora {
namespace {

// leave_out: N integers, 0 (none) or a source 1..R.
const int *read_leave_out(SEXP x, int N, int R) {
  // R must already be known from source_counts, as it bounds the values. The length is checked
  // before the loop reads N of them.
  const char *name = "leave_out";
  expect_type(x, INTSXP, name);
  expect_length(x, N, name);
  const int *values = int_data(x);
  for (int i = 0; i < N; ++i)
    if (values[i] == NA_INTEGER || values[i] < 0 || values[i] > R)
      raise_error(ErrorKind::kArgument, name,
                  "'%s' must hold 0 or a source from 1 to %d for every row", name, R);
  return values;
}

// Scores the animals in two steps: sums of table rows under the full counts, then a replacement of
// the own-source cells. The order of reading matters: the layout gives the sizes for the two
// matrices, and these set the N and R that read_leave_out needs.
SEXP log_likelihood_matrix(SEXP alleles, SEXP ploidy, SEXP n_alleles,
                           SEXP source_counts, SEXP allele_prior, SEXP leave_out,
                           SEXP threads) {
  const GenotypeLayout layout = read_layout(ploidy, n_alleles);
  int N = 0, R = 0;
  const int *codes = genotype_matrix(alleles, "alleles", layout, N);
  const int *counts = read_source_counts(source_counts, layout, R);
  const double *prior = read_allele_prior(allele_prior, layout);
  const int *own_source = read_leave_out(leave_out, N, R);
  const int thread_count = read_threads(threads);

  const CodedAnimals animals = code_animals(layout, codes, N, "alleles");
  SEXP result = allocate_matrix(REALSXP, N, R, "alleles");
  Protected keep(result);
  const PredictiveLogs logs = predictive_logs(layout, counts, prior, R);
  std::vector<double> table;
  // The table has one row of R logs per distinct genotype, so a genotype shared by many animals is
  // worked out once and then only added.
  predictive_log_table(layout, animals.genotypes, logs, table);
  // Row-major, with animal i and source r at i * R + r; the cast comes before the product so that
  // N * R is not formed in int.
  std::vector<double> by_animal(static_cast<size_t>(N) * R);
  sum_animal_rows(animals, table.data(), R, thread_count, by_animal.data());
  for (int i = 0; i < N; ++i) {
    // A leave_out of 0 gives r = -1 and keeps the row as summed. With R = 5, a leave_out of 3 for
    // animal 2 (0-based) gives r = 2 and replaces cell 2 * 5 + 2 = 12 alone.
    const int r = own_source[i] - 1;
    if (r >= 0)
      by_animal[static_cast<size_t>(i) * R + r] = leave_one_out_log_likelihood(
          layout, animals, i, counts, prior, logs, r, "leave_out");
  }
  double *out = REAL(result);
  // Transposes into R's column-major order: with N = 4 and R = 3, animal 1 under source 2 moves
  // from cell 5 to cell 1 + 2 * 4 = 9.
  for (int i = 0; i < N; ++i)
    for (int r = 0; r < R; ++r)
      out[i + static_cast<std::ptrdiff_t>(r) * N] = by_animal[static_cast<size_t>(i) * R + r];
  return result;
}

SEXP log_moments(SEXP ploidy, SEXP n_alleles, SEXP source_counts, SEXP allele_prior) {
  const GenotypeLayout layout = read_layout(ploidy, n_alleles);
  int R = 0;
  const int *counts = read_source_counts(source_counts, layout, R);
  const double *prior = read_allele_prior(allele_prior, layout);
  const PredictiveLogs logs = predictive_logs(layout, counts, prior, R);
  static const char *const kNames[2] = {"mean", "variance"};
  SEXP result = allocate_vector(VECSXP, 2, "source_counts");
  Protected keep(result);
  set_names(result, kNames, 2);
  // The mean matrix goes into the protected list before the variance is allocated, as that
  // allocation could otherwise let R's garbage collector reclaim it.
  SEXP mean = allocate_matrix(REALSXP, layout.L, R, "source_counts");
  SET_VECTOR_ELT(result, 0, mean);
  SEXP variance = allocate_matrix(REALSXP, layout.L, R, "source_counts");
  SET_VECTOR_ELT(result, 1, variance);
  // Both matrices are filled in place, since genotype_log_moments writes locus l and source r at l
  // + r * L, R's own order.
  genotype_log_moments(layout, logs, REAL(mean), REAL(variance));
  return result;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_genotype_loglik(SEXP alleles, SEXP ploidy, SEXP n_alleles,
                                         SEXP source_counts, SEXP allele_prior,
                                         SEXP leave_out, SEXP threads) {
  return brelmora::run_entry([&]() -> SEXP {
    return brelmora::log_likelihood_matrix(alleles, ploidy, n_alleles, source_counts,
                                           allele_prior, leave_out, threads);
  });
}

extern "C" SEXP brelmora_genotype_moments(SEXP ploidy, SEXP n_alleles,
                                          SEXP source_counts, SEXP allele_prior) {
  return brelmora::run_entry([&]() -> SEXP {
    return brelmora::log_moments(ploidy, n_alleles, source_counts, allele_prior);
  });
}
