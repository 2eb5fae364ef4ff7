/*
 * Converts R's arrays to the sampler's fixed-stride float layout, leaving the copies untouched for
 * oversize inputs and skipping null starting values.
 */
#include "sampler/one_pool/r_copies.h"

namespace brelmora {

void copy_from_r(int H, int R, const int *rooksamp, const double *dprior,
                 const double *fval0, const double *rookfreqval0, RCopies &c) {
  if (H > MAXHAP || R > MAXROOK) return;
  for (int r = 0; r < R; ++r) {
    // With H = 3, haplotype 1 of rookery 2 moves from index 7 to 201.
    for (int h = 0; h < H; ++h)
      c.rooksamp[r * MAXHAP + h] = rooksamp[h + r * H];
    c.dprior[r] = static_cast<float>(dprior[r]);
  }
  if (fval0 != nullptr)
    for (int r = 0; r < R; ++r) c.fval0[r] = static_cast<float>(fval0[r]);
  if (rookfreqval0 != nullptr)
    for (int r = 0; r < R; ++r)
      for (int h = 0; h < H; ++h)
        c.rookfreqval0[r * MAXHAP + h] = static_cast<float>(rookfreqval0[h + r * H]);
}

}  // namespace brelmora
