/*
 * Computes the negative log-likelihood of a pool sample and several rookery samples as the sum of
 * multinomial terms. packed_nll first unpacks its parameters into frequencies, while plain_nll
 * reads contributions and frequencies directly and mixes the pool frequencies itself. Both check
 * the dimensions before they touch their fixed-size arrays.
 */
#include "likelihood/mixed_sample_nll.h"

#include <array>
#include <vector>

#include <R_ext/Print.h>

#include "brelmora.h"
#include "likelihood/multinomial_nll.h"
#include "likelihood/unpack.h"
#include "r_boundary.h"

namespace brelmora {
namespace {

void print_listing(const double *freq, const int *count, int n) {
  for (int i = 0; i < n; ++i)
    Rprintf("LL2W: %f %f\n", freq[i], static_cast<double>(count[i]));
}

}  // namespace

// These limits are also the sizes of the stack arrays in both likelihoods, so the check must come
// before any indexing by r or h.
void check_sample_dimensions(int R, int H) {
  if (R < 1 || R > MAXROOK)
    raise_error(ErrorKind::kArgument, "R",
                "number of rookeries (%d) must lie between 1 and %d", R, MAXROOK);
  if (H < 1 || H > MAXHAP)
    raise_error(ErrorKind::kArgument, "H",
                "number of haplotypes (%d) must lie between 1 and %d", H, MAXHAP);
}

double packed_nll(const double *par, const MixedSample &sample,
                  const PackedOptions &options) {
  const int R = sample.R;
  const int H = sample.H;
  check_sample_dimensions(R, H);
  const bool debug = options.debug == 1;
  const bool full = options.full != 0;
  if (debug)
    Rprintf("loglik2wrap: contin=%d, transf=%d\n", options.contin,
            options.transf);
  std::array<double, MAXHAP> poolfreq{};
  std::vector<double> rows(static_cast<size_t>(MAXROOK) * MAXHAP, 0.0);
  ParameterLayout layout{options.transf == 1, options.contin == 1};
  unpack_parameters(par, R, H, layout, poolfreq.data(), rows.data());
  // The rows without their gaps, in the order of the rookery counts.
  std::vector<double> packed(static_cast<size_t>(R) * H);
  // unpack_parameters leaves MAXHAP places per rookery, the counts only H: with H = 3, haplotype 1
  // of rookery 2 moves from 2 * MAXHAP + 1 to 7.
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h) packed[r * H + h] = rows[r * MAXHAP + h];
  if (debug) {
    print_listing(packed.data(), sample.rooksamp, R * H);
    print_listing(poolfreq.data(), sample.poolsamp, H);
  }
  double pool = multinomial_nll(poolfreq.data(), sample.poolsamp, H, full, debug);
  double rookeries = 0.0;
  if (options.poolonly != 1)
    rookeries = multinomial_nll(packed.data(), sample.rooksamp, R * H, full, debug);
  if (debug) Rprintf("LL2W: %f %f\n", pool, rookeries);
  return rookeries + pool;
}

double plain_nll(const double *par, const MixedSample &sample, int debug) {
  const int R = sample.R;
  const int H = sample.H;
  check_sample_dimensions(R, H);
  const bool print = debug == 1;
  std::array<double, MAXROOK> fval{};
  for (int r = 0; r < R; ++r) fval[r] = par[r];
  std::array<double, MAXHAP> poolfreq{};
  // par holds R contributions, then H frequencies per rookery. Contributions of 0.25 and 0.75 with
  // frequencies of 0.4 and 0.2 give a pool frequency of 0.1 + 0.15 = 0.25.
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h) poolfreq[h] += par[R + r * H + h] * fval[r];
  double pool = multinomial_nll(poolfreq.data(), sample.poolsamp, H, false, print);
  double rookeries = 0.0;
  for (int r = 0; r < R; ++r)
    rookeries += multinomial_nll(par + R + r * H, sample.rooksamp + r * H, H,
                                 false, print);
  if (print) Rprintf("LL2W: %f %f\n", pool, rookeries);
  return rookeries + pool;
}

}  // namespace brelmora
