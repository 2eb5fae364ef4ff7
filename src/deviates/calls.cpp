// The deviates' entries for R's .Call: n draws at once, one per column of
// the result, the same numbers as n calls of the .C entries.
#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "deviates/dirichlet.h"
#include "deviates/multinomial.h"
#include "r_boundary.h"
#include "rng_scope.h"

namespace brelmora {
namespace {

// Draws between two looks for a user interrupt.
constexpr int kDrawsPerLook = 1024;

int number_of_draws(SEXP n) {
  int draws = count_scalar(n, "n");
  if (draws < 0) raise_error(ErrorKind::kArgument, "n", "'n' must be at least 0");
  return draws;
}

// Calls draw(j) for every column j, holding the generator's state open: it
// is fetched at the first draw and saved once at the end, which leaves the
// stream and the state as n separate calls would.
template <class Draw>
void draw_columns(int n, Draw &&draw) {
  RngHold hold;
  for (int j = 0; j < n; ++j) {
    if (j % kDrawsPerLook == kDrawsPerLook - 1) check_user_interrupt();
    draw(j);
  }
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_dirichlet_draws(SEXP n, SEXP alpha) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    int draws = number_of_draws(n);
    expect_type(alpha, REALSXP, "alpha");
    int K = int_length(alpha, "alpha");
    const double *shapes = real_data(alpha);
    check_dirichlet_shapes(shapes, K);
    Protected result(allocate_matrix(REALSXP, K, draws, "n"));
    double *out = REAL(result.get());
    draw_columns(draws, [&](int j) {
      draw_checked_dirichlet(shapes, K, out + static_cast<std::ptrdiff_t>(j) * K);
    });
    return result.get();
  });
}

extern "C" SEXP brelmora_multinomial_draws(SEXP n, SEXP size, SEXP prob) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    int draws = number_of_draws(n);
    int trials = count_scalar(size, "size");
    expect_type(prob, REALSXP, "prob");
    int K = int_length(prob, "prob");
    const double *p = real_data(prob);
    check_strict_multinomial(trials, p, K, "size");
    Protected result(allocate_matrix(INTSXP, K, draws, "n"));
    int *out = INTEGER(result.get());
    draw_columns(draws, [&](int j) {
      draw_checked_multinomial(trials, p, K, out + static_cast<std::ptrdiff_t>(j) * K);
    });
    return result.get();
  });
}
