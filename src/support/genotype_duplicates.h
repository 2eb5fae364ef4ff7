// Pairs of animals whose genotypes agree at most of the loci both are typed
// at: the search behind msa_duplicates().
//
// Every animal's genotype at a locus is one code, 0 where it is not typed;
// two animals match at a locus when both are typed there with the same
// code. The codes are packed into 64-bit words, 8 bits a locus when every
// code fits in 8 bits and 16 bits otherwise, so that a few operations on
// one word compare 8 (4) loci and tally them, lane by lane. A pair is dropped as
// soon as its mismatches exceed what the wanted fraction allows at the loci
// the two could share at most, which ends most pairs of unrelated animals
// after a few words.
#ifndef BRELMORA_SUPPORT_GENOTYPE_DUPLICATES_H
#define BRELMORA_SUPPORT_GENOTYPE_DUPLICATES_H

#include <vector>

namespace brelmora {

struct DuplicateRule {
  int min_loci = 1;         // loci typed in both, at least
  double min_match = 0.9;   // share of those loci with the same genotype
  int threads = 1;
};

// Two animals (0-based, first < second), the loci typed in both and the
// loci among them where they agree.
struct MatchedPair {
  int first;
  int second;
  int typed;
  int matching;
};

// The largest code the search takes.
constexpr int kMostGenotypeCode = 65535;

// All pairs that the rule keeps, ordered by first and then second animal,
// the same for any number of threads. `codes` is the N x L column-major
// matrix of genotype codes from 0 to kMostGenotypeCode. Throws
// std::bad_alloc when the pairs do not fit in memory.
std::vector<MatchedPair> matching_pairs(const int *codes, int N, int L,
                                        const DuplicateRule &rule);

}  // namespace brelmora

#endif
