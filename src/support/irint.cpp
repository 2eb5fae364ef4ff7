// Rounding of a double to an int.
#include <climits>
#include <cmath>

#include "brelmora.h"

extern "C" int irint(double x) {
  if (std::isnan(x)) return 0;
  double nearest = std::round(x);  // halves away from zero
  // Out of the int range the conversion would be undefined: saturate.
  if (nearest >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (nearest <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(nearest);
}
