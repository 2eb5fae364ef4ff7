// The base-2 logarithm, ln x / ln 2. Its own translation unit, so that no
// other code of the library sees this definition in place of the C
// library's.
#include <cmath>

#include "brelmora.h"

namespace {

// Read through a volatile, so that the compiler cannot recognise
// log(x) / ln 2 and turn the body into a call of log2, that is, of itself.
volatile double ln2 = 0.6931471805599453;

}  // namespace

extern "C" double log2(double x) { return std::log(x) / ln2; }
