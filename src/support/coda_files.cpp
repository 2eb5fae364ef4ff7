/*
 * Writes pairs of index and output files for one or more chains and turns each failed check, open,
 * write or replacement into a raised error. write_coda_files checks the sizes and the base name,
 * then passes a single chain to write_coda_chains, which opens, fills and finishes one pair after
 * another and commits the whole set once at the end. An error leaves at once, so the commit is
 * reached only after every file was finished. coda_bytes_at_least opens nothing and works from
 * digit counts alone.
 */
#include "support/coda_files.h"

#include <cstdio>
#include <string>

#include "r_boundary.h"
#include "support/coda_lines.h"
#include "support/output_files.h"

namespace brelmora {
namespace {

void check_not_negative(long long value, const char *argument) {
  if (value < 0)
    raise_error(ErrorKind::kArgument, argument,
                "H, R, niter and the matrix length must be at least 0");
}

}  // namespace

long long checked_columns(int H, int R, int niter, long long length) {
  check_not_negative(H, "H");
  check_not_negative(R, "R");
  check_not_negative(niter, "niter");
  check_not_negative(length, "mat");
  long long nvar = (static_cast<long long>(H) + 1) * R;
  // Division takes the place of nvar * niter, which could pass 64 bits, and loses nothing by
  // rounding down: with H = 2, R = 3 and length 100, nvar is 9 and the quotient 11, so niter 11
  // passes (99 values) and 12 is refused. The test of nvar comes first because it may be 0.
  if (nvar > 0 && niter > length / nvar)
    raise_error(ErrorKind::kArgument, "mat",
                "the matrix holds %lld values, fewer than (H + 1) * R * niter",
                length);
  return nvar;
}

namespace {

// Opens file i of files, or raises the error naming it.
void open_or_raise(OutputFiles &files, std::size_t i, const char *argument) {
  if (!files.open(i))
    raise_error(ErrorKind::kFile, argument, "Can't open output file %s%s",
                files.name(i).c_str(), files.why_not_opened(i).c_str());
}

void finish_or_raise(OutputFiles &files, std::size_t i, bool write_failed,
                     const char *argument) {
  if (!files.finish(i, write_failed))
    raise_error(ErrorKind::kFile, argument, "Can't write output file %s",
                files.name(i).c_str());
}

// Zero counts as one digit, as it prints; the last line number of an index range is 0 when niter
// is 0.
long long decimal_digits(long long value) {
  long long digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The digits of 1, 2, ..., n written one after another.
long long digits_up_to(long long n) {
  long long total = 0;
  // Each pass adds the numbers of one length. For n = 120 these are 9 * 1, 90 * 2 and 21 * 3
  // digits, 252 in all; n = 0 makes no pass.
  for (long long low = 1, digits = 1; low <= n; low *= 10, ++digits) {
    long long high = low > n / 10 ? n : low * 10 - 1;
    total += (high - low + 1) * digits;
  }
  return total;
}

}  // namespace

CodaFileSettings bugsoutwrap_settings() {
  CodaFileSettings settings;
  settings.style.spelling = NonFiniteSpelling::kR;
  return settings;
}

std::vector<CodaFileNames> write_coda_chains(const std::vector<CodaChain> &chains,
                                             long long nvar, long long niter,
                                             const CodaFileSettings &settings) {
  std::vector<CodaFileNames> names;
  std::vector<std::string> all;
  for (const CodaChain &chain : chains) {
    names.push_back({chain.base + ".ind", chain.base + ".out"});
    all.push_back(names.back().index);
    all.push_back(names.back().output);
  }
  const char *argument = settings.file_argument;
  OutputFiles files(all, settings.replacement);
  // One pair open at a time, so that many chains need no more descriptors.
  for (std::size_t k = 0; k < chains.size(); ++k) {
    // The list was filled index first, output second, so chain k owns positions 2k and 2k + 1; the
    // two loops must keep the same order.
    std::size_t index = 2 * k;
    std::size_t output = index + 1;
    open_or_raise(files, index, argument);
    open_or_raise(files, output, argument);
    CodaWriteFailures failed =
        write_coda_lines(files.stream(index), files.stream(output), chains[k].values,
                         nvar, niter, settings.style, check_user_interrupt);
    finish_or_raise(files, index, failed.index, argument);
    finish_or_raise(files, output, failed.output, argument);
  }
  // A result of 0 or more is the position in the list of a file that could not be put in place,
  // and serves to name it.
  int unplaced = files.commit();
  if (unplaced >= 0)
    raise_error(ErrorKind::kFile, argument, "Can't replace output file %s",
                files.name(static_cast<std::size_t>(unplaced)).c_str());
  return names;
}

CodaFileNames write_coda_files(const double *mat, int H, int R, int niter,
                               const char *base, long long length,
                               const CodaFileSettings &settings) {
  long long nvar = checked_columns(H, R, niter, length);
  // This must come before the call below, which builds a std::string from base; that is undefined
  // for a null pointer.
  if (base == nullptr)
    raise_error(ErrorKind::kArgument, "base", "no base name for the CODA files");
  return write_coda_chains({{mat, base}}, nvar, niter, settings)[0];
}

long long coda_bytes_at_least(long long nvar, long long niter,
                              const std::vector<std::string> *names) {
  // "<j> <value>\n" with a value of one character at the least.
  long long output = nvar * (digits_up_to(niter) + 3 * niter);
  long long index = 0;
  for (long long v = 1; v <= nvar; ++v) {
    long long name = names != nullptr
                         ? static_cast<long long>((*names)[static_cast<std::size_t>(v - 1)].size())
                         : 3 + decimal_digits(v);
    // The 3 stands for two spaces and the newline. With nvar = 2, niter = 10 and no names, the
    // lines "var1 1 10" and "var2 11 20" take 10 and 11 bytes, and the output 2 * (11 + 30) = 82,
    // so the result is 103.
    long long first = (v - 1) * niter + 1;
    index += name + decimal_digits(first) + decimal_digits(first + niter - 1) + 3;
  }
  return index + output;
}

}  // namespace brelmora
