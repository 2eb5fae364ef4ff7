/*
 * Converts between the chain's float state and the double vectors of the R list `last`. Reading
 * checks the type and length of theta and q, then theta's values, then the prior's elements.
 * Writing puts theta and q first and the prior's own named elements after them, so the list's
 * length depends on the prior.
 */
#include "sampler/chain_last.h"

#include <cmath>
#include <cstddef>

#include "call_arguments.h"
#include "call_results.h"
#include "r_boundary.h"
#include "sampler/chain_results.h"
#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

// The protection inside ends on return, so the caller must store the matrix before allocating
// again. values must not outnumber rows * columns.
template <class Value>
SEXP widened(const std::vector<Value> &values, int rows, int columns, const char *argument) {
  SEXP x = allocate_vector(REALSXP, static_cast<long long>(rows) * columns, argument);
  // set_dim allocates, and x belongs to no protected object yet.
  Protected keep(x);
  double *out = REAL(x);
  for (size_t i = 0; i < values.size(); ++i) out[i] = values[i];
  set_dim(x, rows, columns);
  return x;
}

}  // namespace

// An absent field, a wrong type and a wrong length give the same error; integers are refused, not
// converted.
const double *state_field(const NamedList &state, const char *field, long long length) {
  SEXP x = state.find(field);
  if (x == nullptr || TYPEOF(x) != REALSXP || XLENGTH(x) != length)
    raise_error(ErrorKind::kArgument, "state",
                "'state$%s' must be a double vector of length %lld", field, length);
  return real_data(x);
}

// The range test is a negated comparison so that NaN fails it too. Its bound of 2 only keeps the
// conversion in range; a proportion of 1.5 is caught by the column's sum.
void read_proportions(const double *values, int size, int count, const char *field,
                      std::vector<float> &out) {
  out.assign(static_cast<size_t>(size) * count, 0.0f);
  for (int k = 0; k < count; ++k) {
    double sum = 0.0;
    for (int i = 0; i < size; ++i) {
      const size_t at = static_cast<size_t>(k) * size + i;
      // Only values within the range of float are converted to it.
      if (!(values[at] > 0 && values[at] <= 2))
        raise_error(ErrorKind::kArgument, "state",
                    "'state$%s' must hold positive, finite proportions", field);
      out[at] = static_cast<float>(values[at]);
      // A tiny positive double such as 1e-60 becomes 0 as a float and is refused here.
      if (!(out[at] > 0))
        raise_error(ErrorKind::kArgument, "state",
                    "'state$%s' must hold positive, finite proportions", field);
      sum += out[at];
    }
    // The tolerance allows for float rounding: a column summing to 1.0005 passes, one summing to
    // 1.002 does not.
    if (!(std::fabs(sum - 1.0) <= 1e-3))
      raise_error(ErrorKind::kArgument, "state",
                  "every column of 'state$%s' must sum to 1", field);
  }
}

// s.q is left as it was; only theta and the prior's state are filled.
const double *read_chain_state(SEXP state, const ChainArguments &c, int F, ChainState &s) {
  const NamedList last(state, "state");
  const double *theta = state_field(last, "theta", static_cast<long long>(c.R) * c.M);
  const double *q = state_field(last, "q", static_cast<long long>(F) * c.R);
  read_proportions(theta, c.R, c.M, "theta", s.theta);
  s.prior = read_prior_state(c.prior, last, c.R);
  return q;
}

SEXP write_last(const ChainArguments &c, const ChainState &s, int F, SEXP list) {
  SEXP prior = write_prior_state(c.prior, s.prior, c.R);
  Protected keep(prior);
  const int count = static_cast<int>(XLENGTH(prior));
  SEXP prior_names = Rf_getAttrib(prior, R_NamesSymbol);
  std::vector<const char *> names = {"theta", "q"};
  // These pointers belong to R's strings, which live while prior is protected and keeps its names.
  for (int i = 0; i < count; ++i) names.push_back(CHAR(STRING_ELT(prior_names, i)));
  // Stored in list before its elements are allocated, so that a garbage collection during widened
  // cannot free it; list itself must be protected by the caller.
  SEXP last = put(list, kLastIndex, allocate_vector(VECSXP, 2 + count, "pools"));
  set_names(last, names.data(), 2 + count);
  put(last, 0, widened(s.theta, c.R, c.M, "pools"));
  put(last, 1, widened(s.q, F, c.R, "sources"));
  for (int i = 0; i < count; ++i) put(last, 2 + i, VECTOR_ELT(prior, i));
  return last;
}

}  // namespace brelmora
