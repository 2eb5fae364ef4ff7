// The log-likelihoods of animals under given allele frequencies, by blocks
// of kSourceBlock sources: each block's table holds, for every distinct
// genotype, the log-probabilities under the block's sources side by side,
// so that an animal's sums over its typed loci take a block's sources in
// vector registers. Every block, animal range and step can be computed on
// any thread, in any order; each log-likelihood is the same number as
// sum_animal_rows of frequency_log_table gives (likelihood/genotype_tables.h):
// the same terms added in the same order from 0.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_SOURCE_BLOCKS_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_SOURCE_BLOCKS_H

#include <vector>

#include "likelihood/genotype_layout.h"

namespace brelmora {

constexpr int kSourceBlock = 32;

// kSourceBlock doubles, one per source of a block, aligned for the widest
// vector loads.
struct alignas(64) SourceLanes {
  double v[kSourceBlock];
};

class SourceBlockSums {
 public:
  SourceBlockSums(const GenotypeLayout &layout, const CodedAnimals &animals, int R);

  int blocks() const { return blocks_; }
  int first_source(int b) const { return b * kSourceBlock; }
  // Sums in vectors of `width` doubles (2, 4 or 8) instead of the widest
  // the processor offers, if it offers them; the numbers are the same.
  bool use_vector_width(int width);
  int end_source(int b) const;

  // Block b's table from the frequencies q (R rows of S, each positive):
  // haploid a: log q_a; aa: 2 log q_a; ab: log 2 + log q_a + log q_b.
  void build_table(int b, const float *q);
  // The log-likelihoods of animals begin..end-1 under block b's sources,
  // from block b's table.
  void sum_animals(int b, int begin, int end);
  // Rows of R likelihood ratios for animals begin..end-1 into out (animal
  // i's at i * R): exp(log-likelihood - the animal's largest), from the
  // sums of every block.
  void write_ratios(int begin, int end, double *out) const;

 private:
  const GenotypeLayout &layout_;
  const CodedAnimals &animals_;
  int R_;
  int blocks_;
  int width_;  // doubles per vector of the sums
  // The distinct genotypes in the order of their loci, and the animals'
  // typed loci as indices in that order: an animal's rows are then read
  // forwards through a block's table.
  std::vector<Genotype> genotypes_;
  std::vector<int> typed_;
  std::vector<SourceLanes> log_q_;  // blocks rows of S
  std::vector<SourceLanes> table_;  // blocks rows of the distinct genotypes
  std::vector<SourceLanes> sums_;   // blocks rows of N animals
};

}  // namespace brelmora

#endif
