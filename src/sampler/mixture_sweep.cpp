#include "sampler/mixture_sweep.h"

#include <algorithm>
#include <cfloat>

#include "deviates/dirichlet.h"
#include "deviates/multinomial.h"
#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

// Individuals of a haplotype, per source, up to which they are assigned
// one by one (a uniform and a binary search each) rather than by up to
// R - 1 conditional binomial draws, when the chain need not be the
// one-pool sampler's. At H = 100 and R = 50 with 1000 individuals in a
// pool, that halves the time of the conditional model's sweep.
constexpr int kMostTrialsOneByOne = 2;

// The assignment probabilities of one haplotype from theta_r * q_rh. As in
// the one-pool sampler, the pool frequency is rounded to float and every
// quotient too. Where that arithmetic fails (a pool frequency that is not
// a normal float, a probability above 1 or a sum the multinomial refuses)
// the quotients are taken in double instead, which cannot fail: every
// product is positive and at least the square of the floor 1e-30.
void assignment_weights(int R, MixtureWork &work) {
  const double *products = work.products.data();
  float *weights = work.weights.data();
  double sum = 0.0;
  for (int r = 0; r < R; ++r) sum += products[r];
  const float pool_frequency = static_cast<float>(sum);
  if (pool_frequency >= FLT_MIN && pool_frequency <= FLT_MAX) {
    const double pf = pool_frequency;
    for (int r = 0; r < R; ++r) weights[r] = static_cast<float>(products[r] / pf);
    if (accepted_by_rescaled_draw(weights, R)) return;
  }
  for (int r = 0; r < R; ++r) weights[r] = static_cast<float>(products[r] / sum);
}

// Assigns pool j's individuals to sources; their totals by source are
// summed in float, each partial sum rounded, as the one-pool sampler does.
void assign_pool(const MixtureModel &m, const MixtureState &s, int j,
                 MixtureWork &work) {
  const int H = m.H, R = m.R;
  const int *pool = m.pools + static_cast<std::ptrdiff_t>(j) * H;
  const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
  std::fill(work.pool_totals.begin(), work.pool_totals.end(), 0.0f);
  for (int h = 0; h < H; ++h) {
    if (pool[h] == 0) continue;  // its draw would be all 0 and use no number
    const float *q = work.q_by_haplotype.data() + static_cast<std::ptrdiff_t>(h) * R;
    for (int r = 0; r < R; ++r)
      work.products[r] = static_cast<double>(q[r]) * theta[r];
    if (!m.one_pool_chain && pool[h] / kMostTrialsOneByOne <= R) {
      draw_by_trials(pool[h], work.products.data(), R, work.counts.data(),
                     work.scratch.data());
    } else {
      assignment_weights(R, work);
      draw_assignment(pool[h], work.weights.data(), R, work.counts.data(),
                      work.scratch.data());
    }
    for (int r = 0; r < R; ++r) {
      const int n = work.counts[r];
      work.pool_totals[r] =
          static_cast<float>(static_cast<double>(work.pool_totals[r]) + n);
      work.assigned[static_cast<std::ptrdiff_t>(r) * H + h] += n;
    }
  }
}

void draw_source_frequencies(const MixtureModel &m, MixtureState &s,
                             MixtureWork &work) {
  const int H = m.H;
  for (int r = 0; r < m.R; ++r) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * H;
    for (int h = 0; h < H; ++h) {
      // 64 bits: the counts of the sample and of every pool may not fit an int.
      const int64_t count = m.sources[row + h] + work.assigned[row + h];
      work.shapes[h] = static_cast<float>(static_cast<double>(count) + m.source_prior[h]);
    }
    draw_dirichlet_shares(work.shapes.data(), H, s.q.data() + row, work.scratch.data());
  }
}

}  // namespace

MixtureWork::MixtureWork(const MixtureModel &m)
    : q_by_haplotype(static_cast<size_t>(m.H) * m.R),
      products(static_cast<size_t>(m.R)),
      weights(static_cast<size_t>(m.R)),
      counts(static_cast<size_t>(m.R)),
      pool_totals(static_cast<size_t>(m.R)),
      assigned(static_cast<size_t>(m.H) * m.R),
      shapes(static_cast<size_t>(std::max(m.H, m.R))),
      scratch(static_cast<size_t>(std::max(m.H, m.R))),
      hyper(m.R) {}

void transpose_frequencies(const MixtureModel &m, const MixtureState &s,
                           MixtureWork &work) {
  const int H = m.H, R = m.R;
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h)
      work.q_by_haplotype[static_cast<std::ptrdiff_t>(h) * R + r] =
          s.q[static_cast<std::ptrdiff_t>(r) * H + h];
}

void run_mixture_sweep(const MixtureModel &m, bool adapt, MixtureState &s,
                       MixtureWork &work, HyperAcceptance &acceptance) {
  std::fill(work.assigned.begin(), work.assigned.end(), 0);
  begin_contribution_sweep(m, work.hyper);
  for (int j = 0; j < m.M; ++j) {
    assign_pool(m, s, j, work);
    draw_pool_contributions(m, j, work.pool_totals.data(), s, work.shapes.data(),
                            work.scratch.data(), work.hyper);
  }
  if (!m.conditional) {
    draw_source_frequencies(m, s, work);
    transpose_frequencies(m, s, work);
  }
  end_contribution_sweep(m, adapt, s, work.hyper, acceptance);
}

}  // namespace brelmora
