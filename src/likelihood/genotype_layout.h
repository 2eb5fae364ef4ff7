// The loci of multi-locus genotypes and the coding of animals' genotypes.
//
// Locus l has A_l alleles and ploidy 1 or 2. Across all loci the alleles
// form one sequence of S = sum A_l positions, locus after locus (the allele
// blocks). An animal's genotype at a typed locus is coded once as the index
// of a distinct genotype (a pair of allele positions, or one for a haploid
// locus) among those that the animals carry, so that a table of R
// log-probabilities per distinct genotype gives every animal's likelihood
// as a sum of rows.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_LAYOUT_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_LAYOUT_H

#include <vector>

namespace brelmora {

struct GenotypeLayout {
  int L = 0;                   // loci
  int S = 0;                   // alleles of all loci
  std::vector<int> ploidy;     // L: 1 or 2
  std::vector<int> n_alleles;  // L: A_l >= 1
  std::vector<int> offset;     // L: the position of locus l's first allele
};

// A distinct genotype at one locus, by allele positions in the blocks:
// first <= second for a diploid locus; second is -1 for a haploid one.
struct Genotype {
  int locus;
  int first;
  int second;
};

// The typed loci of N animals: animal i's genotypes are
// genotypes[typed[k]] for k from start[i] to start[i + 1] - 1.
struct CodedAnimals {
  int N = 0;
  std::vector<long long> start;  // N + 1
  std::vector<int> typed;
  std::vector<Genotype> genotypes;
};

// Codes the N x 2L column-major genotype matrix `alleles` (columns 2l and
// 2l + 1 for locus l, codes 1..A_l or NA). A diploid locus with either
// allele NA, or a haploid one whose first allele is NA, is left out; a
// haploid locus's second column is not read. Throws RError naming `name`
// for a code outside 1..A_l.
CodedAnimals code_animals(const GenotypeLayout &layout, const int *alleles,
                          int N, const char *name);

}  // namespace brelmora

#endif
