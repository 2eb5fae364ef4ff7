#include "likelihood/multinomial_nll.h"

#include <cmath>

#include <R_ext/Print.h>
#include <Rmath.h>

namespace brelmora {

double multinomial_nll(const double *prob, const int *count, int n, bool full,
                       bool debug) {
  double value = 0.0;
  for (int i = 0; i < n; ++i) {
    if (prob[i] == 0.0 && count[i] == 0) continue;
    value -= std::log(prob[i]) * count[i];
    if (debug)
      Rprintf("mlik: %d %f %f %f\n", i, value, static_cast<double>(count[i]),
              std::log(prob[i]));
  }
  if (full) {
    // The total of up to INT_MAX counts of at most INT_MAX each fits in 64
    // bits, where a 32-bit total would overflow.
    long long total = 0;
    for (int i = 0; i < n; ++i) {
      value += Rf_lgammafn(count[i] + 1.0);
      total += count[i];
    }
    value -= Rf_lgammafn(static_cast<double>(total) + 1.0);
  }
  if (debug) Rprintf("full mlik: %f\n", value);
  return value;
}

}  // namespace brelmora
