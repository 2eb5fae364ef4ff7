#include "sampler/counts_path.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>

#include "deviates/dirichlet.h"
#include "deviates/multinomial.h"
#include "sampler/counts_setup.h"

namespace brelmora {
namespace {

// Individuals of a haplotype, per source, up to which they are assigned
// one by one (a uniform and a binary search each) rather than by up to
// R - 1 conditional binomial draws, when the chain need not be the
// one-pool sampler's. At H = 100 and R = 50 with 1000 individuals in a
// pool, that halves the time of the conditional model's sweep.
constexpr int kMostTrialsOneByOne = 2;

}  // namespace

CountsPath::CountsPath(const CountsModel &m, double *assignment)
    : model_(m),
      assignment_(assignment),
      q_by_haplotype_(static_cast<size_t>(m.H) * m.R),
      products_(static_cast<size_t>(m.R)),
      weights_(static_cast<size_t>(m.R)),
      counts_(static_cast<size_t>(m.R)),
      pool_totals_(static_cast<size_t>(m.R)),
      assigned_(static_cast<size_t>(m.H) * m.R),
      shapes_(static_cast<size_t>(std::max(m.H, m.R))),
      scratch_(static_cast<size_t>(std::max(m.H, m.R))),
      pool_frequencies_(static_cast<size_t>(m.H)),
      moves_(m.H, m.R, m.sources, m.source_prior.data()) {}

void CountsPath::start_frequencies(ChainState &s) {
  draw_prior_frequencies(model_, s, shapes_, scratch_);
}

void CountsPath::set_posterior_means(ChainState &s) { set_source_posterior_means(model_, s); }

void CountsPath::transpose_frequencies(const ChainState &s) {
  const int H = model_.H, R = model_.R;
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h)
      q_by_haplotype_[static_cast<std::ptrdiff_t>(h) * R + r] =
          s.q[static_cast<std::ptrdiff_t>(r) * H + h];
}

// The assignment probabilities of one haplotype from theta_r * q_rh. As in
// the one-pool sampler, the pool frequency is rounded to float and every
// quotient too. Where that arithmetic fails (a pool frequency that is not
// a normal float, a probability above 1 or a sum the multinomial refuses)
// the quotients are taken in double instead, which cannot fail: every
// product is positive and at least the square of the floor 1e-30.
void CountsPath::assignment_weights() {
  const int R = model_.R;
  const double *products = products_.data();
  float *weights = weights_.data();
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

// The totals by source are summed in float, each partial sum rounded, as
// the one-pool sampler does. Under the conditional model the frequencies
// stay, and the individuals assigned over all pools are not counted.
const float *CountsPath::assign_pool(const ChainState &s, int j) {
  const CountsModel &m = model_;
  const int H = m.H, R = m.R;
  const int *pool = m.pools + static_cast<std::ptrdiff_t>(j) * H;
  const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
  const bool count_assigned = !m.conditional;
  std::fill(pool_totals_.begin(), pool_totals_.end(), 0.0f);
  for (int h = 0; h < H; ++h) {
    if (pool[h] == 0) continue;  // its draw would be all 0 and use no number
    const float *q = q_by_haplotype_.data() + static_cast<std::ptrdiff_t>(h) * R;
    for (int r = 0; r < R; ++r) products_[r] = static_cast<double>(q[r]) * theta[r];
    if (!m.one_pool_chain && pool[h] / kMostTrialsOneByOne <= R) {
      draw_by_trials(pool[h], products_.data(), R, counts_.data(), scratch_.data());
    } else {
      assignment_weights();
      draw_assignment(pool[h], weights_.data(), R, counts_.data(), scratch_.data());
    }
    for (int r = 0; r < R; ++r) {
      const int n = counts_[r];
      pool_totals_[r] = static_cast<float>(static_cast<double>(pool_totals_[r]) + n);
      if (count_assigned) assigned_[static_cast<std::ptrdiff_t>(r) * H + h] += n;
    }
  }
  return pool_totals_.data();
}

void CountsPath::move_contributions(ChainState &s, int j, int n, const double *shapes) {
  const CountsModel &m = model_;
  const float *known =
      m.known.empty() ? nullptr : m.known.data() + static_cast<std::ptrdiff_t>(j) * m.R;
  moves_.move(n, m.pools + static_cast<std::ptrdiff_t>(j) * m.H, s.q.data(), shapes, known,
              s.theta.data() + static_cast<std::ptrdiff_t>(j) * m.R);
}

// Clears the individuals assigned once they are drawn from, for the next
// sweep.
void CountsPath::draw_frequencies(ChainState &s) {
  const CountsModel &m = model_;
  const int H = m.H;
  for (int r = 0; r < m.R; ++r) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * H;
    for (int h = 0; h < H; ++h) {
      // 64 bits: the counts of the sample and of every pool may not fit an int.
      const int64_t count = m.sources[row + h] + assigned_[row + h];
      shapes_[h] = static_cast<float>(static_cast<double>(count) + m.source_prior[h]);
    }
    draw_dirichlet_shares(shapes_.data(), H, s.q.data() + row, scratch_.data());
  }
  std::fill(assigned_.begin(), assigned_.end(), 0);
  transpose_frequencies(s);
}

// Sources in the outer loop, haplotypes inside, so that every pass runs
// along a source's frequencies and a column of the sums.
void CountsPath::add_assignment(const ChainState &s) {
  const CountsModel &m = model_;
  const int H = m.H, R = m.R;
  const std::ptrdiff_t hr = static_cast<std::ptrdiff_t>(H) * R;
  double *pool_frequency = pool_frequencies_.data();
  for (int j = 0; j < m.M; ++j) {
    const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    std::fill(pool_frequencies_.begin(), pool_frequencies_.end(), 0.0);
    for (int r = 0; r < R; ++r) {
      const float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * H;
      for (int h = 0; h < H; ++h) pool_frequency[h] += static_cast<double>(theta[r]) * q[h];
    }
    double *sums = assignment_ + j * hr;
    for (int r = 0; r < R; ++r) {
      const float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * H;
      const double share = theta[r];
      double *column = sums + static_cast<std::ptrdiff_t>(r) * H;
      for (int h = 0; h < H; ++h) column[h] += share * q[h] / pool_frequency[h];
    }
  }
}

}  // namespace brelmora
