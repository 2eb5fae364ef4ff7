/*
 * Turns a column-major matrix into text, column by column, with one index line and niter output
 * lines for each. write_coda_lines keeps the running line number and the failure flags, while the
 * helpers choose the format from the style. The flags record only what fprintf reported; buffered
 * text can still fail when the caller flushes or closes the streams.
 */
#include "support/coda_lines.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include <R_ext/Arith.h>

namespace brelmora {
namespace {

// R's sprintf prints a value that is not finite as its own name; NA and NaN
// are told apart by R's NA bit pattern.
const char *r_spelling(double value) {
  // NA is itself a NaN, so it must be tested first or it would be spelled "NaN".
  if (R_IsNA(value)) return "NA";
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Inf" : "-Inf";
}

// The range test comes first because converting a double too large for a float is undefined; it
// also turns away NaN. 0.5 passes, while the double 0.1 changes in the round trip and does not.
bool is_single_precision(double value) {
  return std::fabs(value) <= FLT_MAX &&
         static_cast<double>(static_cast<float>(value)) == value;
}

// The shortest of R's 15 significant digits and 17 that reads back as the
// same double.
void exact_double_text(double value, char (&text)[32]) {
  std::snprintf(text, sizeof text, "%.15g", value);
  // 0.1 reads back from 15 digits, but 0.1 + 0.2 prints as 0.3 there and needs
  // 0.30000000000000004. The buffer has room for the longest %.17g text, 24 characters.
  if (std::strtod(text, nullptr) != value)
    std::snprintf(text, sizeof text, "%.17g", value);
}

int write_exact_value_line(std::FILE *output, long long j, double value) {
  if (is_single_precision(value))
    return std::fprintf(output, "%lld %.9g\n", j, value);
  char text[32];
  exact_double_text(value, text);
  return std::fprintf(output, "%lld %s\n", j, text);
}

int write_value_line(std::FILE *output, long long j, double value,
                     const CodaStyle &style) {
  if (style.spelling == NonFiniteSpelling::kR && !std::isfinite(value))
    return std::fprintf(output, "%lld %s\n", j, r_spelling(value));
  // Values that are not finite under the C library's spelling skip the exact digits and fall
  // through to %f, which prints them as nan or inf.
  if (style.digits == ValueDigits::kExact && std::isfinite(value))
    return write_exact_value_line(output, j, value);
  return std::fprintf(output, "%lld %f\n", j, value);
}

int write_index_line(std::FILE *index, long long v, long long first,
                     long long last, const CodaStyle &style) {
  if (style.names != nullptr)
    return std::fprintf(index, "%s %lld %lld\n",
                        (*style.names)[static_cast<std::size_t>(v - 1)].c_str(),
                        first, last);
  return std::fprintf(index, "var%lld %lld %lld\n", v, first, last);
}

}  // namespace

CodaWriteFailures write_coda_lines(std::FILE *index, std::FILE *output,
                                   const double *mat, long long nvar,
                                   long long niter, const CodaStyle &style,
                                   LinePause pause) {
  CodaWriteFailures failed;
  long long line = 0;
  long long written = 0;
  auto next_line = [&] {
    // Index and output lines count alike, and the pause comes just before every 4096th line is
    // written.
    if (pause != nullptr && ++written % kLinesPerPause == 0) pause();
  };
  for (long long v = 1; v <= nvar; ++v) {
    next_line();
    // The range refers to lines of the output file, not to iterations: with niter = 100, variable
    // 3 gets 201 to 300.
    if (write_index_line(index, v, line + 1, line + niter, style) < 0)
      failed.index = true;
    for (long long j = 1; j <= niter; ++j) {
      next_line();
      double value = mat[(v - 1) * niter + (j - 1)];
      if (write_value_line(output, j, value, style) < 0)
        failed.output = true;
    }
    line += niter;
  }
  return failed;
}

}  // namespace brelmora
