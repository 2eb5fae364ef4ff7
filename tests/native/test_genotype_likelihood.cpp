// The genotype likelihood on a case small enough to work by hand: a
// haploid locus of 2 alleles and a diploid locus of 2 alleles, one source
// with haploid counts (3, 1) and diploid counts (2, 4), priors (0.5, 0.5)
// and (1, 1). Predictive probabilities: haploid allele 1 3.5 / 5 = 0.7;
// diploid beta = (3, 5), S = 8: 11 -> 3 * 4 / 72, 12 -> 2 * 3 * 5 / 72,
// 22 -> 5 * 6 / 72.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "likelihood/genotype_layout.h"
#include "likelihood/genotype_leave_out.h"
#include "likelihood/genotype_moments.h"
#include "likelihood/genotype_tables.h"
#include "likelihood/genotype_threads.h"
#include "r_boundary.h"

namespace {

// Checks genotype likelihood code against hand-worked values on one tiny two-locus layout. Allele
// rows are turned column-major and coded into animals that refer to a list of distinct genotypes.
// Log probabilities are then tabled per genotype, from counts and priors or from given
// frequencies, and summed over each animal's loci. Other tests take an animal out of the counts,
// refuse bad codes, compare moments per locus and check how work is split into blocks.
constexpr int kNA = INT_MIN;  // R's NA_integer_

// Per-allele arrays have S = 4 entries, the sum of n_alleles, and offset gives where each locus
// begins. Allele a of locus l is at offset[l] + a - 1, so diploid allele 2 is at 2 + 2 - 1 = 3.
// The three vectors need one entry per locus.
brelmora::GenotypeLayout tiny_layout() {
  brelmora::GenotypeLayout layout;
  layout.L = 2;
  layout.S = 4;
  layout.ploidy = {1, 2};
  layout.n_alleles = {2, 2};
  layout.offset = {0, 2};
  return layout;
}

// Both arrays follow the layout's offsets. Entry 3, diploid allele 2, has count 4 and prior 1,
// which gives the 5 in beta.
const std::vector<int> kCounts = {3, 1, 2, 4};
const std::vector<double> kPrior = {0.5, 0.5, 1.0, 1.0};

// Animals as rows of (haploid, unused, diploid first, diploid second),
// stored column-major as R passes them.
std::vector<int> column_major(const std::vector<std::vector<int>> &rows) {
  // Each locus takes two columns whatever its ploidy, hence 4 per row. With 6 animals, column 3 of
  // row 2 lands at 2 + 3 * 6 = 20.
  std::vector<int> out(rows.size() * 4);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t c = 0; c < 4; ++c) out[i + c * rows.size()] = rows[i][c];
  return out;
}

// Tables one log probability per distinct genotype for a single source, then adds up the entries
// each animal refers to. The table must be filled from the same animals' genotypes, since the sums
// look entries up by genotype position.
std::vector<double> log_likelihoods(const brelmora::CodedAnimals &animals) {
  const brelmora::GenotypeLayout layout = tiny_layout();
  const brelmora::PredictiveLogs logs =
      brelmora::predictive_logs(layout, kCounts.data(), kPrior.data(), 1);
  std::vector<double> table;
  brelmora::predictive_log_table(layout, animals.genotypes, logs, table);
  std::vector<double> out(static_cast<size_t>(animals.N));
  brelmora::sum_animal_rows(animals, table.data(), 1, 1, out.data());
  return out;
}

}  // namespace

TEST(GenotypeLikelihood, HaploidHomozygoteHeterozygoteAndMissingByHand) {
  const std::vector<int> alleles = column_major({
      {1, kNA, kNA, kNA},  // haploid only
      {kNA, kNA, 1, 1},    // homozygote only
      {kNA, kNA, 2, 1},    // heterozygote, alleles in either order
      {1, 5, 1, 2},        // both loci; the haploid second column is not read
      {kNA, kNA, 2, kNA},  // one diploid allele missing: not typed
      {2, kNA, 2, 2}});
  const brelmora::CodedAnimals animals =
      brelmora::code_animals(tiny_layout(), alleles.data(), 6, "alleles");
  // Genotypes are shared between animals: 2/1 and 1/2 count as one, and the fourth animal adds
  // none because h1 and 12 are already listed.
  EXPECT_EQ(animals.genotypes.size(), 5u);  // h1, 11, 12, h2, 22
  const std::vector<double> ll = log_likelihoods(animals);
  // The half-typed animal expects 0.0, the log of an empty product, so a missing locus leaves the
  // sum unchanged.
  const double expected[] = {std::log(0.7), std::log(12.0 / 72), std::log(30.0 / 72),
                             std::log(0.7 * 30.0 / 72), 0.0, std::log(0.3 * 30.0 / 72)};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(ll[i], expected[i], 1e-14) << "animal " << i;
}

