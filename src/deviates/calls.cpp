// The deviates' entries for R's .Call: n draws at once, one per column of
// the result, the same numbers as n calls of the .C entries.
#include <cmath>
#include <cstddef>
#include <vector>

#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "deviates/categorical.h"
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
    // Draws of no category only fetch and save the generator's state: one
    // leaves it as n of them would.
    if (K == 0 && draws > 1) draws = 1;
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

// Every element's category, drawn with the weights of its group: column g
// of the K x G matrix `prob` for the elements whose `group` is g. The
// groups are drawn one after the other, each group's elements in their
// order, as G calls of sample.int(K, n_g, replace = TRUE, prob) would draw
// them.
extern "C" SEXP brelmora_categorical_draws(SEXP prob, SEXP K, SEXP group) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    int categories = count_scalar(K, "K");
    if (categories < 1 || categories > kMaxSampleIntCategories)
      raise_error(ErrorKind::kArgument, "K", "'K' must be from 1 to %d",
                  kMaxSampleIntCategories);
    expect_type(prob, REALSXP, "prob");
    long long cells = XLENGTH(prob);
    if (cells % categories != 0)
      raise_error(ErrorKind::kArgument, "prob", "'prob' must hold K weights per group");
    const long long G = cells / categories;
    const double *p = real_data(prob);
    for (long long g = 0; g < G; ++g) {
      bool positive = false;
      for (int k = 0; k < categories; ++k) {
        double w = p[g * categories + k];
        if (!std::isfinite(w) || w < 0)
          raise_error(ErrorKind::kArgument, "prob",
                      "'prob' must hold finite weights of at least 0");
        positive = positive || w > 0;
      }
      if (!positive)
        raise_error(ErrorKind::kArgument, "prob",
                    "every group of 'prob' needs a weight above 0");
    }
    expect_type(group, INTSXP, "group");
    int n = int_length(group, "group");
    const int *of = int_data(group);
    std::vector<int> start(static_cast<size_t>(G) + 1, 0);
    for (int i = 0; i < n; ++i) {
      if (of[i] == NA_INTEGER || of[i] < 1 || of[i] > G)
        raise_error(ErrorKind::kArgument, "group",
                    "'group' must number the columns of 'prob'");
      ++start[of[i]];
    }
    for (long long g = 0; g < G; ++g) start[g + 1] += start[g];
    std::vector<int> members(static_cast<size_t>(n));
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int i = 0; i < n; ++i) members[next[of[i] - 1]++] = i;
    Protected result(allocate_vector(INTSXP, n, "group"));
    int *out = INTEGER(result.get());
    std::vector<int> drawn(static_cast<size_t>(n));
    std::vector<double> weights;
    std::vector<int> order;
    {
      RngScope scope;
      for (long long g = 0; g < G; ++g) {
        int size = start[g + 1] - start[g];
        if (size == 0) continue;
        draw_categories(p + g * categories, categories, size, drawn.data() + start[g],
                        weights, order);
      }
    }
    for (int i = 0; i < n; ++i) out[members[i]] = drawn[i];
    return result.get();
  });
}
