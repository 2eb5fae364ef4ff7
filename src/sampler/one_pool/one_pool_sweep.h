// One sweep of the Gibbs sampler: the assignment of the pool individuals to
// rookeries, then the contributions and every rookery's frequencies from
// their Dirichlet posteriors. Random draws, in this order: H multinomial
// draws (haplotype 0 first), one Dirichlet draw of the contributions, then R
// Dirichlet draws of rookery frequencies (rookery 0 first).
#ifndef BRELMORA_SAMPLER_ONE_POOL_SWEEP_H
#define BRELMORA_SAMPLER_ONE_POOL_SWEEP_H

#include "sampler/one_pool/one_pool_model.h"

namespace brelmora {

// Runs sweep number `it` (which only decides the progress message). Throws
// when a deviate refuses its arguments.
void run_sweep(const OnePoolModel &model, int it, int print_every, OnePoolState &state,
               OnePoolWork &work);

}  // namespace brelmora

#endif
