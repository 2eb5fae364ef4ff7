// Small dense linear algebra for the likelihood's information matrices:
// square matrices stored row-major in a std::vector, of a few hundred rows
// at most.
#ifndef BRELMORA_DENSE_LINEAR_H
#define BRELMORA_DENSE_LINEAR_H

#include <cstddef>
#include <vector>

namespace brelmora {

// The Cholesky factor L (lower, row-major) of a symmetric positive-definite
// n x n matrix, in place; false when the matrix is not positive definite.
bool cholesky_factor(std::vector<double> &a, int n);

// Solves L L^T x = b in place for each of the columns of b (n x columns,
// row-major), with L from cholesky_factor.
void cholesky_solve(const std::vector<double> &l, int n, double *b, int columns);

// The inverse (L L^T)^{-1} (n x n, row-major, both triangles), with L from
// cholesky_factor: a third of the work of solving with the identity.
void cholesky_inverse(const std::vector<double> &l, int n, std::vector<double> &inverse);

// LU factorisation with partial pivoting of an n x n matrix, in place.
class LuFactor {
 public:
  // false when the matrix is singular to working precision.
  bool factor(std::vector<double> a, int n);
  // Solves A x = b in place for the columns of b (n x columns, row-major).
  void solve(double *b, int columns) const;

 private:
  std::vector<double> lu_;
  std::vector<int> pivot_;
  int n_ = 0;
};

}  // namespace brelmora

#endif
