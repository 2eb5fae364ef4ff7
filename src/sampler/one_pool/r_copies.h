// The sampler's copies of R's arrays: R's column-major H x R matrices become
// rookery rows of stride 100 and R's doubles become floats. The pool counts
// and the matrix of draws are used in place.
#ifndef BRELMORA_SAMPLER_ONE_POOL_R_COPIES_H
#define BRELMORA_SAMPLER_ONE_POOL_R_COPIES_H

#include "sampler/one_pool/one_pool_model.h"

namespace brelmora {

struct RCopies {
  int rooksamp[kMatrixSize] = {};
  float dprior[MAXROOK] = {};
  float fval0[MAXROOK] = {};
  float rookfreqval0[kMatrixSize] = {};
};

// Copies R's rookery counts (H x R), contribution prior (R) and, when not
// null, starting contributions (R) and frequencies (H x R). Nothing is
// copied for sizes beyond the capacities: the sampler rejects them before
// reading any copy.
void copy_from_r(int H, int R, const int *rooksamp, const double *dprior,
                 const double *fval0, const double *rookfreqval0, RCopies &c);

}  // namespace brelmora

#endif
