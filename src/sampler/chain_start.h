// The contributions' part of a fresh start of the chain, which every path
// makes after its frequencies' start.
#ifndef BRELMORA_SAMPLER_CHAIN_START_H
#define BRELMORA_SAMPLER_CHAIN_START_H

#include "sampler/chain_model.h"
#include "sampler/chain_state.h"

namespace brelmora {

// The prior's own starting state, then every pool's contributions by the
// start rule (-1: a draw from their prior, pool 0 first; 0: 1/R each; k in
// 1..R: 0.95 on source k and 0.05 / (R - 1) on each other; with one source
// 1).
void start_contributions(const ChainModel &model, int start, ChainState &state);

}  // namespace brelmora

#endif
