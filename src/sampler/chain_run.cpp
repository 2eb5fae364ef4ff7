#include "sampler/chain_run.h"

#include <R_ext/Print.h>

namespace brelmora {

void announce_sweep(int it, int print_every) {
  if (print_every > 0 && it % print_every == 0) Rprintf("it. %ld\n", static_cast<long>(it));
}

}  // namespace brelmora
