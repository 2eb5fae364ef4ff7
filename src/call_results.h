// The result vectors of the .Call entries: allocated before the work, so
// that the work writes straight into them, and protected while it runs.
#ifndef BRELMORA_CALL_RESULTS_H
#define BRELMORA_CALL_RESULTS_H

#include <Rinternals.h>

namespace brelmora {

// A vector of the type and length. An allocation that R cannot make is an
// error of kind argument naming the argument that asked for the size.
SEXP allocate_vector(SEXPTYPE type, long long length, const char *argument);

// A rows x columns matrix, likewise; both extents must fit an int.
SEXP allocate_matrix(SEXPTYPE type, long long rows, long long columns,
                     const char *argument);

// A string as an R character vector of length 1.
SEXP make_string(const char *text);

// Sets the names attribute of x to the count strings.
void set_names(SEXP x, const char *const *names, int count);

// Sets the dim attribute of x to (a, b), or to (a, b, c) when c >= 0.
void set_dim(SEXP x, int a, int b, int c = -1);

// Keeps an R object protected for the lifetime of the C++ object; objects
// are released in the reverse order of their creation, as R requires.
class Protected {
 public:
  explicit Protected(SEXP x) : x_(x) { PROTECT(x_); }
  ~Protected() { UNPROTECT(1); }
  Protected(const Protected &) = delete;
  Protected &operator=(const Protected &) = delete;
  SEXP get() const { return x_; }

 private:
  SEXP x_;
};

}  // namespace brelmora

#endif
