/*
 * Draws log gamma deviates from one gamma call, plus one uniform for shapes below 1; NaN gives
 * -Inf.
 */
#include "deviates/log_gamma.h"

#include <cmath>
#include <limits>

#include <Rmath.h>

namespace brelmora {

double draw_log_gamma(double shape) {
  if (!(shape > 0)) return -std::numeric_limits<double>::infinity();
  if (shape >= 1) return std::log(Rf_rgamma(shape, 1.0));
  return std::log(Rf_rgamma(shape + 1.0, 1.0)) + std::log(unif_rand()) / shape;
}

}  // namespace brelmora
