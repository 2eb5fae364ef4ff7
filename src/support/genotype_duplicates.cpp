#include "support/genotype_duplicates.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "likelihood/genotype_threads.h"

namespace brelmora {
namespace {

// The codes of every animal packed into `words` 64-bit words of lanes of
// `bits` bits, loci in order, the unused lanes of the last word 0
// (untyped).
struct PackedCodes {
  int bits = 8;
  int words = 0;
  std::vector<std::uint64_t> data;  // animal after animal
  std::vector<int> typed;           // loci typed, per animal
};

PackedCodes pack_codes(const int *codes, int N, int L) {
  PackedCodes packed;
  const std::size_t cells = static_cast<std::size_t>(N) * L;
  const int largest = cells == 0 ? 0 : *std::max_element(codes, codes + cells);
  packed.bits = largest < 256 ? 8 : 16;
  const int lanes = 64 / packed.bits;
  packed.words = (L + lanes - 1) / lanes;
  packed.data.assign(static_cast<std::size_t>(N) * packed.words, 0);
  packed.typed.assign(N, 0);
  for (int l = 0; l < L; ++l) {
    const int word = l / lanes;
    const int shift = (l % lanes) * packed.bits;
    const int *column = codes + static_cast<std::size_t>(l) * N;
    for (int i = 0; i < N; ++i) {
      const std::uint64_t code = static_cast<std::uint64_t>(column[i]);
      packed.data[static_cast<std::size_t>(i) * packed.words + word] |= code << shift;
      packed.typed[i] += column[i] != 0;
    }
  }
  return packed;
}

// Lanes of 8 or 16 bits: the low bits of every lane, its top bit, and the
// multiplier that sums the lanes into the top lane.
struct LaneMasks {
  std::uint64_t low;
  std::uint64_t top;
  std::uint64_t sum;
  int bits;
};

LaneMasks lane_masks(int bits) {
  if (bits == 8)
    return {0x7F7F7F7F7F7F7F7FULL, 0x8080808080808080ULL, 0x0101010101010101ULL, 8};
  return {0x7FFF7FFF7FFF7FFFULL, 0x8000800080008000ULL, 0x0001000100010001ULL, 16};
}

// The top bit of every lane of x that is not zero: adding the low bits of
// a lane to all-ones-but-the-top carries into its top bit unless they are
// all zero, and no lane carries into the next.
std::uint64_t nonzero_lanes(std::uint64_t x, LaneMasks m) {
  return (((x & m.low) + m.low) | x) & m.top;
}

// 1 in every lane whose top bit is set, so that lane counts add up word
// after word (up to kWordsPerCheck, far below a lane's room).
std::uint64_t lane_ones(std::uint64_t top_bits, LaneMasks m) {
  return top_bits >> (m.bits - 1);
}

// The sum of all lanes, each holding a small count.
int lane_total(std::uint64_t lanes, LaneMasks m) {
  return static_cast<int>((lanes * m.sum) >> (64 - m.bits));
}

// Words compared between two checks of a pair's mismatches.
constexpr int kWordsPerCheck = 4;

struct Search {
  const PackedCodes *packed;
  const DuplicateRule *rule;
  int N;
  std::vector<std::vector<MatchedPair>> *by_row;
  std::atomic<bool> out_of_memory{false};
};

// Appends the pairs (i, j > i) the rule keeps to `out`.
void search_row(const Search &s, int i, std::vector<MatchedPair> &out) {
  const PackedCodes &p = *s.packed;
  const LaneMasks masks = lane_masks(p.bits);
  const std::uint64_t *a = p.data.data() + static_cast<std::size_t>(i) * p.words;
  const double keep = s.rule->min_match;
  // A little room, so that a share like 0.9 of 10 loci is not lost to
  // rounding.
  const double slack = 1e-9;
  for (int j = i + 1; j < s.N; ++j) {
    const int most = std::min(p.typed[i], p.typed[j]);
    if (most < s.rule->min_loci) continue;
    const double allowed = (1.0 - keep) * most + slack * most;
    const std::uint64_t *b = p.data.data() + static_cast<std::size_t>(j) * p.words;
    int typed = 0, mismatched = 0;
    for (int w = 0; w < p.words; w += kWordsPerCheck) {
      const int end = std::min(p.words, w + kWordsPerCheck);
      std::uint64_t typed_lanes = 0, mismatched_lanes = 0;
      for (int k = w; k < end; ++k) {
        const std::uint64_t both = nonzero_lanes(a[k], masks) & nonzero_lanes(b[k], masks);
        typed_lanes += lane_ones(both, masks);
        mismatched_lanes += lane_ones(both & nonzero_lanes(a[k] ^ b[k], masks), masks);
      }
      typed += lane_total(typed_lanes, masks);
      mismatched += lane_total(mismatched_lanes, masks);
      if (mismatched > allowed) break;
    }
    const int matching = typed - mismatched;
    if (typed >= s.rule->min_loci && matching + slack * typed >= keep * typed)
      out.push_back(MatchedPair{i, j, typed, matching});
  }
}

// Work item k takes row k and row N - 1 - k, whose pairs add up to N - 1,
// so that consecutive blocks of items are of about equal work.
void search_items(void *context, int begin, int end) {
  Search &s = *static_cast<Search *>(context);
  try {
    for (int k = begin; k < end; ++k) {
      search_row(s, k, (*s.by_row)[k]);
      const int other = s.N - 1 - k;
      if (other != k) search_row(s, other, (*s.by_row)[other]);
    }
  } catch (const std::bad_alloc &) {
    s.out_of_memory = true;
  }
}

}  // namespace

std::vector<MatchedPair> matching_pairs(const int *codes, int N, int L,
                                        const DuplicateRule &rule) {
  const PackedCodes packed = pack_codes(codes, N, L);
  std::vector<std::vector<MatchedPair>> by_row(N);
  Search search;
  search.packed = &packed;
  search.rule = &rule;
  search.N = N;
  search.by_row = &by_row;
  run_in_blocks((N + 1) / 2, rule.threads, search_items, &search);
  if (search.out_of_memory) throw std::bad_alloc();
  std::size_t total = 0;
  for (const auto &row : by_row) total += row.size();
  std::vector<MatchedPair> pairs;
  pairs.reserve(total);
  for (const auto &row : by_row) pairs.insert(pairs.end(), row.begin(), row.end());
  return pairs;
}

}  // namespace brelmora
