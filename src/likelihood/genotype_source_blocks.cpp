#include "likelihood/genotype_source_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace brelmora {

namespace {

// Vectors of doubles as GCC and Clang offer them, read over the doubles of
// SourceLanes.
typedef double Vector2 __attribute__((vector_size(16), may_alias));
// The wider kernels on x86-64 outside Windows, where GCC does not align
// the stack for the spills of 32- and 64-byte vectors.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define BRELMORA_WIDE_VECTORS 1
#endif
#if defined(BRELMORA_WIDE_VECTORS)
typedef double Vector4 __attribute__((vector_size(32), may_alias));
typedef double Vector8 __attribute__((vector_size(64), may_alias));
#endif

// Adds the rows of table of typed[first..last-1] to the count vectors of
// sum, in that order.
template <class V, int count>
__attribute__((always_inline)) inline void add_rows(const SourceLanes *table, const int *typed,
                                                    long long first, long long last, V *sum) {
  for (long long k = first; k < last; ++k) {
    const V *row = reinterpret_cast<const V *>(table[typed[k]].v);
#pragma GCC unroll 8
    for (int j = 0; j < count; ++j) sum[j] += row[j];
  }
}

// out[i] = the sum over animal i's typed loci of their rows of table, for
// animals begin..end-1, in the order of the loci, from 0; each lane alone,
// so that every width gives the same numbers. The kSourceBlock sums stay
// in registers, as count vectors of type V, and `side` animals go side by
// side (as many as the registers hold) so that their additions overlap.
template <class V, int count, int side>
__attribute__((always_inline)) inline void sum_lanes(const SourceLanes *table, const int *typed,
                                                     const long long *start, int begin, int end,
                                                     SourceLanes *out) {
  static_assert(count * sizeof(V) == sizeof(SourceLanes), "a block's lanes");
  int i = begin;
  for (; i + side <= end; i += side) {
    V sum[side][count];
    const int *rows[side];
    long long length = start[i + 1] - start[i];
#pragma GCC unroll 8
    for (int p = 0; p < side; ++p) {
#pragma GCC unroll 8
      for (int j = 0; j < count; ++j) sum[p][j] = V{};
      rows[p] = typed + start[i + p];
      length = std::min(length, start[i + p + 1] - start[i + p]);
    }
    for (long long k = 0; k < length; ++k) {
#pragma GCC unroll 8
      for (int p = 0; p < side; ++p) {
        const V *row = reinterpret_cast<const V *>(table[rows[p][k]].v);
#pragma GCC unroll 8
        for (int j = 0; j < count; ++j) sum[p][j] += row[j];
      }
    }
#pragma GCC unroll 8
    for (int p = 0; p < side; ++p) {
      add_rows<V, count>(table, typed, start[i + p] + length, start[i + p + 1], sum[p]);
      V *to = reinterpret_cast<V *>(out[i + p].v);
#pragma GCC unroll 8
      for (int j = 0; j < count; ++j) to[j] = sum[p][j];
    }
  }
  for (; i < end; ++i) {
    V sum[count];
#pragma GCC unroll 8
    for (int j = 0; j < count; ++j) sum[j] = V{};
    add_rows<V, count>(table, typed, start[i], start[i + 1], sum);
    V *to = reinterpret_cast<V *>(out[i].v);
#pragma GCC unroll 8
    for (int j = 0; j < count; ++j) to[j] = sum[j];
  }
}

using SumKernel = void (*)(const SourceLanes *, const int *, const long long *, int, int,
                           SourceLanes *);

void sum_lanes_default(const SourceLanes *table, const int *typed, const long long *start,
                       int begin, int end, SourceLanes *out) {
  sum_lanes<Vector2, kSourceBlock / 2, 1>(table, typed, start, begin, end, out);
}

#if defined(BRELMORA_WIDE_VECTORS)
__attribute__((target("avx2"))) void sum_lanes_avx2(const SourceLanes *table, const int *typed,
                                                    const long long *start, int begin,
                                                    int end, SourceLanes *out) {
  sum_lanes<Vector4, kSourceBlock / 4, 2>(table, typed, start, begin, end, out);
}

__attribute__((target("avx512f"))) void sum_lanes_avx512(const SourceLanes *table,
                                                         const int *typed,
                                                         const long long *start, int begin,
                                                         int end, SourceLanes *out) {
  sum_lanes<Vector8, kSourceBlock / 8, 4>(table, typed, start, begin, end, out);
}
#endif

// The kernel for vectors of `width` doubles, if the processor offers them;
// null otherwise.
SumKernel kernel_of_width(int width) {
  if (width == 2) return sum_lanes_default;
#if defined(BRELMORA_WIDE_VECTORS)
  __builtin_cpu_init();
  if (width == 4 && __builtin_cpu_supports("avx2")) return sum_lanes_avx2;
  if (width == 8 && __builtin_cpu_supports("avx512f")) return sum_lanes_avx512;
#endif
  return nullptr;
}

// The widest vectors the processor offers: the sums are the same with each.
int widest_vectors() {
  for (int width : {8, 4})
    if (kernel_of_width(width) != nullptr) return width;
  return 2;
}

const double kLog2 = std::log(2.0);

// Below this, exp gives 0 (less than half the smallest subnormal), but
// slowly, through its underflow path: most of an animal's ratios lie there.
constexpr double kExpUnderflow = -746.0;

// The positions of the genotypes sorted by locus and alleles.
std::vector<int> by_locus(const std::vector<Genotype> &genotypes) {
  std::vector<int> order(genotypes.size());
  for (size_t g = 0; g < order.size(); ++g) order[g] = static_cast<int>(g);
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const Genotype &a = genotypes[x], &b = genotypes[y];
    if (a.locus != b.locus) return a.locus < b.locus;
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return order;
}

}  // namespace

