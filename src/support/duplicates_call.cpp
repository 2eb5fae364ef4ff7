// The .Call entry duplicate_pairs: the pairs of animals whose genotype
// codes agree at a share of the loci both are typed at, as
// list(first, second, typed, matching), the animals 1-based.
#include <cmath>
#include <cstddef>
#include <vector>

#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "likelihood/genotype_arguments.h"
#include "r_boundary.h"
#include "support/genotype_duplicates.h"

namespace brelmora {
namespace {

// codes: an integer matrix, animals x loci, of codes from 0 (untyped) to
// kMostGenotypeCode.
const int *read_codes(SEXP x, int &N, int &L) {
  const char *name = "codes";
  expect_type(x, INTSXP, name);
  matrix_extents(x, name, N, L);
  const int *codes = int_data(x);
  const std::size_t cells = static_cast<std::size_t>(N) * L;
  // The search packs codes into lanes of 8 or 16 bits, so a negative or larger code would spill
  // over and change the codes of neighbouring loci.
  for (std::size_t k = 0; k < cells; ++k)
    if (codes[k] == NA_INTEGER || codes[k] < 0 || codes[k] > kMostGenotypeCode)
      raise_error(ErrorKind::kArgument, name,
                  "'%s' must hold codes from 0 to %d", name, kMostGenotypeCode);
  return codes;
}

DuplicateRule read_rule(SEXP min_loci, SEXP min_match, SEXP threads) {
  DuplicateRule rule;
  rule.min_loci = count_scalar(min_loci, "min_loci");
  // With a minimum of 0, two animals sharing no typed locus would pass the search's share test, as
  // 0 matches of 0 loci meet any share.
  if (rule.min_loci < 1)
    raise_error(ErrorKind::kArgument, "min_loci", "'min_loci' must be at least 1");
  rule.min_match = real_scalar(min_match, "min_match");
  // NaN compares false with both bounds, so the range tests alone would let it through.
  if (!std::isfinite(rule.min_match) || rule.min_match < 0 || rule.min_match > 1)
    raise_error(ErrorKind::kArgument, "min_match", "'min_match' must be from 0 to 1");
  rule.threads = read_threads(threads);
  return rule;
}

SEXP duplicate_pairs(SEXP codes, SEXP min_loci, SEXP min_match, SEXP threads) {
  int N = 0, L = 0;
  const int *values = read_codes(codes, N, L);
  const DuplicateRule rule = read_rule(min_loci, min_match, threads);
  // The search finishes before the result list is allocated, so the number of pairs is known and
  // each column gets its final length at once. Without a pair, the columns have length 0.
  const std::vector<MatchedPair> pairs = matching_pairs(values, N, L, rule);
  static const char *const kNames[4] = {"first", "second", "typed", "matching"};
  const long long n = static_cast<long long>(pairs.size());
  SEXP result = allocate_vector(VECSXP, 4, "codes");
  Protected keep(result);
  set_names(result, kNames, 4);
  int *columns[4];
  for (int c = 0; c < 4; ++c) {
    SEXP column = allocate_vector(INTSXP, n, "codes");
    // Each column is stored in the protected list before the next allocation, which could
    // otherwise collect it; from then on the list keeps it alive. The pointers taken from the
    // columns stay valid because R does not move its objects.
    SET_VECTOR_ELT(result, c, column);
    columns[c] = INTEGER(column);
  }
  for (long long k = 0; k < n; ++k) {
    // Only the two animal numbers shift to R's counting from 1: the pair (0, 3) becomes 1 and 4,
    // while typed and matching are counts and stay as they are.
    columns[0][k] = pairs[k].first + 1;
    columns[1][k] = pairs[k].second + 1;
    columns[2][k] = pairs[k].typed;
    columns[3][k] = pairs[k].matching;
  }
  return result;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_duplicate_pairs(SEXP codes, SEXP min_loci, SEXP min_match,
                                         SEXP threads) {
  return brelmora::run_entry([&]() -> SEXP {
    return brelmora::duplicate_pairs(codes, min_loci, min_match, threads);
  });
}
