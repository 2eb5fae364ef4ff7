/*
 * Holds the haplotype counts of pools and sources and evaluates the mixture likelihood, its
 * gradient, an EM step and a measure of stationarity at a parameter vector w. pool_ratios is the
 * common base: it turns w into the pools' haplotype probabilities and count ratios, which loglik
 * uses directly and the gradient and EM step use through ratio_sums. Constraints are handled block
 * by block through for_each_block, where held components keep their values and the free ones share
 * what is left of a total of 1. The evaluations leave the counts unchanged.
 */
#include "likelihood/mixture_model.h"

#include <cmath>
#include <limits>

namespace brelmora {

// Input is column-major by haplotype and is stored row-major, so that the loops over pools or
// sources at one haplotype read adjacent cells. With H = 3 and M = 4, the count of haplotype 1 in
// pool 2 moves from position 7 to position 6.
MixtureLikelihood::MixtureLikelihood(int H, int R, int M, const int *pools,
                           const int *sources, bool full)
    : H_(H), R_(R), M_(M), full_(full),
      pool_(static_cast<std::size_t>(H) * M), source_(static_cast<std::size_t>(H) * R),
      pool_total_(M, 0.0), source_total_(R, 0.0) {
  for (int j = 0; j < M; ++j)
    for (int h = 0; h < H; ++h) {
      double y = pools[h + static_cast<std::size_t>(j) * H];
      pool_[static_cast<std::size_t>(h) * M + j] = y;
      pool_total_[j] += y;
    }
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h) {
      double x = sources[h + static_cast<std::size_t>(r) * H];
      source_[static_cast<std::size_t>(h) * R + r] = x;
      source_total_[r] += x;
    }
}

// Writes the frequency part of w, which must already have its full size. A source with an empty
// sample gets zeros, so its block does not sum to 1.
void MixtureLikelihood::sample_frequencies(std::vector<double> &w) const {
  for (int r = 0; r < R_; ++r)
    for (int h = 0; h < H_; ++h)
      w[freq_index(h, r)] =
          source_total_[r] > 0 ? source(h, r) / source_total_[r] : 0.0;
}

// Cells without a pool count keep m = 0 and u = 0 whatever their probability is, so m is not a
// complete table of probabilities.
void MixtureLikelihood::pool_ratios(const std::vector<double> &w, std::vector<double> &m,
                               std::vector<double> &u) const {
  m.assign(static_cast<std::size_t>(H_) * M_, 0.0);
  u.assign(m.size(), 0.0);
  for (int h = 0; h < H_; ++h) {
    const double *p = &w[freq_index(h, 0)];
    for (int j = 0; j < M_; ++j) {
      std::size_t hj = static_cast<std::size_t>(h) * M_ + j;
      if (pool_[hj] <= 0) continue;
      const double *theta = &w[theta_index(j, 0)];
      double sum = 0.0;
      for (int r = 0; r < R_; ++r) sum += theta[r] * p[r];
      m[hj] = sum;
      // A count of 12 at probability 0.3 gives 40. At probability 0 the ratio stays 0 instead of
      // dividing, and loglik detects the case from m.
      if (sum > 0) u[hj] = pool_[hj] / sum;
    }
  }
}

double MixtureLikelihood::loglik(const std::vector<double> &w) const {
  const double minus_infinity = -std::numeric_limits<double>::infinity();
  std::vector<double> m, u;
  pool_ratios(w, m, u);
  double total = 0.0;
  for (std::size_t hj = 0; hj < m.size(); ++hj) {
    if (pool_[hj] <= 0) continue;
    // A haplotype seen in a pool but impossible under w rules the point out; the negated test
    // catches NaN as well.
    if (!(m[hj] > 0)) return minus_infinity;
    total += pool_[hj] * std::log(m[hj]);
  }
  // Under the conditional model the source samples add no term, as the frequencies are not
  // parameters there.
  if (!full_) return total;
  for (int h = 0; h < H_; ++h)
    for (int r = 0; r < R_; ++r) {
      double x = source(h, r);
      if (x <= 0) continue;
      double p = w[freq_index(h, r)];
      if (!(p > 0)) return minus_infinity;
      total += x * std::log(p);
    }
  return total;
}

