/*
 * Splits n trials over categories, either by a chain of conditional binomials or by one uniform
 * per trial. The checked draws test the sizes, then the probabilities, then rescale or refuse
 * their sum, and only after that open the generator and write counts. draw_assignment runs the
 * same chain without checks and corrects each conditional probability instead. In both chains
 * `remaining` and `mass` hold the trials and the probability not yet used up, so they must be
 * reduced together after each category.
 */
#include "deviates/multinomial.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include <R_ext/Print.h>
#include <Rmath.h>

#include "brelmora.h"
#include "r_boundary.h"
#include "rng_scope.h"

namespace brelmora {
namespace {

constexpr double kSumLimit = 0.99999999;
// With rescaling, sums above 0.99999999 and below about 1.00009999 are scaled down; larger ones
// are refused.
constexpr double kRoundingMargin = 0.0001;

void check_sizes(int n, int ncat, const char *trials_argument) {
  if (n < 0) raise_error(ErrorKind::kArgument, trials_argument, "n < 0");
  if (ncat <= 1) raise_error(ErrorKind::kArgument, "prob", "ncat <= 1");
}

void print_probabilities(const double *p, int ncat) {
  for (int i = 0; i < ncat; ++i) Rprintf("%f ", p[i]);
  Rprintf("\n");
}

// Tests the first ncat - 1 probabilities one by one and returns their sum.
double checked_sum(const double *p, int ncat) {
  double sum = 0.0;
  for (int i = 0; i < ncat - 1; ++i) {
    // NaN passes both comparisons and makes the sum NaN, which the tests against the limit let
    // through too; it shows up as INT_MIN in the counts.
    if (p[i] < 0) raise_error(ErrorKind::kArgument, "prob", "some P(i) < 0");
    if (p[i] > 1) {
      print_probabilities(p, ncat);
      raise_error(ErrorKind::kArgument, "prob", "some P(i) > 1");
    }
    sum += p[i];
  }
  return sum;
}

void rescale_to_limit(double *p, int ncat, double sum) {
  double excess = sum - kSumLimit;
  if (!(excess > 0)) return;
  if (excess >= kRoundingMargin)
    raise_error(ErrorKind::kArgument, "prob", "sum of P(i)>1 [too big to round]");
  // Dividing by this factor brings the sum back to the limit. The last probability stays as it is,
  // since the draw never reads it.
  double factor = sum / kSumLimit;
  for (int i = 0; i < ncat - 1; ++i) p[i] /= factor;
}

void refuse_sum_above_limit(const double *p, int ncat, double sum) {
  if (!(sum > kSumLimit)) return;
  Rprintf("Sum of P(i)=%f (1-sum(P(i))=%g)\n", sum, 1 - sum);
  print_probabilities(p, ncat);
  raise_error(ErrorKind::kArgument, "prob", "sum of P(i) > 1");
}

// A binomial result as a count; a value no int can hold (R gives NaN for
// invalid probabilities) becomes INT_MIN.
int as_count(double draw) {
  if (!(draw >= INT_MIN && draw <= INT_MAX)) return INT_MIN;
  return static_cast<int>(draw);
}

}  // namespace

void check_strict_multinomial(int n, const double *p, int ncat,
                              const char *trials_argument) {
  check_sizes(n, ncat, trials_argument);
  refuse_sum_above_limit(p, ncat, checked_sum(p, ncat));
}

void draw_checked_multinomial(int n, const double *p, int ncat, int *counts) {
  for (int i = 0; i < ncat; ++i) counts[i] = 0;
  RngScope rng;
  int remaining = n;
  double mass = 1.0;
  for (int i = 0; i < ncat - 1; ++i) {
    // For n = 10 and p = (0.5, 0.3, 0.2), the first share is 0.5; if it takes 4, the second draws
    // from 6 trials with 0.3 / 0.5 = 0.6, and the last gets the rest.
    counts[i] = as_count(Rf_rbinom(static_cast<double>(remaining), p[i] / mass));
    // Subtracting INT_MIN would overflow `remaining`, so the draw ends here and the later
    // categories keep their 0.
    if (counts[i] == INT_MIN) return;
    remaining -= counts[i];
    if (remaining <= 0) return;
    mass -= p[i];
  }
  counts[ncat - 1] = remaining;
}

void draw_multinomial(int n, double *p, int ncat, int *counts, int rescale) {
  check_sizes(n, ncat, "n");
  double sum = checked_sum(p, ncat);
  if (rescale == 1)
    rescale_to_limit(p, ncat, sum);
  else
    refuse_sum_above_limit(p, ncat, sum);
  draw_checked_multinomial(n, p, ncat, counts);
}

void draw_multinomial(int n, const float *p, int ncat, int *counts,
                      int rescale) {
  check_sizes(n, ncat, "n");
  // The sampler's calls fit on the stack; longer vectors go to the heap.
  std::array<double, MAXROOK> small;
  std::vector<double> large;
  double *widened = small.data();
  if (ncat > MAXROOK) {
    large.resize(static_cast<size_t>(ncat));
    widened = large.data();
  }
  for (int i = 0; i < ncat; ++i) widened[i] = p[i];
  draw_multinomial(n, widened, ncat, counts, rescale);
}

bool accepted_by_rescaled_draw(const float *p, int ncat) {
  double sum = 0.0;
  for (int i = 0; i < ncat - 1; ++i) {
    if (!(p[i] >= 0 && p[i] <= 1)) return false;
    sum += p[i];
  }
  // The same difference as in rescale_to_limit, so that both decide alike for sums at the very
  // edge of the margin.
  return sum - kSumLimit < kRoundingMargin;
}

void draw_assignment(int n, const float *p, int ncat, int *counts,
                     double *scratch) {
  double sum = 0.0;
  for (int i = 0; i < ncat; ++i) scratch[i] = p[i];
  for (int i = 0; i < ncat - 1; ++i) sum += scratch[i];
  if (sum - kSumLimit > 0) {
    double factor = sum / kSumLimit;
    for (int i = 0; i < ncat - 1; ++i) scratch[i] /= factor;
  }
  for (int i = 0; i < ncat; ++i) counts[i] = 0;
  RngScope rng;
  int remaining = n;
  double mass = 1.0;
  for (int i = 0; i < ncat - 1; ++i) {
    double share = scratch[i] / mass;
    // Catches a quotient above 1, a NaN from 0 / 0 and a mass used up to 0 or below: a positive
    // weight then takes all remaining trials, a zero weight none. Otherwise rbinom could return
    // NaN, whose cast to int is undefined.
    if (!(share <= 1.0) || mass <= 0) share = scratch[i] > 0 ? 1.0 : 0.0;
    counts[i] = static_cast<int>(Rf_rbinom(static_cast<double>(remaining), share));
    remaining -= counts[i];
    if (remaining <= 0) return;
    mass -= scratch[i];
  }
  counts[ncat - 1] = remaining;
}

void draw_by_trials(int n, const double *weights, int ncat, int *counts,
                    double *cumulative) {
  double total = 0.0;
  for (int i = 0; i < ncat; ++i) {
    total += weights[i];
    cumulative[i] = total;
    counts[i] = 0;
  }
  RngScope rng;
  for (int k = 0; k < n; ++k) ++counts[draw_category(cumulative, ncat)];
}

int draw_category(const double *cumulative, int ncat) {
  // unif_rand() < 1, so some cumulative weight lies above the point; the
  // first one above it belongs to a category of positive weight.
  const double point = unif_rand() * cumulative[ncat - 1];
  const double *end = cumulative + ncat;
  // The search is for a sum strictly above the point, which skips zero weights: weights (2, 0, 3)
  // give sums (2, 2, 5), and a point of exactly 2 lands on index 2, not 1.
  const double *at = std::upper_bound(cumulative, end, point);
  // The product can round up to the total, and then no sum lies above it; the last category keeps
  // the index in range.
  return at == end ? ncat - 1 : static_cast<int>(at - cumulative);
}

}  // namespace brelmora

extern "C" void genmul(int n, double *p, int ncat, int *counts, int rescale) {
  brelmora::run_entry(
      [&] { brelmora::draw_multinomial(n, p, ncat, counts, rescale); });
}

extern "C" void rmnom(const int *n, double *p, const int *ncat, int *counts) {
  brelmora::run_entry(
      [&] { brelmora::draw_multinomial(*n, p, *ncat, counts, 0); });
}

extern "C" void fgenmul(int n, const float *p, int ncat, int *counts,
                        int rescale) {
  brelmora::run_entry(
      [&] { brelmora::draw_multinomial(n, p, ncat, counts, rescale); });
}
