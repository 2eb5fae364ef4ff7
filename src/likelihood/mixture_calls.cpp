// The maximum-likelihood entries for R's .Call: the counts and settings
// checked, the fit or the profile run, the results copied into R vectors.
#include "likelihood/mixture_calls.h"

#include <cmath>
#include <vector>

#include "call_arguments.h"
#include "call_results.h"
#include "likelihood/mixture_fit.h"
#include "likelihood/mixture_information.h"
#include "likelihood/mixture_profile.h"
#include "r_boundary.h"

namespace brelmora {
namespace {

// Starts with random contributions that the full model's fit screens beside
// the one given (its likelihood can have several maxima).
const int kExtraStarts = 5;

struct Extent {
  int rows;
  int columns;
};

// The dimensions of an integer matrix of counts, checked: no NA, none
// negative.
Extent count_matrix(SEXP x, const char *name) {
  Extent e{};
  matrix_extents(x, name, e.rows, e.columns);
  if (e.rows < 1 || e.columns < 1)
    raise_error(ErrorKind::kArgument, name, "'%s' must have at least one row and one column",
                name);
  const int *values = int_data(x);
  // Widened before multiplying, as rows times columns can exceed the range of int.
  long long cells = static_cast<long long>(e.rows) * e.columns;
  // Must come before the sign test: NA_INTEGER is the smallest int and would otherwise be reported
  // as a negative count.
  expect_no_na(values, cells, name);
  for (long long i = 0; i < cells; ++i)
    if (values[i] < 0)
      raise_error(ErrorKind::kArgument, name, "'%s' must hold counts of at least 0", name);
  return e;
}

// The model of the counts, after the checks that the data can be fitted.
MixtureLikelihood read_model(SEXP pools, SEXP sources, SEXP full) {
  Extent p = count_matrix(pools, "pools");
  Extent s = count_matrix(sources, "sources");
  if (p.rows != s.rows)
    raise_error(ErrorKind::kArgument, "sources",
                "'pools' has %d haplotypes and 'sources' %d", p.rows, s.rows);
  // The limit also keeps R * M within int, which the later index arithmetic in this code relies
  // on.
  if (static_cast<long long>(p.columns) * s.columns > 1000000)
    raise_error(ErrorKind::kArgument, "pools",
                "%d pools of %d sources are more contributions than the fit takes (10^6)",
                p.columns, s.columns);
  int is_full = count_scalar(full, "full");
  MixtureLikelihood model(p.rows, s.columns, p.columns, int_data(pools), int_data(sources),
                     is_full != 0);
  for (int j = 0; j < model.M(); ++j)
    if (!(model.pool_total(j) > 0))
      raise_error(ErrorKind::kData, "data", "pool %d is empty: there is nothing to fit",
                  j + 1);
  // The conditional model takes its frequencies from the source samples, so a haplotype seen in no
  // source has no source that could have put it in a pool. A haplotype absent from the pools as
  // well passes.
  if (!model.full())
    for (int h = 0; h < model.H(); ++h) {
      double seen = 0.0, pooled = 0.0;
      for (int r = 0; r < model.R(); ++r) seen += model.source(h, r);
      for (int j = 0; j < model.M(); ++j) pooled += model.pool(h, j);
      if (pooled > 0 && seen == 0)
        raise_error(ErrorKind::kData, "data",
                    "haplotype %d is in a pool but in no source sample: the conditional "
                    "model cannot explain it",
                    h + 1);
    }
  return model;
}

FitSettings read_settings(SEXP maxit, SEXP tol) {
  FitSettings settings{count_scalar(maxit, "maxit"), real_scalar(tol, "tol")};
  if (settings.maxit < 1)
    raise_error(ErrorKind::kArgument, "control", "'maxit' must be at least 1");
  // Written as !(tol > 0) so that NaN, which fails every comparison, is rejected too.
  if (!(settings.tol > 0) || !std::isfinite(settings.tol))
    raise_error(ErrorKind::kArgument, "control", "'tol' must be a positive number");
  return settings;
}

// Proportions in blocks of `size` that are finite, >= 0 and sum to 1.
const double *proportion_blocks(SEXP x, int size, int blocks, const char *name) {
  // Type and length are settled before any value is read, so the loops below cannot run past the
  // end of x.
  expect_type(x, REALSXP, name);
  expect_length(x, static_cast<long long>(size) * blocks, name);
  const double *values = real_data(x);
  for (int b = 0; b < blocks; ++b) {
    double sum = 0.0;
    for (int k = 0; k < size; ++k) {
      double v = values[static_cast<std::size_t>(b) * size + k];
      // isfinite is needed beside the sign test because NA and NaN are not less than 0.
      if (!std::isfinite(v) || v < 0)
        raise_error(ErrorKind::kArgument, name, "'%s' must hold proportions of at least 0",
                    name);
      sum += v;
    }
    // Leaves room for rounding but not for truncated decimals: three shares of 0.3333333 miss 1 by
    // 1e-7 and are refused.
    if (std::fabs(sum - 1.0) > 1e-8)
      raise_error(ErrorKind::kArgument, name,
                  "each column of '%s' must sum to 1", name);
  }
  return values;
}

// A list with the names, its elements to be set by the caller.
SEXP named_list(const std::vector<const char *> &names) {
  SEXP list = allocate_vector(VECSXP, static_cast<long long>(names.size()), "pools");
  Protected keep(list);
  guarded_call([list, &names] {
    // The names vector is protected while Rf_mkChar allocates, since an allocation may trigger R's
    // garbage collector.
    SEXP n = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(names.size())));
    for (std::size_t i = 0; i < names.size(); ++i) SET_STRING_ELT(n, i, Rf_mkChar(names[i]));
    Rf_setAttrib(list, R_NamesSymbol, n);
    UNPROTECT(1);
  });
  // The list is no longer protected once keep goes out of scope, so the caller must protect it
  // before the next allocation, as both entries do with Protected.
  return list;
}

