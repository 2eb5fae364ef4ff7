// The .Call entries of the maximum-likelihood fits, registered in init.cpp
// as ml_fit and ml_profile.
#ifndef BRELMORA_MIXTURE_CALLS_H
#define BRELMORA_MIXTURE_CALLS_H

#include <Rinternals.h>

extern "C" {

// Fits the full (full = 1) or conditional (full = 0) model to the H x M
// pools and the H x R sources; start is NULL or R x M contributions.
// Returns list(contributions = R x M, frequencies = H x R, loglik (without
// the multinomial coefficients), converged, iterations, stationarity,
// vcov = (M R) x (M R) pool-major or NULL when se = 0).
SEXP brelmora_ml_fit(SEXP pools, SEXP sources, SEXP full, SEXP start,
                     SEXP maxit, SEXP tol, SEXP se);

// Profile intervals of the contributions numbered in `which` (1-based,
// pool-major) around the fit given by its contributions, frequencies and
// log-likelihood; cutoff is the chi-square quantile of the level. Returns
// list(lower, upper, converged).
SEXP brelmora_ml_profile(SEXP pools, SEXP sources, SEXP full,
                         SEXP contributions, SEXP frequencies, SEXP loglik,
                         SEXP cutoff, SEXP which, SEXP maxit, SEXP tol);

}  // extern "C"

#endif
