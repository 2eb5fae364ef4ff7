/*
 * Codes a genotype matrix into a list of distinct genotypes and, per animal, a run of indices into
 * it. code_animals walks the animals row by row and passes each typed locus to GenotypeIndex,
 * which appends unseen genotypes to the very vector that the result carries. Indices therefore
 * follow the order of first appearance.
 */
#include "likelihood/genotype_layout.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include <R_ext/Arith.h>

#include "r_boundary.h"

namespace brelmora {
namespace {

// Finds or adds the distinct genotypes of the animals.
class GenotypeIndex {
 public:
  GenotypeIndex(int S, std::vector<Genotype> &genotypes)
      : S_(S), genotypes_(genotypes) {}

  int of(int locus, int first, int second) {
    // second + 1 lies in 0..S, so base S + 1 keeps the pairs apart: with S = 9, (3, 4) gives 35
    // and haploid (3, -1) gives 30. The locus can stay out of the key, as positions are unique
    // across loci.
    const int64_t key = static_cast<int64_t>(first) * (static_cast<int64_t>(S_) + 1) + (second + 1);
    auto found = index_.emplace(key, static_cast<int>(genotypes_.size()));
    if (found.second) genotypes_.push_back(Genotype{locus, first, second});
    return found.first->second;
  }

 private:
  int S_;
  std::vector<Genotype> &genotypes_;
  std::unordered_map<int64_t, int> index_;
};

[[noreturn]] void refuse_code(const char *name, long long animal, int locus, int A) {
  raise_error(ErrorKind::kArgument, name,
              "'%s' must hold allele codes from 1 to the number of alleles of their "
              "locus, or NA: row %lld, locus %d has alleles 1 to %d",
              name, animal + 1, locus + 1, A);
}

}  // namespace

CodedAnimals code_animals(const GenotypeLayout &layout, const int *alleles,
                          int N, const char *name) {
  CodedAnimals coded;
  coded.N = N;
  coded.start.assign(static_cast<size_t>(N) + 1, 0);
  GenotypeIndex index(layout.S, coded.genotypes);
  for (int i = 0; i < N; ++i) {
    for (int l = 0; l < layout.L; ++l) {
      const int A = layout.n_alleles[l];
      const int a = alleles[i + static_cast<std::ptrdiff_t>(2 * l) * N];
      // NA_INTEGER is negative, so it has to be skipped before the range test would refuse it.
      if (a == NA_INTEGER) continue;
      if (a < 1 || a > A) refuse_code(name, i, l, A);
      const int first = layout.offset[l] + a - 1;
      if (layout.ploidy[l] == 1) {
        coded.typed.push_back(index.of(l, first, -1));
        continue;
      }
      const int b = alleles[i + static_cast<std::ptrdiff_t>(2 * l + 1) * N];
      if (b == NA_INTEGER) continue;
      if (b < 1 || b > A) refuse_code(name, i, l, A);
      const int second = layout.offset[l] + b - 1;
      // Ordering the pair makes 1/2 and 2/1 one genotype.
      coded.typed.push_back(first <= second ? index.of(l, first, second)
                                            : index.of(l, second, first));
    }
    // An animal with no typed locus gets an empty run.
    coded.start[i + 1] = static_cast<long long>(coded.typed.size());
  }
  return coded;
}

}  // namespace brelmora
