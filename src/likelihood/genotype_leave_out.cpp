/*
 * Scores one animal under one source as if its own gene copies had not been counted there. At each
 * typed locus the copies are taken from the allele counts and from the locus total, and the log of
 * the resulting genotype probability joins the sum. An animal without typed loci scores 0.
 */
#include "likelihood/genotype_leave_out.h"

#include <cmath>
#include <cstddef>

#include "r_boundary.h"

namespace brelmora {
namespace {

// beta of allele a in source r once `own` copies are taken out.
double reduced_beta(const int *counts, const double *prior, int S, int a, int r,
                    int own, int animal, const char *name) {
  const int count = counts[a + static_cast<std::ptrdiff_t>(r) * S];
  // Tested before subtracting, so the reduced count cannot be negative: a homozygote (own = 2)
  // facing a count of 1 is refused.
  if (count < own)
    raise_error(ErrorKind::kArgument, name,
                "'%s' puts row %d in source %d, whose counts lack that animal's alleles",
                name, animal + 1, r + 1);
  return (count - own) + prior[a];
}

}  // namespace

double leave_one_out_log_likelihood(const GenotypeLayout &layout,
                                    const CodedAnimals &animals, int i,
                                    const int *counts, const double *prior,
                                    const PredictiveLogs &logs, int r,
                                    const char *name) {
  const int S = layout.S, R = logs.R;
  double sum = 0.0;
  for (long long k = animals.start[i]; k < animals.start[i + 1]; ++k) {
    const Genotype &g = animals.genotypes[animals.typed[k]];
    const double total = logs.total[static_cast<size_t>(g.locus) * R + r];
    if (layout.ploidy[g.locus] == 1) {
      sum += std::log(reduced_beta(counts, prior, S, g.first, r, 1, i, name)) -
             std::log(total - 1.0);
      continue;
    }
    const double t = total - 2.0;
    const double denominator = std::log(t) + std::log1p(t);
    if (g.first == g.second) {
      const double a = reduced_beta(counts, prior, S, g.first, r, 2, i, name);
      // The log of a (a + 1) / (t (t + 1)): with a = 2.5 and a total of 10, t is 8 and the
      // probability 8.75 / 72, about 0.12.
      sum += std::log(a) + std::log1p(a) - denominator;
    } else {
      const double a = reduced_beta(counts, prior, S, g.first, r, 1, i, name);
      const double b = reduced_beta(counts, prior, S, g.second, r, 1, i, name);
      // The factor 2 covers the two orders in which the alleles can be drawn.
      sum += std::log(2.0 * a * b) - denominator;
    }
  }
  return sum;
}

}  // namespace brelmora
