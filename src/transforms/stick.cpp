#include "transforms/stick.h"

#include <cmath>

namespace brelmora {
namespace {

// The fraction of what is left of the stick that one proportion takes.
double stick_fraction(double proportion, double remainder) {
  if (remainder == 0.0) return 0.0;
  double quotient = proportion / remainder;
  if (quotient > 1.0) return 1.0;
  if (quotient < 0.0) return 0.0;
  return quotient;  // NaN stays NaN
}

}  // namespace

double fraction_to_coordinate(double fraction) {
  return std::tan((fraction - 0.5) * kPi);
}

double coordinate_to_fraction(double coordinate) {
  return std::atan(coordinate) / kPi + 0.5;
}

void block_to_proportions(const double *stored, int m, bool coordinates,
                          double *out) {
  if (m < 1) return;
  double left = 1.0;
  // stored[k] is read before out[k] is written, so the block may be
  // converted in place.
  for (int k = 0; k < m - 1; ++k) {
    double fraction = coordinates ? coordinate_to_fraction(stored[k]) : stored[k];
    double share = left * fraction;
    out[k] = share;
    left -= share;
  }
  out[m - 1] = left;
}

void proportions_to_coordinates(double *v, int n) {
  double remainder = 1.0;
  // The remainder after slot i needs the proportion in slot i, so it is
  // taken before the slot is overwritten.
  for (int i = 0; i < n; ++i) {
    double proportion = v[i];
    double fraction = stick_fraction(proportion, remainder);
    remainder -= proportion;
    v[i] = fraction_to_coordinate(fraction);
  }
}

void proportions_to_remainders(double *v, int n) {
  double left = 1.0;
  for (int i = 0; i < n; ++i) {
    double proportion = v[i];
    v[i] = left;
    left -= proportion;
  }
}

}  // namespace brelmora
