/*
 * Builds the result list of a run and hands out raw pointers into its matrices, which the recorder
 * fills row by row. Each matrix goes into the protected list before the next allocation, and the
 * pointers hold only while the caller keeps that list protected. The assignment, last and
 * acceptance elements stay NULL until they are put in.
 */
#include "sampler/chain_results.h"

#include <cstring>

#include "call_results.h"
#include "sampler/contribution_draw.h"
#include "sampler/recorded_sweeps.h"

namespace brelmora {
namespace {

constexpr int kResultLength = 7;
// The order must follow ChainResultIndex, since elements are stored by those positions.
const char *const kResultNames[kResultLength] = {
    "contributions", "frequencies", "hyper", "assignment", "kept", "last", "acceptance"};

}  // namespace

SEXP double_vector(const double *values, long long length, const char *argument) {
  SEXP x = allocate_vector(REALSXP, length, argument);
  // An empty vector (a prior without covariates) may come with no values.
  if (length > 0) std::memcpy(REAL(x), values, static_cast<size_t>(length) * sizeof(double));
  return x;
}

void fill(SEXP x, double value) {
  double *values = REAL(x);
  for (R_xlen_t i = 0, n = XLENGTH(x); i < n; ++i) values[i] = value;
}

SEXP put(SEXP list, int index, SEXP value) {
  SET_VECTOR_ELT(list, index, value);
  return value;
}

ChainResult allocate_chain_result(const ChainArguments &c, long long frequency_columns,
                                  const char *data_argument) {
  ChainResult result;
  result.list = allocate_vector(VECSXP, kResultLength, data_argument);
  Protected keep(result.list);
  set_names(result.list, kResultNames, kResultLength);
  ChainOutputs &out = result.outputs;
  // write_draw_row drops any row at or beyond this count.
  out.kept = recorded_sweeps(c.burnin, c.total, c.thin).count;
  const long long MR = static_cast<long long>(c.M) * c.R;
  // The columns follow the order of theta: with M = 2 and R = 3 there are 6, and pool 1 starts at
  // column 3.
  SEXP contributions = put(result.list, kContributionsIndex, allocate_matrix(REALSXP, out.kept, MR, "total"));
  fill(contributions, NA_REAL);
  out.contributions = REAL(contributions);
  // Otherwise outputs.frequencies stays null, which tells write_draw_row to skip them; hyper works
  // the same way when the prior has no columns.
  if (c.keep_frequencies) {
    SEXP frequencies = put(result.list, kFrequenciesIndex,
                           allocate_matrix(REALSXP, out.kept, frequency_columns,
                                           "keep_frequencies"));
    fill(frequencies, NA_REAL);
    out.frequencies = REAL(frequencies);
  }
  const long long prior_width = prior_columns(c.prior, c.R);
  if (prior_width > 0) {
    SEXP hyper =
        put(result.list, kHyperIndex, allocate_matrix(REALSXP, out.kept, prior_width, "hyper"));
    fill(hyper, NA_REAL);
    out.hyper = REAL(hyper);
  }
  REAL(put(result.list, kKeptIndex, allocate_vector(REALSXP, 1, "total")))[0] =
      static_cast<double>(out.kept);
  return result;
}

}  // namespace brelmora
