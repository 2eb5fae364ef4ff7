#include "deviates/log_gamma.h"

#include <cmath>
#include <limits>

#include <Rmath.h>

#include "rng_scope.h"

namespace brelmora {

double draw_log_gamma(double shape) {
  if (!(shape > 0)) return -std::numeric_limits<double>::infinity();
  if (shape >= 1) return std::log(Rf_rgamma(shape, 1.0));
  return std::log(Rf_rgamma(shape + 1.0, 1.0)) + std::log(unif_rand()) / shape;
}

// Shifting by the largest log deviate first keeps the sum of the scaled
// deviates in [1, ncat], so that neither its exp nor its log can fail.
void draw_log_dirichlet(const double *alpha, int ncat, double *log_out) {
  RngScope rng;
  double largest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < ncat; ++i) {
    log_out[i] = draw_log_gamma(alpha[i]);
    if (log_out[i] > largest) largest = log_out[i];
  }
  double sum = 0.0;
  for (int i = 0; i < ncat; ++i) {
    log_out[i] -= largest;
    sum += std::exp(log_out[i]);
  }
  const double log_sum = std::log(sum);
  for (int i = 0; i < ncat; ++i) log_out[i] -= log_sum;
}

}  // namespace brelmora
