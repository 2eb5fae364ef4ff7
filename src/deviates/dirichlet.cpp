#include "deviates/dirichlet.h"

#include <array>
#include <cfloat>
#include <cmath>

#include <Rmath.h>

#include "brelmora.h"
#include "deviates/log_gamma.h"
#include "r_boundary.h"
#include "rng_scope.h"

namespace brelmora {
namespace {

constexpr double kDoubleFloor = 1e-200;
constexpr float kFloatFloor = 1e-30f;

using CategoryBuffer = std::array<double, kMaxDirichletCategories>;

void check_category_count(int ncat) {
  if (ncat > kMaxDirichletCategories)
    raise_error(ErrorKind::kArgument, "alpha",
                "ERROR: number of categories (%d) > max (%ld) in rdirich\n",
                ncat, static_cast<long>(kMaxDirichletCategories));
}

float floored_share(double share) {
  float value = static_cast<float>(share);
  return value < kFloatFloor ? kFloatFloor : value;
}

// The proportions from log-scale gamma draws, scaled by the largest so that
// the sum is at least 1.
void draw_log_scale_shares(const double *alpha, int ncat, float *out,
                           double *log_draws) {
  double largest = -HUGE_VAL;
  for (int i = 0; i < ncat; ++i) {
    log_draws[i] = draw_log_gamma(alpha[i]);
    if (log_draws[i] > largest) largest = log_draws[i];
  }
  double sum = 0.0;
  for (int i = 0; i < ncat; ++i) {
    log_draws[i] = std::exp(log_draws[i] - largest);
    sum += log_draws[i];
  }
  for (int i = 0; i < ncat; ++i) out[i] = floored_share(log_draws[i] / sum);
}

}  // namespace

void check_dirichlet_shapes(const double *alpha, int ncat) {
  check_category_count(ncat);
  for (int i = 0; i < ncat; ++i)
    if (alpha[i] < 0)
      raise_error(ErrorKind::kArgument, "alpha", "shape parameter <0: %d, %g\n",
                  i, alpha[i]);
}

void draw_dirichlet(const double *alpha, int ncat, double *out) {
  check_dirichlet_shapes(alpha, ncat);
  draw_checked_dirichlet(alpha, ncat, out);
}

void draw_checked_dirichlet(const double *alpha, int ncat, double *out) {
  CategoryBuffer draws;
  RngScope rng;
  double sum = 0.0;
  for (int i = 0; i < ncat; ++i) {
    draws[i] = Rf_rgamma(alpha[i], 1.0);
    sum += draws[i];
  }
  for (int i = 0; i < ncat; ++i) {
    double share = draws[i] / sum;
    out[i] = share < kDoubleFloor ? kDoubleFloor : share;
  }
}

void draw_dirichlet(const float *alpha, int ncat, float *out) {
  check_category_count(ncat);
  // Filled whole: the compiler cannot tell that ncat bounds every read.
  CategoryBuffer shapes{};
  CategoryBuffer shares;
  for (int i = 0; i < ncat; ++i) shapes[i] = alpha[i];
  draw_dirichlet(shapes.data(), ncat, shares.data());
  for (int i = 0; i < ncat; ++i) {
    float share = static_cast<float>(shares[i]);
    out[i] = share < kFloatFloor ? kFloatFloor : share;
  }
}

// Gamma draws whose sum is not a normal double have lost their relative
// precision (or are all 0 and would give NaN). That is an event of the
// total alone, and a Dirichlet vector is independent of the total of its
// gamma draws, so a fresh draw on the log scale keeps the proportions'
// distribution exact.
void draw_dirichlet_shares(const double *alpha, int ncat, float *out,
                           double *scratch) {
  RngScope rng;
  double sum = 0.0;
  for (int i = 0; i < ncat; ++i) {
    scratch[i] = Rf_rgamma(alpha[i], 1.0);
    sum += scratch[i];
  }
  if (!(sum >= DBL_MIN)) {
    draw_log_scale_shares(alpha, ncat, out, scratch);
    return;
  }
  // The double floor of 1e-200 of the other draws rounds to 0 in float and
  // so ends at the float floor as well.
  for (int i = 0; i < ncat; ++i) out[i] = floored_share(scratch[i] / sum);
}

}  // namespace brelmora

extern "C" void rdirich(const double *alpha, int ncat, double *out) {
  brelmora::run_entry([&] { brelmora::draw_dirichlet(alpha, ncat, out); });
}

extern "C" void rdirichwrap(const double *alpha, const int *ncat, double *out) {
  brelmora::run_entry([&] { brelmora::draw_dirichlet(alpha, *ncat, out); });
}

extern "C" void frdirich(const float *alpha, int ncat, float *out) {
  brelmora::run_entry([&] { brelmora::draw_dirichlet(alpha, ncat, out); });
}
