// Draws of categories with given weights, with replacement, as R's
// sample.int(K, n, replace = TRUE, prob = p) makes them for up to 200
// categories of some weight: the same numbers from the same stream.
#ifndef BRELMORA_DEVIATES_CATEGORICAL_H
#define BRELMORA_DEVIATES_CATEGORICAL_H

#include <vector>

namespace brelmora {

// sample.int() takes the alias method instead for more than 200 categories
// of weight above 0.1 / K; up to this many categories it never does.
constexpr int kMaxSampleIntCategories = 200;

// n categories, 1 to K, drawn with the weights p (finite, at least 0, not
// all 0) into out; `weights` and `order` are working space.
void draw_categories(const double *p, int K, int n, int *out,
                     std::vector<double> &weights, std::vector<int> &order);

}  // namespace brelmora

#endif
