// The log-likelihoods by blocks of sources against the tables of
// likelihood/genotype_tables.h: the same numbers, exactly, for any split of
// the animals and any order of the blocks, and from the full model's step
// on any number of threads.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "likelihood/genotype_layout.h"
#include "likelihood/genotype_source_blocks.h"
#include "likelihood/genotype_tables.h"
#include "sampler/genotypes_frequency_step.h"
#include "sampler/genotypes_model.h"

namespace {

constexpr int kNA = INT_MIN;  // R's NA_integer_

// A haploid locus of 3 alleles, diploid loci of 2 and 4 alleles, then
// more diploid biallelic loci; some calls missing.
struct Case {
  brelmora::GenotypeLayout layout;
  std::vector<int> alleles;  // N x 2L, column-major
  std::vector<float> q;      // R rows of S
  int N = 0, R = 0;
};

Case make_case(int N, int R, int L) {
  Case c;
  c.N = N;
  c.R = R;
  std::mt19937 generator(7);
  brelmora::GenotypeLayout &layout = c.layout;
  layout.L = L;
  for (int l = 0; l < L; ++l) {
    layout.ploidy.push_back(l == 0 ? 1 : 2);
    layout.n_alleles.push_back(l == 0 ? 3 : (l == 1 ? 4 : 2));
    layout.offset.push_back(layout.S);
    layout.S += layout.n_alleles.back();
  }
  c.alleles.assign(static_cast<size_t>(N) * 2 * L, kNA);
  for (int i = 0; i < N; ++i)
    for (int l = 0; l < L; ++l) {
      std::uniform_int_distribution<int> allele(1, layout.n_alleles[l]);
      if (std::uniform_real_distribution<double>(0, 1)(generator) < 0.1) continue;
      c.alleles[i + static_cast<size_t>(2 * l) * N] = allele(generator);
      if (layout.ploidy[l] == 2) c.alleles[i + static_cast<size_t>(2 * l + 1) * N] = allele(generator);
    }
  c.q.resize(static_cast<size_t>(R) * layout.S);
  for (int r = 0; r < R; ++r)
    for (int l = 0; l < L; ++l) {
      float total = 0;
      float *q = c.q.data() + static_cast<size_t>(r) * layout.S + layout.offset[l];
      for (int a = 0; a < layout.n_alleles[l]; ++a)
        total += q[a] = std::uniform_real_distribution<float>(0.01f, 1)(generator);
      for (int a = 0; a < layout.n_alleles[l]; ++a) q[a] /= total;
    }
  return c;
}

}  // namespace

TEST(GenotypeSourceBlocks, RatiosAreTheTablesNumbersExactly) {
  // Sources: fewer than a block, exactly one, and a last block part full.
  for (int R : {2, brelmora::kSourceBlock, 2 * brelmora::kSourceBlock + 5}) {
    const Case c = make_case(23, R, 9);  // pairs and fours of animals, and the rest
    const brelmora::CodedAnimals animals =
        brelmora::code_animals(c.layout, c.alleles.data(), c.N, "alleles");
    std::vector<double> log_q(static_cast<size_t>(c.layout.S) * R);
    std::vector<double> table(animals.genotypes.size() * R), expected(static_cast<size_t>(c.N) * R);
    brelmora::frequency_log_table(c.layout, animals.genotypes, c.q.data(), R, log_q, table.data());
    brelmora::animal_likelihood_ratios(animals, table.data(), R, 1, expected.data());

    // Every width of vectors that this processor offers.
    for (int width : {2, 4, 8}) {
      brelmora::SourceBlockSums sums(c.layout, animals, R);
      if (!sums.use_vector_width(width)) continue;
      // Blocks last to first, animals in uneven pieces: the order of the
      // work must not matter.
      for (int b = sums.blocks() - 1; b >= 0; --b) {
        sums.build_table(b, c.q.data());
        sums.sum_animals(b, 0, 1);
        sums.sum_animals(b, 1, 12);
        sums.sum_animals(b, 12, c.N);
      }
      std::vector<double> got(expected.size(), -1.0);
      sums.write_ratios(5, c.N, got.data());
      sums.write_ratios(0, 5, got.data());
      for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(got[k], expected[k]) << R << " sources, width " << width << ", value " << k;
    }
  }
}

TEST(GenotypeFrequencyStep, RatiosOnAnyThreadsAreTheTablesNumbers) {
  const int R = 3 * brelmora::kSourceBlock + 1;
  const Case c = make_case(150, R, 14);
  brelmora::GenotypesModel model;
  model.R = R;
  model.M = 1;
  model.layout = c.layout;
  model.animals = brelmora::code_animals(c.layout, c.alleles.data(), c.N, "alleles");
  std::vector<double> log_q(static_cast<size_t>(c.layout.S) * R);
  std::vector<double> table(model.animals.genotypes.size() * R);
  std::vector<double> expected(static_cast<size_t>(c.N) * R);
  brelmora::frequency_log_table(c.layout, model.animals.genotypes, c.q.data(), R, log_q,
                                table.data());
  brelmora::animal_likelihood_ratios(model.animals, table.data(), R, 1, expected.data());
  for (int threads : {1, 2, 4, 7}) {
    model.threads = threads;
    brelmora::GenotypeFrequencyStep step(model);
    // Twice on the same pool: a second run starts from a clean slate.
    for (int run = 0; run < 2; ++run) {
      std::vector<double> got(expected.size(), -1.0);
      step.refresh(c.q.data(), got.data());
      for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(got[k], expected[k]) << threads << " threads, run " << run << ", value " << k;
    }
  }
}
