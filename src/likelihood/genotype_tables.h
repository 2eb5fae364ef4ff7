// Tables of log genotype probabilities: R values per distinct genotype
// (row g at g * R), from the conditional model's predictive distribution
// or from given allele frequencies; and every animal's R log-likelihoods
// as the sum of the rows of its typed loci (animal i's row at i * R).
// Logs are doubles: hundreds of loci take a log-likelihood to -500 and
// below.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_TABLES_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_TABLES_H

#include <vector>

#include "likelihood/genotype_layout.h"

namespace brelmora {

// The logs of the predictive probabilities' parts for R sources, with
// beta = source count + prior for every allele and source and S_l the sum
// of beta over locus l's alleles.
struct PredictiveLogs {
  int R = 0;
  std::vector<double> log_beta;        // S rows of R: log beta
  std::vector<double> log_beta_next;   // S rows of R: log(beta + 1)
  std::vector<double> total;           // L rows of R: S_l
  std::vector<double> log_total;       // L rows of R: log S_l
  std::vector<double> log_total_next;  // L rows of R: log(S_l + 1)
};

// counts: S x R column-major allele counts; prior: S positive values.
PredictiveLogs predictive_logs(const GenotypeLayout &layout, const int *counts,
                               const double *prior, int R);

// The predictive log-probability of one genotype under every source:
// haploid a: log beta_a / S; aa: log beta_a (beta_a + 1) / (S (S + 1));
// ab: log 2 beta_a beta_b / (S (S + 1)).
void predictive_log_row(const Genotype &g, const GenotypeLayout &layout,
                        const PredictiveLogs &logs, double *row);

// Rows for every genotype into table (resized to genotypes x R).
void predictive_log_table(const GenotypeLayout &layout,
                          const std::vector<Genotype> &genotypes,
                          const PredictiveLogs &logs, std::vector<double> &table);

// Rows for every genotype given the frequencies q (R rows of S, each
// positive): haploid a: log q_a; aa: 2 log q_a; ab: log 2 q_a q_b.
// log_q is scratch of S x R; table must hold genotypes x R values.
void frequency_log_table(const GenotypeLayout &layout,
                         const std::vector<Genotype> &genotypes, const float *q,
                         int R, std::vector<double> &log_q, double *table);

// out (N x R, animal after animal) = the sum over each animal's typed loci
// of their rows of table; 0 for an animal typed at no locus. Runs on up to
// `threads` threads; the sums do not depend on their number.
void sum_animal_rows(const CodedAnimals &animals, const double *table, int R,
                     int threads, double *out);

// As sum_animal_rows, then every row scaled to its largest likelihood:
// out = exp(log-likelihood - the animal's largest), so that the largest is
// 1 however far below the range of exp the log-likelihoods lie.
void animal_likelihood_ratios(const CodedAnimals &animals, const double *table,
                              int R, int threads, double *out);

}  // namespace brelmora

#endif
