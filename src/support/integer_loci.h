// The calls of a locus whose two genotype columns hold integer codes,
// coded as its alleles the way msa_genotypes() codes them: the ploidy read
// from the calls where not given, second alleles of a haploid locus and
// incomplete diploid calls left out, the alleles sorted by number and
// numbered from 1.
#ifndef BRELMORA_SUPPORT_INTEGER_LOCI_H
#define BRELMORA_SUPPORT_INTEGER_LOCI_H

#include <vector>

namespace brelmora {

// One locus read: its ploidy (0 when the reader leaves the locus to the R
// code, which explains why: no allele in any row, a ploidy the calls do
// not tell, no call left), the alleles in code order, the rows (from 0)
// whose alleles were left out, and every row's two codes (0 for missing).
struct IntegerLocus {
  int ploidy = 0;
  std::vector<int> alleles;
  std::vector<int> ignored;
  std::vector<int> first;
  std::vector<int> second;
};

// Reads the n calls a and b (NA_INTEGER where missing) with the ploidy
// given (1 or 2; 0 to read it from the calls) into locus.
void read_integer_locus(const int *a, const int *b, int n, int ploidy,
                        IntegerLocus &locus);

}  // namespace brelmora

#endif
