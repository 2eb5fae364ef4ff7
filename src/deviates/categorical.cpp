#include "deviates/categorical.h"

#include <R_ext/Random.h>
#include <R_ext/Utils.h>

namespace brelmora {

// The weights are scaled to sum 1, sorted from the largest (revsort, as
// R sorts them, which decides the category of every uniform draw) and
// summed; each draw is the first category whose running sum reaches a
// uniform number, the last one if none does.
void draw_categories(const double *p, int K, int n, int *out,
                     std::vector<double> &weights, std::vector<int> &order) {
  double sum = 0.0;
  for (int k = 0; k < K; ++k) {
    if (p[k] > 0.0) sum += p[k];
  }
  weights.resize(static_cast<size_t>(K));
  order.resize(static_cast<size_t>(K));
  for (int k = 0; k < K; ++k) {
    weights[k] = p[k] / sum;
    order[k] = k + 1;
  }
  revsort(weights.data(), order.data(), K);
  for (int k = 1; k < K; ++k) weights[k] += weights[k - 1];
  for (int i = 0; i < n; ++i) {
    double u = unif_rand();
    int k = 0;
    while (k < K - 1 && u > weights[k]) ++k;
    out[i] = order[k];
  }
}

}  // namespace brelmora
