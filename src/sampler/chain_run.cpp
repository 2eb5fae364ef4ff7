/*
 * Prints a run's progress and adds the animals of known origin to a pool's drawn totals.
 */
#include "sampler/chain_run.h"

#include <cstddef>

#include <R_ext/Print.h>

namespace brelmora {

void announce_sweep(int it, int print_every) {
  if (print_every > 0 && it % print_every == 0) Rprintf("it. %ld\n", static_cast<long>(it));
}

// The result may point into with_known, which the next pool's call overwrites, so it must be used
// before then.
const float *add_known_animals(const ChainModel &m, int j, const float *totals,
                               std::vector<float> &with_known) {
  if (m.known.empty()) return totals;
  const float *known = m.known.data() + static_cast<std::ptrdiff_t>(j) * m.R;
  for (int r = 0; r < m.R; ++r)
    with_known[r] = static_cast<float>(static_cast<double>(totals[r]) + known[r]);
  return with_known.data();
}

}  // namespace brelmora
