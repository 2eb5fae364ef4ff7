// The derivative matrix of the stick-breaking map from n stick fractions to
// n + 1 proportions.
#ifndef BRELMORA_JACOBIAN_H
#define BRELMORA_JACOBIAN_H

namespace brelmora {

// Fills the entries on and below the diagonal of D, (n + 1) rows by n
// columns stored column by column, with the derivatives of the proportions
// with respect to the fractions x; the last row makes every column sum to
// zero together with the entries above the diagonal as the caller passed
// them. With debug, prints the work matrix and the first n rows of D (before
// the diagonal is filled) to the standard error stream. n < 1 does nothing.
void stick_jacobian(const double *x, int n, bool debug, double *D);

}  // namespace brelmora

#endif
