#include "support/coda_lines.h"

#include <cmath>

#include <R_ext/Arith.h>

namespace brelmora {
namespace {

// R's sprintf prints a value that is not finite as its own name; NA and NaN
// are told apart by R's NA bit pattern.
const char *r_spelling(double value) {
  if (R_IsNA(value)) return "NA";
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Inf" : "-Inf";
}

int write_value_line(std::FILE *output, long long j, double value,
                     NonFiniteSpelling spelling) {
  if (spelling == NonFiniteSpelling::kR && !std::isfinite(value))
    return std::fprintf(output, "%lld %s\n", j, r_spelling(value));
  return std::fprintf(output, "%lld %f\n", j, value);
}

}  // namespace

CodaWriteFailures write_coda_lines(std::FILE *index, std::FILE *output,
                                   const double *mat, long long nvar,
                                   long long niter,
                                   NonFiniteSpelling spelling,
                                   LinePause pause) {
  CodaWriteFailures failed;
  long long line = 0;
  long long written = 0;
  auto next_line = [&] {
    if (pause != nullptr && ++written % kLinesPerPause == 0) pause();
  };
  for (long long v = 1; v <= nvar; ++v) {
    next_line();
    if (std::fprintf(index, "var%lld %lld %lld\n", v, line + 1, line + niter) < 0)
      failed.index = true;
    for (long long j = 1; j <= niter; ++j) {
      next_line();
      double value = mat[(v - 1) * niter + (j - 1)];
      if (write_value_line(output, j, value, spelling) < 0)
        failed.output = true;
    }
    line += niter;
  }
  return failed;
}

}  // namespace brelmora
