/*
 * Solves dense n x n systems held row by row in flat vectors, by Cholesky for symmetric positive
 * definite matrices and by LU with row pivoting for general ones. A factoring call has to return
 * true before its factor is used, because the solving and inverting steps test nothing and divide
 * by the stored diagonal. Right-hand sides are stored by rows as well, n rows of `columns` values,
 * and are overwritten with the solutions.
 */
#include "likelihood/dense_linear.h"

#include <cmath>
#include <utility>

namespace brelmora {

bool cholesky_factor(std::vector<double> &a, int n) {
  // Works column by column in place and touches only the lower triangle, so the entries above the
  // diagonal keep their old values and are not part of L. For rows (4, 2) and (2, 5), L gets 2,
  // then 2 / 2 = 1, then sqrt(5 - 1) = 2.
  for (int j = 0; j < n; ++j) {
    double *row_j = &a[static_cast<std::size_t>(j) * n];
    double diagonal = row_j[j];
    for (int k = 0; k < j; ++k) diagonal -= row_j[k] * row_j[k];
    // Written as a negation so that NaN fails too. On failure `a` is left partly overwritten.
    if (!(diagonal > 0) || !std::isfinite(diagonal)) return false;
    double root = std::sqrt(diagonal);
    row_j[j] = root;
    for (int i = j + 1; i < n; ++i) {
      double *row_i = &a[static_cast<std::size_t>(i) * n];
      double sum = row_i[j];
      for (int k = 0; k < j; ++k) sum -= row_i[k] * row_j[k];
      row_i[j] = sum / root;
    }
  }
  return true;
}

void cholesky_solve(const std::vector<double> &l, int n, double *b, int columns) {
  for (int c = 0; c < columns; ++c) {
    // Forward substitution with L, then back substitution with its transpose, read as l[k * n +
    // i]. With L rows (2, 0) and (1, 2) and b = (8, 10), the first pass gives (4, 3) and the
    // second (1.25, 1.5).
    for (int i = 0; i < n; ++i) {
      double sum = b[static_cast<std::size_t>(i) * columns + c];
      for (int k = 0; k < i; ++k)
        sum -= l[static_cast<std::size_t>(i) * n + k] * b[static_cast<std::size_t>(k) * columns + c];
      b[static_cast<std::size_t>(i) * columns + c] = sum / l[static_cast<std::size_t>(i) * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
      double sum = b[static_cast<std::size_t>(i) * columns + c];
      for (int k = i + 1; k < n; ++k)
        sum -= l[static_cast<std::size_t>(k) * n + i] * b[static_cast<std::size_t>(k) * columns + c];
      b[static_cast<std::size_t>(i) * columns + c] = sum / l[static_cast<std::size_t>(i) * n + i];
    }
  }
}

void cholesky_inverse(const std::vector<double> &l, int n, std::vector<double> &inverse) {
  // L^{-1} row by row (row i is e_i less the rows above weighted by L's
  // row i, over L_ii), then (L L^T)^{-1} = L^{-T} L^{-1} as the sum of the
  // outer products of the rows of L^{-1}.
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<double> lower(size * size, 0.0);
  for (int i = 0; i < n; ++i) {
    double *row_i = &lower[i * size];
    row_i[i] = 1.0;
    for (int k = 0; k < i; ++k) {
      const double factor = l[i * size + k];
      const double *row_k = &lower[k * size];
      for (int c = 0; c <= k; ++c) row_i[c] -= factor * row_k[c];
    }
    const double diagonal = l[i * size + i];
    for (int c = 0; c <= i; ++c) row_i[c] /= diagonal;
  }
  inverse.assign(size * size, 0.0);
  for (int k = 0; k < n; ++k) {
    const double *row_k = &lower[k * size];
    // Row k of L^{-1} is 0 beyond column k, so i stops there; j stops at i because only the lower
    // half is summed, and the last loop mirrors it.
    for (int i = 0; i <= k; ++i) {
      const double x = row_k[i];
      double *out = &inverse[i * size];
      for (int j = 0; j <= i; ++j) out[j] += x * row_k[j];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) inverse[j * size + i] = inverse[i * size + j];
}

bool LuFactor::factor(std::vector<double> a, int n) {
  lu_ = std::move(a);
  n_ = n;
  pivot_.assign(n, 0);
  double largest = 0.0;
  for (double v : lu_) largest = std::fmax(largest, std::fabs(v));
  // A matrix of zeros or one holding an infinity is refused, while an empty one counts as
  // factored.
  if (!(largest > 0) || !std::isfinite(largest)) return n == 0;
  // Pivots are judged relative to the largest entry: with 1e6 as the largest, a pivot must exceed
  // 1e-8.
  const double negligible = largest * 1e-14;
  for (int k = 0; k < n; ++k) {
    int best = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(lu_[static_cast<std::size_t>(i) * n + k]) >
          std::fabs(lu_[static_cast<std::size_t>(best) * n + k]))
        best = i;
    pivot_[k] = best;
    // Whole rows are swapped, including the multipliers already stored left of column k; this lets
    // solve apply all swaps before it substitutes.
    if (best != k)
      for (int c = 0; c < n; ++c)
        std::swap(lu_[static_cast<std::size_t>(k) * n + c], lu_[static_cast<std::size_t>(best) * n + c]);
    double head = lu_[static_cast<std::size_t>(k) * n + k];
    if (!(std::fabs(head) > negligible)) return false;
    for (int i = k + 1; i < n; ++i) {
      double *row = &lu_[static_cast<std::size_t>(i) * n];
      double factor = row[k] / head;
      // The multiplier takes the place of the entry it eliminates; L's diagonal of ones is not
      // stored.
      row[k] = factor;
      if (factor == 0) continue;
      const double *pivot_row = &lu_[static_cast<std::size_t>(k) * n];
      for (int c = k + 1; c < n; ++c) row[c] -= factor * pivot_row[c];
    }
  }
  return true;
}

void LuFactor::solve(double *b, int columns) const {
  const int n = n_;
  // The swaps must be replayed in the order factor made them, since a later one may move a row
  // again.
  for (int k = 0; k < n; ++k)
    if (pivot_[k] != k)
      for (int c = 0; c < columns; ++c)
        std::swap(b[static_cast<std::size_t>(k) * columns + c],
                  b[static_cast<std::size_t>(pivot_[k]) * columns + c]);
  for (int c = 0; c < columns; ++c) {
    for (int i = 0; i < n; ++i) {
      double sum = b[static_cast<std::size_t>(i) * columns + c];
      for (int k = 0; k < i; ++k)
        sum -= lu_[static_cast<std::size_t>(i) * n + k] * b[static_cast<std::size_t>(k) * columns + c];
      // No division here, as L has a unit diagonal; the backward pass divides by U's.
      b[static_cast<std::size_t>(i) * columns + c] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
      double sum = b[static_cast<std::size_t>(i) * columns + c];
      for (int k = i + 1; k < n; ++k)
        sum -= lu_[static_cast<std::size_t>(i) * n + k] * b[static_cast<std::size_t>(k) * columns + c];
      b[static_cast<std::size_t>(i) * columns + c] = sum / lu_[static_cast<std::size_t>(i) * n + i];
    }
  }
}

}  // namespace brelmora
