#include "support/integer_loci.h"

#include <algorithm>

#include <Rinternals.h>

namespace brelmora {
namespace {

// Allele values spanning at most this many numbers, or at most a few per
// call, are told apart in a table indexed by value; others are sorted.
constexpr long long kDenseSpan = 1 << 16;

// The ploidy the calls tell: haploid without a second allele in any row,
// diploid when at least half of the typed rows have two; 0 in between or
// without any allele.
int ploidy_from_calls(const int *a, const int *b, int n) {
  long long second = 0, typed = 0, complete = 0;
  for (int i = 0; i < n; ++i) {
    bool has_a = a[i] != NA_INTEGER, has_b = b[i] != NA_INTEGER;
    second += has_b;
    typed += has_a || has_b;
    complete += has_a && has_b;
  }
  if (typed == 0) return 0;
  if (second == 0) return 1;
  return 2 * complete >= typed ? 2 : 0;
}

// Codes the kept values (the calls not missing in `first` and `second`,
// as values) by rank among the distinct ones, which become the alleles.
void code_by_rank(IntegerLocus &locus, int n) {
  long long low = 0, high = 0;
  bool any = false;
  for (const std::vector<int> *column : {&locus.first, &locus.second}) {
    for (int v : *column) {
      if (v == NA_INTEGER) continue;
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
    }
  }
  if (!any) {
    locus.ploidy = 0;
    return;
  }
  const long long span = high - low + 1;
  std::vector<int> &alleles = locus.alleles;
  alleles.clear();
  if (span <= std::max(kDenseSpan, 4LL * n)) {
    std::vector<int> rank(static_cast<size_t>(span), 0);
    for (const std::vector<int> *column : {&locus.first, &locus.second})
      for (int v : *column)
        if (v != NA_INTEGER) rank[static_cast<size_t>(v - low)] = 1;
    for (long long k = 0; k < span; ++k) {
      if (rank[k] == 0) continue;
      alleles.push_back(static_cast<int>(low + k));
      rank[k] = static_cast<int>(alleles.size());
    }
    for (std::vector<int> *column : {&locus.first, &locus.second})
      for (int &v : *column)
        v = v == NA_INTEGER ? 0 : rank[static_cast<size_t>(v - low)];
    return;
  }
  for (const std::vector<int> *column : {&locus.first, &locus.second})
    for (int v : *column)
      if (v != NA_INTEGER) alleles.push_back(v);
  std::sort(alleles.begin(), alleles.end());
  alleles.erase(std::unique(alleles.begin(), alleles.end()), alleles.end());
  for (std::vector<int> *column : {&locus.first, &locus.second})
    for (int &v : *column)
      v = v == NA_INTEGER
              ? 0
              : static_cast<int>(std::lower_bound(alleles.begin(), alleles.end(), v) -
                                 alleles.begin()) + 1;
}

}  // namespace

void read_integer_locus(const int *a, const int *b, int n, int ploidy,
                        IntegerLocus &locus) {
  locus.ploidy = ploidy == 0 ? ploidy_from_calls(a, b, n) : ploidy;
  locus.ignored.clear();
  if (locus.ploidy == 0) return;
  locus.first.assign(a, a + n);
  locus.second.assign(b, b + n);
  for (int i = 0; i < n; ++i) {
    bool has_a = a[i] != NA_INTEGER, has_b = b[i] != NA_INTEGER;
    if (locus.ploidy == 1) {
      if (has_b) locus.ignored.push_back(i);
      locus.second[i] = NA_INTEGER;
    } else if (has_a != has_b) {
      locus.ignored.push_back(i);
      locus.first[i] = locus.second[i] = NA_INTEGER;
    }
  }
  code_by_rank(locus, n);
}

}  // namespace brelmora