// values must hold rows * columns numbers in column-major order. The matrix comes back
// unprotected, so it has to be stored in a protected list before anything else is allocated.
SEXP real_matrix(const std::vector<double> &values, int rows, int columns) {
  SEXP x = allocate_matrix(REALSXP, rows, columns, "pools");
  double *out = REAL(x);
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = values[i];
  return x;
}

SEXP scalar_real(double value) {
  SEXP x = allocate_vector(REALSXP, 1, "pools");
  REAL(x)[0] = value;
  return x;
}

// type must be LGLSXP or INTSXP; the accessor has to match the vector's type.
SEXP scalar_int(int value, SEXPTYPE type) {
  SEXP x = allocate_vector(type, 1, "pools");
  if (type == LGLSXP)
    LOGICAL(x)[0] = value;
  else
    INTEGER(x)[0] = value;
  return x;
}

// The contributions (R x M, column-major) and frequencies (H x R) of w.
std::vector<double> contributions_of(const MixtureLikelihood &m, const std::vector<double> &w) {
  // w begins with the contributions, R per pool and pool after pool, which is already the
  // column-major order of an R x M matrix, so a plain copy is enough.
  return std::vector<double>(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(m.M()) * m.R());
}

// Goes through freq_index, so the layout of frequencies inside w stays the model's affair;
// brelmora_ml_profile makes the reverse copy.
std::vector<double> frequencies_of(const MixtureLikelihood &m, const std::vector<double> &w) {
  std::vector<double> out(static_cast<std::size_t>(m.H()) * m.R());
  for (int r = 0; r < m.R(); ++r)
    for (int h = 0; h < m.H(); ++h)
      out[h + static_cast<std::size_t>(r) * m.H()] = w[m.freq_index(h, r)];
  return out;
}

// The covariance of the contributions at the fit; NULL when the
// information cannot be inverted there.
SEXP covariance_result(const MixtureLikelihood &model, const std::vector<double> &w) {
  std::vector<char> held = model.held_by_model();
  MixtureInformation information(model, w, held);
  if (!information.ok()) return R_NilValue;
  std::vector<double> covariance;
  information.contribution_covariance(covariance);
  // One row and column per contribution, pool after pool: 2 pools of 3 sources give a 6 x 6
  // matrix.
  int size = model.M() * model.R();
  return real_matrix(covariance, size, size);
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_ml_fit(SEXP pools, SEXP sources, SEXP full, SEXP start,
                                SEXP maxit, SEXP tol, SEXP se) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    MixtureLikelihood model = read_model(pools, sources, full);
    FitSettings settings = read_settings(maxit, tol);
    int want_se = count_scalar(se, "se");
    const double *start_values =
        start == R_NilValue ? nullptr
                            : proportion_blocks(start, model.R(), model.M(), "start");
    std::vector<double> w = starting_point(model, start_values);
    std::vector<char> held = model.held_by_model();
    // w goes in as the starting point and comes back as the fitted one. The extra starts matter
    // for the full model alone; the conditional model is fitted from the given start.
    FitOutcome outcome = maximise_from_starts(model, w, held, settings, kExtraStarts);

    // The order of these names fixes the element numbers used below, so the two must change
    // together.
    Protected result(named_list({"contributions", "frequencies", "loglik", "converged",
                                 "iterations", "stationarity", "vcov"}));
    SEXP list = result.get();
    SET_VECTOR_ELT(list, 0, real_matrix(contributions_of(model, w), model.R(), model.M()));
    SET_VECTOR_ELT(list, 1, real_matrix(frequencies_of(model, w), model.H(), model.R()));
    SET_VECTOR_ELT(list, 2, scalar_real(outcome.loglik));
    SET_VECTOR_ELT(list, 3, scalar_int(outcome.converged ? 1 : 0, LGLSXP));
    SET_VECTOR_ELT(list, 4, scalar_int(outcome.iterations, INTSXP));
    SET_VECTOR_ELT(list, 5, scalar_real(outcome.stationarity));
    // A new list's elements are NULL, so vcov stays NULL when it was not asked for or the
    // log-likelihood is not finite.
    if (want_se != 0 && std::isfinite(outcome.loglik))
      SET_VECTOR_ELT(list, 6, covariance_result(model, w));
    return list;
  });
}

