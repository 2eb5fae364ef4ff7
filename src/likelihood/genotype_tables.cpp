/*
 * Turns genotypes into rows of R log-probabilities, one per source, and adds those rows up for
 * each animal. A table is filled either from counts and a prior, where predictive_logs takes the
 * logs once and predictive_log_table combines them, or straight from allele frequencies. The two
 * summing functions then pass one RowSums to run_in_blocks, whose threads share the table for
 * reading and write separate animal rows. The table must be complete before the sums start, with
 * its rows in the order that the animals' typed indices refer to.
 */
#include "likelihood/genotype_tables.h"

#include <cmath>
#include <cstddef>

#include "likelihood/genotype_threads.h"

namespace brelmora {
namespace {

const double kLog2 = std::log(2.0);

// Carries the arguments of a sum through the void pointer of run_in_blocks. It owns nothing, so
// the table, the animals and out must outlive the call.
struct RowSums {
  const CodedAnimals *animals;
  const double *table;
  int R;
  double *out;
  bool as_ratios;
};

// row += add over R values, four at a time so that the compiler's
// vectorisation of straight-line code takes them in vector registers.
void add_row(double *__restrict row, const double *__restrict add, int R) {
  int r = 0;
  for (; r + 4 <= R; r += 4) {
    row[r] += add[r];
    row[r + 1] += add[r + 1];
    row[r + 2] += add[r + 2];
    row[r + 3] += add[r + 3];
  }
  // The last R % 4 values: with R = 10 the loop above takes 0 to 7 and this one 8 and 9.
  for (; r < R; ++r) row[r] += add[r];
}

// Subtracts before taking exp, since exp(-800) would underflow to 0 for every source. A row of
// -800 and -801 becomes 1 and about 0.368. Reads row[0] first, so R must be at least 1.
void scale_to_largest(double *row, int R) {
  double largest = row[0];
  for (int r = 1; r < R; ++r) largest = row[r] > largest ? row[r] : largest;
  for (int r = 0; r < R; ++r) row[r] = std::exp(row[r] - largest);
}

void sum_rows_of_block(void *context, int begin, int end) {
  const RowSums &w = *static_cast<const RowSums *>(context);
  const int R = w.R;
  const int *typed = w.animals->typed.data();
  const long long *start = w.animals->start.data();
  for (int i = begin; i < end; ++i) {
    double *row = w.out + static_cast<std::ptrdiff_t>(i) * R;
    // An animal typed at no locus has start[i] == start[i + 1] and keeps these zeros, which
    // scale_to_largest turns into ratios of 1.
    for (int r = 0; r < R; ++r) row[r] = 0.0;
    for (long long k = start[i]; k < start[i + 1]; ++k)
      add_row(row, w.table + static_cast<std::ptrdiff_t>(typed[k]) * R, R);
    if (w.as_ratios) scale_to_largest(row, R);
  }
}

}  // namespace

PredictiveLogs predictive_logs(const GenotypeLayout &layout, const int *counts,
                               const double *prior, int R) {
  PredictiveLogs logs;
  logs.R = R;
  const size_t SR = static_cast<size_t>(layout.S) * R, LR = static_cast<size_t>(layout.L) * R;
  logs.log_beta.resize(SR);
  logs.log_beta_next.resize(SR);
  logs.total.resize(LR);
  logs.log_total.resize(LR);
  logs.log_total_next.resize(LR);
  for (int l = 0; l < layout.L; ++l) {
    for (int r = 0; r < R; ++r) {
      double total = 0.0;
      for (int a = layout.offset[l]; a < layout.offset[l] + layout.n_alleles[l]; ++a) {
        // counts lie source by source but the logs allele by allele, so that one allele's R values
        // are adjacent: with S = 10 and R = 3, allele 2 of source 1 is read at 12 and written at
        // 7. The positive prior keeps beta above 0 and its log finite.
        const double beta = counts[a + static_cast<std::ptrdiff_t>(r) * layout.S] + prior[a];
        const size_t at = static_cast<size_t>(a) * R + r;
        logs.log_beta[at] = std::log(beta);
        logs.log_beta_next[at] = std::log1p(beta);
        total += beta;
      }
      logs.total[static_cast<size_t>(l) * R + r] = total;
      logs.log_total[static_cast<size_t>(l) * R + r] = std::log(total);
      logs.log_total_next[static_cast<size_t>(l) * R + r] = std::log1p(total);
    }
  }
  return logs;
}

// With beta_a = 1.5, beta_b = 0.5 and a locus total of 4, haploid a has probability 1.5 / 4 =
// 0.375, aa has 1.5 * 2.5 / (4 * 5) = 0.1875 and ab has 2 * 1.5 * 0.5 / (4 * 5) = 0.075.
void predictive_log_row(const Genotype &g, const GenotypeLayout &layout,
                        const PredictiveLogs &logs, double *row) {
  const int R = logs.R;
  const double *a = logs.log_beta.data() + static_cast<std::ptrdiff_t>(g.first) * R;
  const double *total = logs.log_total.data() + static_cast<std::ptrdiff_t>(g.locus) * R;
  if (layout.ploidy[g.locus] == 1) {
    for (int r = 0; r < R; ++r) row[r] = a[r] - total[r];
    return;
  }
  const double *total_next = logs.log_total_next.data() + static_cast<std::ptrdiff_t>(g.locus) * R;
  if (g.first == g.second) {
    const double *a_next = logs.log_beta_next.data() + static_cast<std::ptrdiff_t>(g.first) * R;
    for (int r = 0; r < R; ++r) row[r] = a[r] + a_next[r] - total[r] - total_next[r];
    return;
  }
  const double *b = logs.log_beta.data() + static_cast<std::ptrdiff_t>(g.second) * R;
  for (int r = 0; r < R; ++r) row[r] = kLog2 + a[r] + b[r] - total[r] - total_next[r];
}

void predictive_log_table(const GenotypeLayout &layout,
                          const std::vector<Genotype> &genotypes,
                          const PredictiveLogs &logs, std::vector<double> &table) {
  const int R = logs.R;
  table.resize(genotypes.size() * static_cast<size_t>(R));
  for (size_t g = 0; g < genotypes.size(); ++g)
    predictive_log_row(genotypes[g], layout, logs, table.data() + g * R);
}

void frequency_log_table(const GenotypeLayout &layout,
                         const std::vector<Genotype> &genotypes, const float *q,
                         int R, std::vector<double> &log_q, double *table) {
  const int S = layout.S;
  // Turns q's source rows into allele rows, so that the loops below run along adjacent values. The
  // caller must have sized log_q already, as nothing here resizes it.
  for (int r = 0; r < R; ++r)
    for (int a = 0; a < S; ++a)
      log_q[static_cast<size_t>(a) * R + r] = std::log(static_cast<double>(q[static_cast<std::ptrdiff_t>(r) * S + a]));
  for (size_t k = 0; k < genotypes.size(); ++k) {
    const Genotype &g = genotypes[k];
    double *row = table + k * R;
    const double *a = log_q.data() + static_cast<std::ptrdiff_t>(g.first) * R;
    if (layout.ploidy[g.locus] == 1) {
      for (int r = 0; r < R; ++r) row[r] = a[r];
    } else if (g.first == g.second) {
      for (int r = 0; r < R; ++r) row[r] = 2.0 * a[r];
    } else {
      const double *b = log_q.data() + static_cast<std::ptrdiff_t>(g.second) * R;
      for (int r = 0; r < R; ++r) row[r] = kLog2 + a[r] + b[r];
    }
  }
}

void sum_animal_rows(const CodedAnimals &animals, const double *table, int R,
                     int threads, double *out) {
  RowSums work{&animals, table, R, out, false};
  // work can live on the stack because run_in_blocks joins its threads before it returns.
  run_in_blocks(animals.N, threads, sum_rows_of_block, &work);
}

void animal_likelihood_ratios(const CodedAnimals &animals, const double *table,
                              int R, int threads, double *out) {
  RowSums work{&animals, table, R, out, true};
  run_in_blocks(animals.N, threads, sum_rows_of_block, &work);
}

}  // namespace brelmora
