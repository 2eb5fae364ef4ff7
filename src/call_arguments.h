// Checks of the arguments of the .Call entries. Every check looks at the
// type and the length of an R object before any of its memory is read, and
// a mismatch throws RError of kind argument naming the argument. Integers
// are INTSXP, reals REALSXP, strings STRSXP; a scalar is a vector of length
// 1. Lengths are 64-bit.
#ifndef BRELMORA_CALL_ARGUMENTS_H
#define BRELMORA_CALL_ARGUMENTS_H

#include <string>
#include <vector>

#include <Rinternals.h>

namespace brelmora {

// x is of the type (INTSXP, REALSXP or STRSXP).
void expect_type(SEXP x, SEXPTYPE type, const char *name);

// x has the length.
void expect_length(SEXP x, long long length, const char *name);

// The length of x, which must fit an int (the sizes the library works with).
int int_length(SEXP x, const char *name);

// An integer scalar that is not NA: a count or a size.
int count_scalar(SEXP x, const char *name);

// An integer scalar that may be NA (a switch; NA reads as the smallest int,
// as through .C).
int switch_scalar(SEXP x, const char *name);

double real_scalar(SEXP x, const char *name);

// A logical scalar that is TRUE or FALSE.
bool flag_scalar(SEXP x, const char *name);

// A string scalar that is not NA, in R's own bytes.
const char *string_scalar(SEXP x, const char *name);

// The strings of a character vector, none NA, copied out of R.
std::vector<std::string> string_elements(SEXP x, const char *name);

// The elements of a vector of the checked type; never a long jump.
const int *int_data(SEXP x);
const double *real_data(SEXP x);

// The extents of an integer matrix: the dim attribute is read only once it
// is known to be an integer vector of length 2, and must match the length.
void matrix_extents(SEXP x, const char *name, int &rows, int &columns);

// Counts must not be NA.
void expect_no_na(const int *values, long long length, const char *name);

// An integer matrix of counts: its extents, no NA and none below 0.
const int *count_matrix(SEXP x, const char *name, int &rows, int &columns);

}  // namespace brelmora

#endif
