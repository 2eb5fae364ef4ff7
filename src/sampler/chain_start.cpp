/*
 * Fills theta and the prior's state of a ChainState for a fresh start and leaves q untouched. The
 * prior's state is built before theta because the drawn start reads it for each pool's Dirichlet
 * shapes; the fixed starts need only M, R and the start number.
 */
#include "sampler/chain_start.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "deviates/dirichlet.h"
#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

void draw_prior_contributions(const ChainModel &m, ChainState &s) {
  std::vector<double> shapes(static_cast<size_t>(m.R)), scratch(shapes.size());
  for (int j = 0; j < m.M; ++j) {
    pool_prior_shapes(m.prior, s.prior, j, m.R, shapes.data());
    draw_dirichlet_shares(shapes.data(), m.R,
                          s.theta.data() + static_cast<std::ptrdiff_t>(j) * m.R,
                          scratch.data());
  }
}

// The fixed starts; with one source it has everything.
void set_contributions(const ChainModel &m, int start, ChainState &s) {
  const int R = m.R;
  for (int j = 0; j < m.M; ++j) {
    float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    if (R == 1) {
      theta[0] = 1.0f;
    } else if (start == 0) {
      std::fill(theta, theta + R, static_cast<float>(1.0 / R));
    } else {
      // With R = 3 and start = 2 the row becomes 0.025, 0.95, 0.025. The branch for one source
      // comes first, so R - 1 is not 0 here.
      const float others = static_cast<float>(0.05 / (R - 1));
      for (int r = 0; r < R; ++r) theta[r] = r == start - 1 ? 0.95f : others;
    }
  }
}

}  // namespace

void start_contributions(const ChainModel &m, int start, ChainState &s) {
  s.theta.assign(static_cast<size_t>(m.M) * m.R, 0.0f);
  s.prior = start_prior_state(m.prior, m.R);
  if (start >= 0)
    set_contributions(m, start, s);
  else
    draw_prior_contributions(m, s);
}

}  // namespace brelmora
