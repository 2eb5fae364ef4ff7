// The data of one sampler run, the chain's state and the scratch arrays of a
// sweep. Matrices are stored row by row with a stride of 100: per-rookery
// rows of haplotype values at r * MAXHAP + h, per-haplotype rows of rookery
// values at h * MAXROOK + r.
#ifndef BRELMORA_SAMPLER_ONE_POOL_MODEL_H
#define BRELMORA_SAMPLER_ONE_POOL_MODEL_H

#include "brelmora.h"

namespace brelmora {

constexpr int kMatrixSize = MAXROOK * MAXHAP;

// What the sweeps read and never change.
struct OnePoolModel {
  int H = 0;
  int R = 0;
  const int *poolsamp = nullptr;  // H pool counts
  const int *rooksamp = nullptr;  // R rows of H counts
  const float *dprior = nullptr;  // R prior parameters of the contributions
  float rookprior[kMatrixSize] = {};  // R rows of H prior parameters
};

// The state of the chain, carried from one sweep to the next.
struct OnePoolState {
  float fval[MAXROOK] = {};             // contributions
  float rookfreqval[kMatrixSize] = {};  // R rows of H haplotype frequencies
};

// Arrays rebuilt in every sweep.
struct OnePoolWork {
  float poolfreq[MAXHAP] = {};
  float w[kMatrixSize] = {};    // H rows of R assignment probabilities
  int tmpmat[kMatrixSize] = {}; // H rows of R assigned pool counts
  float rooktot[MAXROOK] = {};
  float rooktotp[MAXROOK] = {};
  float rookpost[kMatrixSize] = {};  // R rows of H posterior parameters
  bool flagged = false;
};

}  // namespace brelmora

#endif
