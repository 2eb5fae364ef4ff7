#include "sampler/contribution_moves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include <Rmath.h>

#include "deviates/log_gamma.h"
#include "rng_scope.h"

namespace brelmora {
namespace {

// The log-uniform range of the steps' scales on the log ratio of two
// contributions: from small steps between sources the data tell apart to
// steps across the whole range of two that it hardly does.
constexpr double kSmallestScale = 0.05;
constexpr double kLargestScale = 4.0;
// The share of moves that draw the split of two sources' sum from its
// prior given the pool's known animals, Beta(a_a + k_a, a_b + k_b), an
// independence proposal whose acceptance is the likelihoods' ratio alone.
// They take a source whose contribution sits near 0, where the prior
// a_r < 1 piles it up, back to a share of the sum in one move, where the
// steps on the log ratio need many; the others are those steps.
constexpr double kSplitShare = 0.8;
// The share of moves whose partner is drawn by alikeness.
constexpr double kAlikeShare = 0.5;
// The power of the overlap of two sources' frequencies that weighs a
// partner: above 1, so that alike sources stand out.
constexpr double kAlikePower = 4.0;

// 1 / (1 + exp(-w)), formed without overflow.
double logistic(double w) {
  return w >= 0.0 ? 1.0 / (1.0 + std::exp(-w)) : std::exp(w) / (1.0 + std::exp(w));
}

// The posterior mean frequencies of each source given its sample alone.
std::vector<double> sample_frequencies(int H, int R, const int *sources, const float *prior) {
  std::vector<double> f(static_cast<size_t>(H) * R);
  for (int r = 0; r < R; ++r) {
    const int *row = sources + static_cast<std::ptrdiff_t>(r) * H;
    double total = 0.0;
    for (int h = 0; h < H; ++h) total += row[h] + static_cast<double>(prior[h]);
    for (int h = 0; h < H; ++h)
      f[static_cast<size_t>(r) * H + h] =
          total > 0.0 ? (row[h] + static_cast<double>(prior[h])) / total : 1.0 / H;
  }
  return f;
}

}  // namespace

ContributionMoves::ContributionMoves(int H, int R, const int *sources, const float *source_prior)
    : H_(H),
      R_(R),
      cumulative_(static_cast<size_t>(R) * R),
      exponents_(static_cast<size_t>(R)),
      mixture_(static_cast<size_t>(H)) {
  const std::vector<double> f = sample_frequencies(H, R, sources, source_prior);
  for (int a = 0; a < R; ++a) {
    double *row = cumulative_.data() + static_cast<std::ptrdiff_t>(a) * R;
    double sum = 0.0;
    for (int b = 0; b < R; ++b) {
      double overlap = 0.0;
      if (b != a)
        for (int h = 0; h < H; ++h)
          overlap += std::sqrt(f[static_cast<size_t>(a) * H + h] * f[static_cast<size_t>(b) * H + h]);
      sum += std::pow(overlap, kAlikePower);
      row[b] = sum;
    }
    // Sources that share no haplotype: every partner alike.
    if (!(sum > 0.0))
      for (int b = 0; b < R; ++b) row[b] = b + (b >= a ? 0.0 : 1.0);
  }
}

// A partner b != a: half the time by alikeness, otherwise uniformly.
int ContributionMoves::partner(int a) const {
  if (unif_rand() >= kAlikeShare) {
    const int b = static_cast<int>(unif_rand() * (R_ - 1));
    const int c = std::min(b, R_ - 2);  // 0 .. R - 2, then a skipped
    return c + (c >= a ? 1 : 0);
  }
  const double *row = cumulative_.data() + static_cast<std::ptrdiff_t>(a) * R_;
  const double point = unif_rand() * row[R_ - 1];
  const int b = static_cast<int>(std::upper_bound(row, row + R_, point) - row);
  // Rounding may land on a itself or past the end: a's weight is 0.
  return b == a || b >= R_ ? (a == 0 ? 1 : a - 1) : b;
}

// The pool's log likelihood with the mixture shifted by da * q_a + db * q_b.
double ContributionMoves::log_likelihood(int a, int b, double da, double db, const int *pool,
                                         const float *q) const {
  const float *qa = q + static_cast<std::ptrdiff_t>(a) * H_;
  const float *qb = q + static_cast<std::ptrdiff_t>(b) * H_;
  double sum = 0.0;
  for (int h = 0; h < H_; ++h) {
    if (pool[h] == 0) continue;
    const double mix = mixture_[h] + da * qa[h] + db * qb[h];
    if (!(mix > 0.0)) return -std::numeric_limits<double>::infinity();
    sum += pool[h] * std::log(mix);
  }
  return sum;
}

void ContributionMoves::move(int n, const int *pool, const float *q, const double *shapes,
                             const float *known, float *theta) {
  if (R_ < 2 || n <= 0) return;
  RngScope rng;
  // The exponents a_r + k_r: the split's Beta shapes, and for the steps on
  // the log ratio the density's a_r - 1 + k_r plus 1 from their Jacobian.
  for (int r = 0; r < R_; ++r)
    exponents_[r] = shapes[r] + (known != nullptr ? static_cast<double>(known[r]) : 0.0);
  std::fill(mixture_.begin(), mixture_.end(), 0.0);
  for (int r = 0; r < R_; ++r) {
    const float *qr = q + static_cast<std::ptrdiff_t>(r) * H_;
    const double t = theta[r];
    for (int h = 0; h < H_; ++h) mixture_[h] += t * qr[h];
  }
  double current = log_likelihood(0, 0, 0.0, 0.0, pool, q);
  const double log_low = std::log(kSmallestScale), log_range = std::log(kLargestScale) - log_low;
  for (int i = 0; i < n; ++i) {
    const int a = std::min(static_cast<int>(unif_rand() * R_), R_ - 1);
    const int b = partner(a);
    const bool split = unif_rand() < kSplitShare;
    // The split's log ratio is that of two gamma deviates, drawn on the log
    // scale: shapes below 1 put much of it far out, beyond double's range
    // of the shares themselves.
    double w_split = 0.0, step = 0.0;
    if (split) {
      w_split = draw_log_gamma(exponents_[a]) - draw_log_gamma(exponents_[b]);
    } else {
      step = std::exp(log_low + log_range * unif_rand()) * norm_rand();
    }
    const double log_u = std::log(unif_rand());
    const double ta = theta[a], tb = theta[b];
    if (!(ta > 0.0) || !(tb > 0.0)) continue;
    const double w = split ? w_split : std::log(ta) - std::log(tb) + step;
    if (!std::isfinite(w)) continue;
    // Each share formed on its own, so that the smaller keeps its digits
    // rather than being the rounding left from the larger.
    const double sum = ta + tb;
    const float new_a = static_cast<float>(sum * logistic(w));
    const float new_b = static_cast<float>(sum * logistic(-w));
    const double na = new_a, nb = new_b;
    if (!(na > 0.0) || !(nb > 0.0)) continue;
    const double proposal = log_likelihood(a, b, na - ta, nb - tb, pool, q);
    // A split drawn from the prior's: the likelihoods' ratio alone.
    const double log_ratio =
        proposal - current +
        (split ? 0.0
               : exponents_[a] * (std::log(na) - std::log(ta)) +
                     exponents_[b] * (std::log(nb) - std::log(tb)));
    if (!(log_u < log_ratio)) continue;
    theta[a] = new_a;
    theta[b] = new_b;
    current = proposal;
    const float *qa = q + static_cast<std::ptrdiff_t>(a) * H_;
    const float *qb = q + static_cast<std::ptrdiff_t>(b) * H_;
    for (int h = 0; h < H_; ++h) mixture_[h] += (na - ta) * qa[h] + (nb - tb) * qb[h];
  }
}

}  // namespace brelmora
