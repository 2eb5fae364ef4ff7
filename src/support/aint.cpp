// The integer part of a double.
#include <cmath>

#include "brelmora.h"

extern "C" double aint(double x) { return std::trunc(x); }
