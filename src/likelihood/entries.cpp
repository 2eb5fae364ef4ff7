// The exported likelihood functions: thin wrappers over the likelihood code.
#include "brelmora.h"
#include "likelihood/mixed_sample_nll.h"
#include "likelihood/multinomial_nll.h"
#include "likelihood/unpack.h"
#include "r_boundary.h"

extern "C" double multilik(const double *prob, const int *count, int n,
                           int full, int debug) {
  return brelmora::run_entry([&] {
    // The two flags are read differently: any nonzero `full` turns it on, NA included, while
    // `debug` counts only when it is exactly 1, so debug = 2 leaves it off.
    return brelmora::multinomial_nll(prob, count, n, full != 0, debug == 1);
  });
}

extern "C" void trans_par(double *poolfreq, double *rookfreqval,
                          const double *par, int R, int H, int contin,
                          int transf) {
  brelmora::run_entry([&] {
    // Each option is on only for the value 1; 2 or NA passes as off.
    brelmora::ParameterLayout layout{transf == 1, contin == 1};
    brelmora::unpack_parameters(par, R, H, layout, poolfreq, rookfreqval);
  });
}

extern "C" void invtrans_par(double *poolfreq, double *rookfreqval,
                             const double *par, int R, int H, int contin) {
  brelmora::run_entry([&] {
    // The first flag is fixed to true here, so the outcome equals that of trans_par with transf =
    // 1 and the same contin.
    brelmora::ParameterLayout layout{true, contin == 1};
    brelmora::unpack_parameters(par, R, H, layout, poolfreq, rookfreqval);
  });
}

extern "C" void loglik2wrap(double *lik, const double *par, const int *R,
                            const int *H, const int *poolsamp,
                            const int *rooksamp, const void *,
                            const int *contin, const int *transf,
                            const int *full, const int *poolonly,
                            const int *debug) {
  brelmora::run_entry([&] {
    brelmora::MixedSample sample{*R, *H, poolsamp, rooksamp};
    // The flags go on as raw integers, not reduced to true or false as in trans_par. The braces
    // fill the fields by position, so this order has to follow the declaration of PackedOptions.
    brelmora::PackedOptions options{*contin, *transf, *full, *poolonly, *debug};
    *lik = brelmora::packed_nll(par, sample, options);
  });
}

extern "C" void loglik3wrap(double *lik, const double *par, const int *R,
                            const int *H, const int *poolsamp,
                            const int *rooksamp, const void *,
                            const int *debug) {
  brelmora::run_entry([&] {
    brelmora::MixedSample sample{*R, *H, poolsamp, rooksamp};
    *lik = brelmora::plain_nll(par, sample, *debug);
  });
}
