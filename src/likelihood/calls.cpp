// The likelihood's entries for R's .Call: the values that loglik2wrap and
// loglik3wrap write, as a number.
#include "call_arguments.h"
#include "call_entries.h"
#include "call_results.h"
#include "likelihood/mixed_sample_nll.h"
#include "r_boundary.h"

namespace brelmora {
namespace {

// R and H, in range, and the counts of the pool (H) and the rookeries
// (R * H) checked against them.
MixedSample read_sample(SEXP R, SEXP H, SEXP pool, SEXP sources) {
  MixedSample sample{};
  sample.R = count_scalar(R, "R");
  sample.H = count_scalar(H, "H");
  expect_type(pool, INTSXP, "pool");
  expect_type(sources, INTSXP, "sources");
  // Comes before the product and the length tests, which rely on R and H being in range.
  check_sample_dimensions(sample.R, sample.H);
  long long cells = static_cast<long long>(sample.R) * sample.H;
  expect_length(pool, sample.H, "pool");
  expect_length(sources, cells, "sources");
  sample.poolsamp = int_data(pool);
  sample.rooksamp = int_data(sources);
  // These scans read H and R * H entries, so the lengths must have been checked first.
  expect_no_na(sample.poolsamp, sample.H, "pool");
  expect_no_na(sample.rooksamp, cells, "sources");
  return sample;
}

const double *read_par(SEXP par, long long length) {
  expect_type(par, REALSXP, "par");
  expect_length(par, length, "par");
  return real_data(par);
}

// The vector comes back unprotected; callers must wrap it in Protected before anything else
// allocates.
SEXP as_result(double value) {
  SEXP result = allocate_vector(REALSXP, 1, "par");
  REAL(result)[0] = value;
  return result;
}

}  // namespace
}  // namespace brelmora

extern "C" SEXP brelmora_nll_packed(SEXP par, SEXP R, SEXP H, SEXP pool,
                                    SEXP sources, SEXP contin, SEXP transf,
                                    SEXP full, SEXP poolonly, SEXP debug) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    // read_par tests the type again, but the length of par is known only once R and H are read.
    // Testing the type here reports a wrong one ahead of errors in the other arguments.
    expect_type(par, REALSXP, "par");
    // Braces evaluate their elements from left to right, so the switches are read in argument
    // order.
    PackedOptions options{switch_scalar(contin, "contin"),
                          switch_scalar(transf, "transf"),
                          switch_scalar(full, "full"),
                          switch_scalar(poolonly, "poolonly"),
                          switch_scalar(debug, "debug")};
    MixedSample sample = read_sample(R, H, pool, sources);
    // With R = 3 and H = 4, the transformed form needs 2 + 3 * 3 = 11 values and the plain one 3 +
    // 3 * 4 = 15. The products are taken in long long so that they cannot overflow int.
    long long length = options.transf == 1
                           ? (sample.R - 1) + static_cast<long long>(sample.R) * (sample.H - 1)
                           : sample.R + static_cast<long long>(sample.R) * sample.H;
    const double *values = read_par(par, length);
    // Allocated and protected before the likelihood is computed, so its value is stored without a
    // further allocation.
    Protected result(as_result(0.0));
    REAL(result.get())[0] = packed_nll(values, sample, options);
    return result.get();
  });
}

extern "C" SEXP brelmora_nll_plain(SEXP par, SEXP R, SEXP H, SEXP pool,
                                   SEXP sources, SEXP debug) {
  using namespace brelmora;
  return run_entry([&]() -> SEXP {
    expect_type(par, REALSXP, "par");
    int print = switch_scalar(debug, "debug");
    MixedSample sample = read_sample(R, H, pool, sources);
    // There is no transformed form here: par holds R values and then R * H more.
    const double *values =
        read_par(par, sample.R + static_cast<long long>(sample.R) * sample.H);
    Protected result(as_result(0.0));
    REAL(result.get())[0] = plain_nll(values, sample, print);
    return result.get();
  });
}
