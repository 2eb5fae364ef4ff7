#include "deviates/dirichlet.h"

#include <array>

#include <Rmath.h>

#include "brelmora.h"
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
  CategoryBuffer shapes;
  CategoryBuffer shares;
  for (int i = 0; i < ncat; ++i) shapes[i] = alpha[i];
  draw_dirichlet(shapes.data(), ncat, shares.data());
  for (int i = 0; i < ncat; ++i) {
    float share = static_cast<float>(shares[i]);
    out[i] = share < kFloatFloor ? kFloatFloor : share;
  }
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