namespace {

// The sums behind the EM step and the gradient: by_theta[j * R + r] =
// sum_h u_hj p_rh and by_freq[h * R + r] = sum_j u_hj theta_jr.
struct RatioSums {
  std::vector<double> by_theta;
  std::vector<double> by_freq;
};

RatioSums ratio_sums(const MixtureLikelihood &model, const std::vector<double> &w) {
  const int H = model.H(), R = model.R(), M = model.M();
  std::vector<double> m, u;
  model.pool_ratios(w, m, u);
  RatioSums sums{std::vector<double>(static_cast<std::size_t>(M) * R, 0.0),
                 std::vector<double>(static_cast<std::size_t>(H) * R, 0.0)};
  for (int h = 0; h < H; ++h) {
    const double *p = &w[model.freq_index(h, 0)];
    double *freq_sum = &sums.by_freq[static_cast<std::size_t>(h) * R];
    for (int j = 0; j < M; ++j) {
      double ratio = u[static_cast<std::size_t>(h) * M + j];
      if (ratio == 0) continue;
      const double *theta = &w[model.theta_index(j, 0)];
      // theta_index serves for by_theta too, because the contributions come first in the parameter
      // vector.
      double *theta_sum = &sums.by_theta[model.theta_index(j, 0)];
      for (int r = 0; r < R; ++r) {
        theta_sum[r] += ratio * p[r];
        freq_sum[r] += ratio * theta[r];
      }
    }
  }
  return sums;
}

// Rescales the free components of a block to the free mass target from the
// unnormalised weights; leaves the block as it was when they are all 0.
void share_out(const std::vector<double> &weights, const std::vector<char> &held,
               std::size_t first, std::size_t stride, int count,
               std::vector<double> &out) {
  double held_mass = 0.0, free_weight = 0.0;
  for (int k = 0; k < count; ++k) {
    std::size_t i = first + k * stride;
    if (held[i])
      held_mass += out[i];
    else
      free_weight += weights[i];
  }
  if (!(free_weight > 0)) return;
  // out must hold the current point on entry, as the held mass is read from it. With 0.2 held and
  // free weights 3 and 1, scale is 0.2 and the free components become 0.6 and 0.2.
  double scale = (1.0 - held_mass) / free_weight;
  for (int k = 0; k < count; ++k) {
    std::size_t i = first + k * stride;
    if (!held[i]) out[i] = weights[i] * scale;
  }
}

}  // namespace

// These are plain partial derivatives, ignoring the block constraints. Under the conditional model
// the entries of the frequencies stay 0.
void MixtureLikelihood::gradient(const std::vector<double> &w, std::vector<double> &g) const {
  RatioSums sums = ratio_sums(*this, w);
  g.assign(size(), 0.0);
  for (std::size_t i = 0; i < sums.by_theta.size(); ++i) g[i] = sums.by_theta[i];
  if (!full_) return;
  for (int h = 0; h < H_; ++h)
    for (int r = 0; r < R_; ++r) {
      std::size_t i = freq_index(h, r);
      double x = source(h, r);
      double by_sample = 0.0;
      // A sampled haplotype at frequency 0 has an infinite slope, while one without a sample count
      // gets 0 and avoids 0 / 0.
      if (x > 0) by_sample = w[i] > 0 ? x / w[i] : std::numeric_limits<double>::infinity();
      g[i] = by_sample + sums.by_freq[static_cast<std::size_t>(h) * R_ + r];
    }
}

void MixtureLikelihood::em_step(const std::vector<double> &w, const std::vector<char> &held,
                           std::vector<double> &out) const {
  RatioSums sums = ratio_sums(*this, w);
  // Held components, and blocks whose weights are all 0, keep these values.
  out = w;
  // Expected numbers of pool individuals from each source, and of source
  // individuals of each haplotype (sample plus pool), as block weights.
  std::vector<double> weights(size(), 0.0);
  // The weight is proportional to w, so a contribution at 0 stays there under EM. A frequency at 0
  // can leave it if its haplotype has a sample count.
  for (std::size_t i = 0; i < sums.by_theta.size(); ++i)
    weights[i] = w[i] * sums.by_theta[i];
  if (full_)
    for (int h = 0; h < H_; ++h)
      for (int r = 0; r < R_; ++r) {
        std::size_t i = freq_index(h, r);
        weights[i] = source(h, r) + w[i] * sums.by_freq[static_cast<std::size_t>(h) * R_ + r];
      }
  for_each_block([&](std::size_t first, std::size_t stride, int count) {
    share_out(weights, held, first, stride, count, out);
  });
}

