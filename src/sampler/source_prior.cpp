#include "sampler/source_prior.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace brelmora {
namespace {

// Sums in 64 bits, so that large counts cannot overflow to a false 0.
double sample_size(const int *row, int H) {
  int64_t size = 0;
  for (int h = 0; h < H; ++h) size += row[h];
  return static_cast<double>(size);
}

float harmonic_mean_size(const std::vector<double> &size) {
  double inverse_sum = 0.0;
  for (double n : size) inverse_sum += 1.0 / n;
  return static_cast<float>(1.0 / (inverse_sum / static_cast<double>(size.size())));
}

}  // namespace

void default_source_prior(const int *counts, std::ptrdiff_t stride, int H,
                          int R, float priorscale, float *row) {
  if (R < 1) return;
  std::vector<double> size(static_cast<size_t>(R));
  for (int r = 0; r < R; ++r) size[r] = sample_size(counts + r * stride, H);
  double root = std::sqrt(static_cast<double>(harmonic_mean_size(size)));
  for (int h = 0; h < H; ++h) {
    double sum = 0.0;
    for (int r = 0; r < R; ++r) sum += counts[r * stride + h] / size[r];
    // The sum and the mean are each stored as float before they are used.
    float total = static_cast<float>(sum);
    float mean = static_cast<float>(static_cast<double>(total) / R);
    row[h] = static_cast<float>(root * priorscale * static_cast<double>(mean));
  }
}

}  // namespace brelmora
