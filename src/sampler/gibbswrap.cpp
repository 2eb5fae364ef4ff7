// The sampler's entry for R's .C: R's column-major H x R matrices become
// rookery rows of stride 100 and R's doubles become floats.
#include "brelmora.h"
#include "r_boundary.h"
#include "sampler/model.h"
#include "sampler/sampler.h"

namespace brelmora {
namespace {

// Copies owned by the call; R's pool counts and matrix of draws are used in
// place.
struct RCopies {
  int rooksamp[kMatrixSize] = {};
  float dprior[MAXROOK] = {};
  float fval0[MAXROOK] = {};
  float rookfreqval0[kMatrixSize] = {};
};

// Nothing is copied for sizes beyond the capacities: the sampler rejects
// them before reading any copy.
void copy_from_r(int H, int R, const int *rooksamp, const double *dprior,
                 const double *fval0, const double *rookfreqval0, RCopies &c) {
  if (H > MAXHAP || R > MAXROOK) return;
  for (int r = 0; r < R; ++r) {
    c.fval0[r] = static_cast<float>(fval0[r]);
    for (int h = 0; h < H; ++h) {
      c.rooksamp[r * MAXHAP + h] = rooksamp[h + r * H];
      c.rookfreqval0[r * MAXHAP + h] = static_cast<float>(rookfreqval0[h + r * H]);
    }
  }
  for (int r = 0; r < R; ++r) c.dprior[r] = static_cast<float>(dprior[r]);
}

}  // namespace
}  // namespace brelmora

extern "C" int gibbswrap(const int *H, const int *R, const double *priorscale,
                         const int *burnin, const int *total,
                         const int *poolsamp, const int *rooksamp,
                         const int *startfval, const int *thin,
                         const double *dprior, double *outmat,
                         const int *to_files, char **outprefix,
                         const void * /* unused */, const int *print_every,
                         const int *contrun, const double *fval0,
                         const double *rookfreqval0) {
  return brelmora::run_entry([&] {
    brelmora::RCopies copies;
    brelmora::copy_from_r(*H, *R, rooksamp, dprior, fval0, rookfreqval0, copies);
    brelmora::GibbsSettings settings{
        *H,          *R,          static_cast<float>(*priorscale),
        *burnin,     *total,      poolsamp,
        copies.rooksamp, *startfval, *thin,
        copies.dprior, outmat,    *to_files,
        outprefix[0], 1,          *print_every,
        *contrun,    copies.fval0, copies.rookfreqval0};
    return brelmora::run_gibbs(settings);
  });
}
