#include "transforms/jacobian.h"

#include <cstddef>
#include <vector>

#include <R_ext/Print.h>

#include "transforms/stick.h"

namespace brelmora {
namespace {

// R's error stream: the standard error stream of a program that runs R,
// and what a console that runs R shows as such.
void print_row(const double *values, int n) {
  for (int k = 0; k < n; ++k) REprintf("%1.3f ", values[k]);
  REprintf("\n");
}

// The remainders of the stick broken by the first n - 1 values of row:
// the fractions become proportions, the last slot the leftover, and those
// become remainders.
void fractions_to_remainders(std::vector<double> &row) {
  int n = static_cast<int>(row.size());
  block_to_proportions(row.data(), n, false, row.data());
  proportions_to_remainders(row.data(), n);
}

}  // namespace

void stick_jacobian(const double *x, int n, bool debug, double *D) {
  if (n < 1) return;
  const std::size_t rows = static_cast<std::size_t>(n) + 1;
  auto at = [&](int i, int j) -> double & {
    return D[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rows];
  };
  // Row j of the work matrix holds the remainders of the stick broken by
  // every fraction but x[j]; it gives column j below the diagonal. One row
  // is kept at a time, so any n fits.
  std::vector<double> row(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n - 1; ++k) row[k] = k < j ? x[k] : x[k + 1];
    row[n - 1] = 0.0;
    fractions_to_remainders(row);
    if (debug) print_row(row.data(), n);
    for (int i = j + 1; i < n; ++i) at(i, j) = -x[i] * row[i - 1];
  }
  if (debug) {
    std::vector<double> line(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) line[j] = at(i, j);
      print_row(line.data(), n);
    }
  }
  // The diagonal: the remainders of the stick broken by the fractions.
  row.assign(x, x + n);
  fractions_to_remainders(row);
  for (int k = 0; k < n; ++k) at(k, k) = row[k];
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum -= at(i, j);
    at(n, j) = sum;
  }
}

}  // namespace brelmora
