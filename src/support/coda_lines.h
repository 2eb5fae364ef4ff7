// The lines of the CODA files, written to streams the caller opened. The
// writer ends nothing: it reports which stream a write failed on, and the
// caller decides what a failure means (the C writer ends the process, the R
// entry raises an R error).
#ifndef BRELMORA_SUPPORT_CODA_LINES_H
#define BRELMORA_SUPPORT_CODA_LINES_H

#include <cstdio>
#include <string>
#include <vector>

namespace brelmora {

// How values that are not finite are spelled: as the C library prints them
// ("nan", "inf") or as R's sprintf does ("NA", "NaN", "Inf", "-Inf").
enum class NonFiniteSpelling { kCLibrary, kR };

// How finite values are written: with six decimals ("%f"), as the C writer
// always has, or with the digits that read back to the same number: nine
// significant digits for a value that is a single-precision number (the
// sampler's draws are), up to 17 for any other double.
enum class ValueDigits { kSixDecimals, kExact };

// The text of the values (with values_written) and of the index: each
// variable is named names[v - 1], or var<v> when names is null.
struct CodaStyle {
  NonFiniteSpelling spelling = NonFiniteSpelling::kCLibrary;
  ValueDigits digits = ValueDigits::kSixDecimals;
  const std::vector<std::string> *names = nullptr;
};

struct CodaWriteFailures {
  bool index = false;
  bool output = false;
};

// Called every kLinesPerPause lines, so that a caller inside R can look for
// a user interrupt during a long write; it may throw.
using LinePause = void (*)();
constexpr long long kLinesPerPause = 4096;

// Writes, for each of the nvar columns of the column-major matrix mat of
// niter rows, the index line "<name> <first> <last>" to index and the niter
// lines "<j> <value>" to output. Every line is attempted even after a
// failed write, so the other stream is still written whole.
CodaWriteFailures write_coda_lines(std::FILE *index, std::FILE *output,
                                   const double *mat, long long nvar,
                                   long long niter, const CodaStyle &style,
                                   LinePause pause = nullptr);

}  // namespace brelmora

#endif