SourceBlockSums::SourceBlockSums(const GenotypeLayout &layout, const CodedAnimals &animals,
                                 int R)
    : layout_(layout),
      animals_(animals),
      R_(R),
      blocks_((R + kSourceBlock - 1) / kSourceBlock),
      width_(widest_vectors()),
      log_q_(static_cast<size_t>(blocks_) * layout.S),
      table_(static_cast<size_t>(blocks_) * animals.genotypes.size()),
      sums_(static_cast<size_t>(blocks_) * animals.N) {
  const std::vector<int> order = by_locus(animals.genotypes);
  std::vector<int> position(order.size());
  genotypes_.reserve(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    position[order[k]] = static_cast<int>(k);
    genotypes_.push_back(animals.genotypes[order[k]]);
  }
  typed_.reserve(animals.typed.size());
  for (int g : animals.typed) typed_.push_back(position[g]);
}

bool SourceBlockSums::use_vector_width(int width) {
  if (kernel_of_width(width) == nullptr) return false;
  width_ = width;
  return true;
}

int SourceBlockSums::end_source(int b) const {
  return std::min(R_, (b + 1) * kSourceBlock);
}

void SourceBlockSums::build_table(int b, const float *q) {
  const int S = layout_.S, first = first_source(b), count = end_source(b) - first;
  SourceLanes *log_q = log_q_.data() + static_cast<std::ptrdiff_t>(b) * S;
  // The lanes past the last source stay at log 1 = 0.
  for (int a = 0; a < S; ++a) {
    SourceLanes &lanes = log_q[a];
    for (int k = 0; k < count; ++k)
      lanes.v[k] = std::log(static_cast<double>(q[static_cast<std::ptrdiff_t>(first + k) * S + a]));
    for (int k = count; k < kSourceBlock; ++k) lanes.v[k] = 0.0;
  }
  const std::vector<Genotype> &genotypes = genotypes_;
  SourceLanes *table = table_.data() + static_cast<std::ptrdiff_t>(b) * genotypes.size();
  for (size_t k = 0; k < genotypes.size(); ++k) {
    const Genotype &g = genotypes[k];
    const double *a = log_q[g.first].v, *b = log_q[g.second < 0 ? 0 : g.second].v;
    double *row = table[k].v;
    if (layout_.ploidy[g.locus] == 1) {
      for (int j = 0; j < kSourceBlock; ++j) row[j] = a[j];
    } else if (g.first == g.second) {
      for (int j = 0; j < kSourceBlock; ++j) row[j] = 2.0 * a[j];
    } else {
      for (int j = 0; j < kSourceBlock; ++j) row[j] = kLog2 + a[j] + b[j];
    }
  }
}

void SourceBlockSums::sum_animals(int b, int begin, int end) {
  const std::ptrdiff_t G = static_cast<std::ptrdiff_t>(animals_.genotypes.size());
  kernel_of_width(width_)(table_.data() + b * G, typed_.data(), animals_.start.data(),
                   begin, end, sums_.data() + static_cast<std::ptrdiff_t>(b) * animals_.N);
}

void SourceBlockSums::write_ratios(int begin, int end, double *out) const {
  const int R = R_, N = animals_.N;
  for (int i = begin; i < end; ++i) {
    double *row = out + static_cast<std::ptrdiff_t>(i) * R;
    for (int b = 0; b < blocks_; ++b) {
      const double *sums = sums_[static_cast<size_t>(b) * N + i].v;
      for (int r = first_source(b); r < end_source(b); ++r) row[r] = sums[r - first_source(b)];
    }
    double largest = row[0];
    for (int r = 1; r < R; ++r) largest = row[r] > largest ? row[r] : largest;
    for (int r = 0; r < R; ++r) {
      const double below = row[r] - largest;
      row[r] = below < kExpUnderflow ? 0.0 : std::exp(below);
    }
  }
}

}  // namespace brelmora