// Averages the gradient over the positive free components, weighted by w. For w = 0.25, 0.75 and g
// = 8, 4, lambda is 5. On false, lambda is not set, so callers must test the result before using
// it.
bool block_multiplier(const std::vector<double> &w, const std::vector<char> &held,
                      const std::vector<double> &g, std::size_t first,
                      std::size_t stride, int count, double &mass, double &lambda) {
  double weighted = 0.0;
  mass = 0.0;
  for (int k = 0; k < count; ++k) {
    std::size_t i = first + k * stride;
    if (held[i] || !(w[i] > 0)) continue;
    mass += w[i];
    weighted += w[i] * g[i];
  }
  if (!(mass > 0) || !(weighted > 0)) return false;
  lambda = weighted / mass;
  return true;
}

// At a constrained maximum g equals lambda where a free component is positive and does not exceed
// it where one is 0. The result is the largest relative departure from this over the blocks that
// have a multiplier.
double MixtureLikelihood::stationarity(const std::vector<double> &w,
                                  const std::vector<char> &held) const {
  std::vector<double> g;
  gradient(w, g);
  double worst = 0.0;
  for_each_block([&](std::size_t first, std::size_t stride, int count) {
    double mass = 0.0, lambda = 0.0;
    if (!block_multiplier(w, held, g, first, stride, count, mass, lambda)) return;
    for (int k = 0; k < count; ++k) {
      std::size_t i = first + k * stride;
      if (held[i]) continue;
      double excess = g[i] / lambda - 1.0;
      // With g = 8, lambda = 5 and w = 0.25 the measure is 0.25 * 0.6 = 0.15. At 0 the excess
      // keeps its sign, so a component that the likelihood pushes below 0 does not count.
      double measure = w[i] > 0 ? w[i] * std::fabs(excess) : excess;
      if (!(measure <= worst)) worst = measure;  // NaN counts as the worst
    }
  });
  return worst;
}

std::vector<char> MixtureLikelihood::held_by_model() const {
  std::vector<char> held(size(), 0);
  // Frequencies fill the vector from M R on; the conditional model holds them all.
  if (!full_)
    for (std::size_t i = static_cast<std::size_t>(M_) * R_; i < held.size(); ++i) held[i] = 1;
  return held;
}

// Clips free components at 0 and rescales them so that each block sums to 1, without touching held
// ones. False means that some block had room for free mass but no positive component to scale; the
// other blocks are still processed.
bool MixtureLikelihood::project(std::vector<double> &w, const std::vector<char> &held) const {
  bool ok = true;
  for_each_block([&](std::size_t first, std::size_t stride, int count) {
    double held_mass = 0.0, free_mass = 0.0;
    for (int k = 0; k < count; ++k) {
      std::size_t i = first + k * stride;
      if (held[i]) {
        held_mass += w[i];
        continue;
      }
      // The negated test also turns NaN into 0.
      if (!(w[i] > 0)) w[i] = 0.0;
      free_mass += w[i];
    }
    bool has_free = false;
    for (int k = 0; k < count && !has_free; ++k) has_free = !held[first + k * stride];
    // A fully held block may sum to slightly under 1 through rounding, and without this exit it
    // would be reported as a failure.
    if (!has_free) return;
    if (!(held_mass < 1.0)) {
      // The held components take the whole block.
      for (int k = 0; k < count; ++k)
        if (!held[first + k * stride]) w[first + k * stride] = 0.0;
      return;
    }
    if (!(free_mass > 0)) {
      ok = false;
      return;
    }
    // With 0.4 held and free values 0.5 and -0.1, the second is clipped, scale is 1.2 and the
    // first becomes 0.6.
    double scale = (1.0 - held_mass) / free_mass;
    for (int k = 0; k < count; ++k) {
      std::size_t i = first + k * stride;
      if (!held[i]) w[i] *= scale;
    }
  });
  return ok;
}

}  // namespace brelmora