TEST(GenotypeLikelihood, LeaveOneOutTakesTheAnimalsOwnCopies) {
  // Without the animal (1; 1/2): haploid counts (2, 1), beta (2.5, 1.5):
  // 2.5 / 4; diploid counts (1, 3), beta (2, 4), S = 6: 2 * 2 * 4 / 42.
  const brelmora::GenotypeLayout layout = tiny_layout();
  const std::vector<int> alleles = column_major({{1, kNA, 1, 2}, {kNA, kNA, 1, 1}});
  const brelmora::CodedAnimals animals =
      brelmora::code_animals(layout, alleles.data(), 2, "alleles");
  const brelmora::PredictiveLogs logs =
      brelmora::predictive_logs(layout, kCounts.data(), kPrior.data(), 1);
  // The counts passed still include the animal; its copies are taken out inside the call.
  EXPECT_NEAR(brelmora::leave_one_out_log_likelihood(layout, animals, 0, kCounts.data(),
                                                     kPrior.data(), logs, 0, "leave_out"),
              std::log(2.5 / 4 * 16.0 / 42), 1e-14);
  // Homozygote 11 without its two copies: counts (0, 4), beta (1, 5):
  // 1 * 2 / 42.
  EXPECT_NEAR(brelmora::leave_one_out_log_likelihood(layout, animals, 1, kCounts.data(),
                                                     kPrior.data(), logs, 0, "leave_out"),
              std::log(2.0 / 42), 1e-14);
  // Counts that cannot hold the animal: refused, naming the argument.
  const std::vector<int> short_counts = {3, 1, 1, 4};
  // Animal 1 carries two copies of diploid allele 1, but these counts hold only one, so removal
  // would leave -1.
  try {
    brelmora::leave_one_out_log_likelihood(layout, animals, 1, short_counts.data(),
                                           kPrior.data(), logs, 0, "leave_out");
    FAIL() << "no error";
  } catch (const brelmora::RError &e) {
    EXPECT_EQ(e.argument(), "leave_out");
  }
}

TEST(GenotypeLikelihood, CodesOutsideTheLocusAreRefused) {
  // The rows put a code above or below the range at either locus. In the last, 0 is refused even
  // though its partner is missing and the pair would otherwise count as not typed.
  for (const std::vector<int> &row : std::vector<std::vector<int>>{
           {3, kNA, 1, 1}, {0, kNA, 1, 1}, {1, kNA, 3, 1}, {1, kNA, 1, -2}, {kNA, 7, 0, kNA}}) {
    const std::vector<int> alleles = column_major({row});
    try {
      brelmora::code_animals(tiny_layout(), alleles.data(), 1, "pool_alleles");
      // FAIL returns from the test, so rows after the first one accepted are not tried.
      FAIL() << "no error for " << row[0] << " " << row[2] << " " << row[3];
    } catch (const brelmora::RError &e) {
      EXPECT_EQ(e.argument(), "pool_alleles");
    }
  }
}

TEST(GenotypeLikelihood, MomentsByHand) {
  // Haploid: p = (0.7, 0.3); diploid p = (12, 30, 30) / 72.
  const brelmora::GenotypeLayout layout = tiny_layout();
  const brelmora::PredictiveLogs logs =
      brelmora::predictive_logs(layout, kCounts.data(), kPrior.data(), 1);
  double mean[2], variance[2];
  brelmora::genotype_log_moments(layout, logs, mean, variance);
  const std::vector<std::vector<double>> p = {{0.7, 0.3}, {12.0 / 72, 30.0 / 72, 30.0 / 72}};
  for (int l = 0; l < 2; ++l) {
    // The moments weight each genotype's log probability by that same probability. For the haploid
    // locus the mean is 0.7 ln 0.7 + 0.3 ln 0.3, about -0.611, and the variance about 0.524 -
    // 0.373 = 0.151.
    double m = 0, m2 = 0;
    for (double x : p[l]) {
      m += x * std::log(x);
      m2 += x * std::log(x) * std::log(x);
    }
    EXPECT_NEAR(mean[l], m, 1e-14);
    EXPECT_NEAR(variance[l], m2 - m * m, 1e-13);
  }
}

TEST(GenotypeLikelihood, FrequencyTableGivesHardyWeinbergProbabilities) {
  const brelmora::GenotypeLayout layout = tiny_layout();
  const std::vector<int> alleles = column_major({{2, kNA, 1, 1}, {1, kNA, 1, 2}});
  const brelmora::CodedAnimals animals =
      brelmora::code_animals(layout, alleles.data(), 2, "alleles");
  // Two sources: q rows of S = 4, each locus summing to 1.
  const std::vector<float> q = {0.25f, 0.75f, 0.5f, 0.5f, 0.625f, 0.375f, 0.125f, 0.875f};
  std::vector<double> log_q(8), table(animals.genotypes.size() * 2), out(4);
  brelmora::frequency_log_table(layout, animals.genotypes, q.data(), 2, log_q, table.data());
  brelmora::sum_animal_rows(animals, table.data(), 2, 2, out.data());
  // Sources vary fastest in the output: entries 0 and 1 are the first animal under each source, 2
  // and 3 the second animal. The factor 2 for 1/2 covers both allele orders.
  EXPECT_NEAR(out[0], std::log(0.75 * 0.5 * 0.5), 1e-14);
  EXPECT_NEAR(out[1], std::log(0.375 * 0.125 * 0.125), 1e-14);
  EXPECT_NEAR(out[2], std::log(0.25 * 2 * 0.5 * 0.5), 1e-14);
  EXPECT_NEAR(out[3], std::log(0.625 * 2 * 0.125 * 0.875), 1e-14);
}

TEST(GenotypeThreads, BlocksCoverEveryAnimalOnce) {
  for (int count : {0, 1, 5, 100}) {
    // The pairs include more threads than animals and uneven splits such as 100 over 7. With no
    // animals there is nothing to compare, so the call only has to return.
    for (int threads : {1, 2, 3, 7, 1000}) {
      std::vector<int> visits(static_cast<size_t>(count), 0);
      brelmora::run_in_blocks(
          count, threads,
          [](void *context, int begin, int end) {
            auto &v = *static_cast<std::vector<int> *>(context);
            // The increment takes no lock, which relies on blocks being disjoint; a skipped animal
            // stays at 0.
            for (int i = begin; i < end; ++i) ++v[i];
          },
          &visits);
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(visits[i], 1) << count << " animals, " << threads << " threads, animal " << i;
    }
  }
}
