#include "likelihood/genotype_moments.h"

#include <cmath>
#include <cstddef>

namespace brelmora {
namespace {

const double kLog2 = std::log(2.0);

// The predictive log-probability of one genotype at locus l under source
// r, as in the tables: alleles a <= b, or b = -1 at a haploid locus.
double log_probability(const PredictiveLogs &logs, int l, int r, int a, int b) {
  const int R = logs.R;
  const size_t lr = static_cast<size_t>(l) * R + r;
  const double log_a = logs.log_beta[static_cast<size_t>(a) * R + r];
  if (b < 0) return log_a - logs.log_total[lr];
  const double denominator = logs.log_total[lr] + logs.log_total_next[lr];
  if (a == b) return log_a + logs.log_beta_next[static_cast<size_t>(a) * R + r] - denominator;
  return kLog2 + log_a + logs.log_beta[static_cast<size_t>(b) * R + r] - denominator;
}

// Visits every genotype of locus l: fn(a, b) with allele positions a <= b,
// or b = -1 at a haploid locus.
template <class Fn>
void for_each_genotype(const GenotypeLayout &layout, int l, Fn &&fn) {
  const int begin = layout.offset[l], end = begin + layout.n_alleles[l];
  for (int a = begin; a < end; ++a) {
    if (layout.ploidy[l] == 1) {
      fn(a, -1);
      continue;
    }
    for (int b = a; b < end; ++b) fn(a, b);
  }
}

}  // namespace

void genotype_log_moments(const GenotypeLayout &layout, const PredictiveLogs &logs,
                          double *mean, double *variance) {
  const int L = layout.L, R = logs.R;
  for (int l = 0; l < L; ++l) {
    for (int r = 0; r < R; ++r) {
      double m = 0.0;
      for_each_genotype(layout, l, [&](int a, int b) {
        const double lp = log_probability(logs, l, r, a, b);
        m += std::exp(lp) * lp;
      });
      // The second pass about the mean keeps the variance exact when it is
      // small next to the mean's square.
      double v = 0.0;
      for_each_genotype(layout, l, [&](int a, int b) {
        const double d = log_probability(logs, l, r, a, b) - m;
        v += std::exp(d + m) * d * d;
      });
      mean[l + static_cast<std::ptrdiff_t>(r) * L] = m;
      variance[l + static_cast<std::ptrdiff_t>(r) * L] = v;
    }
  }
}

}  // namespace brelmora