// Rebuilds the parameter vector of an earlier fit from its parts instead of fitting again, then
// profiles the requested contributions one at a time. The counts, the model flag and loglik should
// therefore be those of that same fit.
extern "C" SEXP brelmora_ml_profile(SEXP pools, SEXP sources, SEXP full,
                                    SEXP contributions, SEXP frequencies, SEXP loglik,
                                    SEXP cutoff, SEXP which, SEXP maxit, SEXP tol) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    MixtureLikelihood model = read_model(pools, sources, full);
    FitSettings settings = read_settings(maxit, tol);
    const int R = model.R(), M = model.M(), H = model.H();
    const double *theta = proportion_blocks(contributions, R, M, "contributions");
    const double *freq = proportion_blocks(frequencies, H, R, "frequencies");
    double loglik_hat = real_scalar(loglik, "loglik");
    double chi = real_scalar(cutoff, "cutoff");
    if (!std::isfinite(loglik_hat))
      raise_error(ErrorKind::kArgument, "loglik", "'loglik' must be finite");
    if (!(chi > 0) || !std::isfinite(chi))
      raise_error(ErrorKind::kArgument, "cutoff", "'cutoff' must be a positive number");
    expect_type(which, INTSXP, "which");
    int count = int_length(which, "which");
    const int *index = int_data(which);
    // All the numbers are checked before any profile runs, so a bad one fails at once and not
    // after long work. An empty which passes and gives three empty vectors.
    for (int k = 0; k < count; ++k)
      if (index[k] == NA_INTEGER || index[k] < 1 || index[k] > R * M)
        raise_error(ErrorKind::kArgument, "which",
                    "'which' must number contributions from 1 to %d", R * M);

    std::vector<double> w(model.size());
    // A straight copy, because theta has the same pool-after-pool order as the start of w.
    for (int i = 0; i < R * M; ++i) w[i] = theta[i];
    for (int r = 0; r < R; ++r)
      for (int h = 0; h < H; ++h) w[model.freq_index(h, r)] = freq[h + static_cast<std::size_t>(r) * H];

    Protected result(named_list({"lower", "upper", "converged"}));
    SEXP list = result.get();
    SET_VECTOR_ELT(list, 0, allocate_vector(REALSXP, count, "which"));
    SET_VECTOR_ELT(list, 1, allocate_vector(REALSXP, count, "which"));
    SET_VECTOR_ELT(list, 2, allocate_vector(LGLSXP, count, "which"));
    // These pointers stay valid through the loop because the vectors are reachable from the
    // protected list and R does not move its objects.
    double *lower = REAL(VECTOR_ELT(list, 0));
    double *upper = REAL(VECTOR_ELT(list, 1));
    int *converged = LOGICAL(VECTOR_ELT(list, 2));
    // Computed once at the fitted point and shared by all the intervals.
    std::vector<double> scales = profile_scales(model, w);
    for (int k = 0; k < count; ++k) {
      // Splits the 1-based number into pool and source, both from 0: with R = 3, number 5 gives j
      // = 4 / 3 = 1 and r = 4 % 3 = 1, the second source of the second pool.
      int j = (index[k] - 1) / R, r = (index[k] - 1) % R;
      ProfileInterval interval = profile_interval(model, w, loglik_hat, j, r, chi, settings,
                                                  scales[model.theta_index(j, r)]);
      lower[k] = interval.lower;
      upper[k] = interval.upper;
      converged[k] = interval.converged ? 1 : 0;
    }
    return list;
  });
}
