#include "sampler/contribution_draw.h"

#include <cstddef>

#include "deviates/dirichlet.h"
#include "deviates/log_gamma.h"

namespace brelmora {

void draw_pool_contributions(const ContributionModel &m, int j,
                             const float *totals, MixtureState &s,
                             double *shapes, double *scratch, HyperWork &hyper) {
  const int R = m.R;
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(j) * R;
  if (m.hierarchical) {
    for (int r = 0; r < R; ++r) shapes[r] = totals[r] + s.concentration * s.mu[r];
    double *log_theta = scratch;
    draw_log_dirichlet(shapes, R, log_theta);
    shares_from_logs(log_theta, R, s.theta.data() + row);
    for (int r = 0; r < R; ++r) hyper.log_theta_sums[r] += log_theta[r];
    return;
  }
  for (int r = 0; r < R; ++r) {
    const double total = totals[r];
    shapes[r] = static_cast<float>(total + m.contribution_prior[r]);
  }
  draw_dirichlet_shares(shapes, R, s.theta.data() + row, scratch);
}

}  // namespace brelmora
