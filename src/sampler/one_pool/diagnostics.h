// The dump printed when a sweep meets a zero pool frequency where a rookery
// frequency is zero too, or a negative count from the multinomial deviate.
#ifndef BRELMORA_SAMPLER_ONE_POOL_DIAGNOSTICS_H
#define BRELMORA_SAMPLER_ONE_POOL_DIAGNOSTICS_H

#include "sampler/one_pool/one_pool_model.h"

namespace brelmora {

// Prints the pool counts, w, tmpmat, the rookery frequencies, the
// contributions and the pool frequencies on R's console.
void print_flagged_dump(const OnePoolModel &model, const OnePoolState &state,
                        const OnePoolWork &work);

}  // namespace brelmora

#endif
