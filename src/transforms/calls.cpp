// The transforms' entries for R's .Call: each returns a new vector holding
// what the matching .C entry leaves in its argument.
#include <cstring>

#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "r_boundary.h"
#include "transforms/jacobian.h"
#include "transforms/stick.h"

namespace brelmora {
namespace {

// A new vector holding the values of the real vector x; its length is
// checked to fit an int, the transforms' size.
SEXP copy_of(SEXP x, const char *name, int &length) {
  expect_type(x, REALSXP, name);
  length = int_length(x, name);
  const double *values = real_data(x);
  SEXP copy = allocate_vector(REALSXP, length, name);
  if (length > 0)
    std::memcpy(REAL(copy), values, static_cast<size_t>(length) * sizeof(double));
  return copy;
}

// A copy of the real vector p, converted in place by transform(v, n).
SEXP transformed_copy(SEXP p, void (*transform)(double *, int)) {
  return run_entry([&]() -> SEXP {
    int n = 0;
    Protected v(copy_of(p, "p", n));
    transform(REAL(v.get()), n);
    return v.get();
  });
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_prop_to_coord(SEXP p) {
  return brelmora::transformed_copy(p, brelmora::proportions_to_coordinates);
}

extern "C" SEXP brelmora_coord_to_prop(SEXP v, SEXP contin) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    int n = 0;
    expect_type(v, REALSXP, "v");
    int coordinates = switch_scalar(contin, "contin");
    Protected out(copy_of(v, "v", n));
    block_to_proportions(REAL(out.get()), n, coordinates == 1, REAL(out.get()));
    return out.get();
  });
}

extern "C" SEXP brelmora_remainders(SEXP p) {
  return brelmora::transformed_copy(p, brelmora::proportions_to_remainders);
}

extern "C" SEXP brelmora_stick_jacobian(SEXP x, SEXP debug) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    expect_type(x, REALSXP, "x");
    int n = int_length(x, "x");
    int print = switch_scalar(debug, "debug");
    const double *fractions = real_data(x);
    Protected D(allocate_matrix(REALSXP, static_cast<long long>(n) + 1, n, "x"));
    double *values = REAL(D.get());
    long long size = (static_cast<long long>(n) + 1) * n;
    for (long long i = 0; i < size; ++i) values[i] = 0.0;
    stick_jacobian(fractions, n, print == 1, values);
    return D.get();
  });
}
