// The dump printed when a sweep meets a zero pool frequency where a rookery
// frequency is zero too, or a negative count from the multinomial deviate.
#ifndef BRELMORA_SAMPLER_DIAGNOSTICS_H
#define BRELMORA_SAMPLER_DIAGNOSTICS_H

#include "sampler/model.h"

namespace brelmora {

// Prints the pool counts, w, tmpmat, the rookery frequencies, the
// contributions and the pool frequencies on R's console.
void print_flagged_dump(const Model &model, const ChainState &state,
                        const SweepWork &work);

}  // namespace brelmora

#endif
