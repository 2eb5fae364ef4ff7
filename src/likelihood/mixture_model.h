// The mixture model that the maximum-likelihood fits work on: M pool samples
// drawn from shared sources, each pool j with its own contributions theta_j
// (R proportions), each source r with its haplotype frequencies p_r
// (H proportions), and one sample of every source.
//
//   log L = sum_{h,j} y_hj log m_hj + [full] sum_{h,r} x_hr log p_rh,
//   m_hj  = sum_r theta_jr p_rh,
//
// without the multinomial coefficients. Under the conditional model the
// frequencies are held at the sources' sample frequencies and only the pools
// are modelled.
//
// All parameters live in one vector, so that the accelerations and the
// Newton steps see one point: the M x R contributions first (pool j's at
// j * R + r), then the H x R frequencies (haplotype-major, p_rh at
// M * R + h * R + r). Each pool's contributions and each source's
// frequencies form a block that sums to 1. A component marked as held keeps
// its value; the others of its block share what is left.
#ifndef BRELMORA_MIXTURE_MODEL_H
#define BRELMORA_MIXTURE_MODEL_H

#include <cstddef>
#include <vector>

namespace brelmora {

class MixtureLikelihood {
 public:
  // pools: H x M counts, column-major (pool j's count of haplotype h at
  // h + j * H); sources: H x R, likewise. Counts must be finite and >= 0.
  MixtureLikelihood(int H, int R, int M, const int *pools, const int *sources,
               bool full);

  int H() const { return H_; }
  int R() const { return R_; }
  int M() const { return M_; }
  bool full() const { return full_; }
  std::size_t size() const { return static_cast<std::size_t>(M_ + H_) * R_; }

  std::size_t theta_index(int j, int r) const {
    return static_cast<std::size_t>(j) * R_ + r;
  }
  std::size_t freq_index(int h, int r) const {
    return static_cast<std::size_t>(M_) * R_ + static_cast<std::size_t>(h) * R_ + r;
  }
  double pool(int h, int j) const { return pool_[static_cast<std::size_t>(h) * M_ + j]; }
  double source(int h, int r) const { return source_[static_cast<std::size_t>(h) * R_ + r]; }
  double pool_total(int j) const { return pool_total_[j]; }
  double source_total(int r) const { return source_total_[r]; }

  // The frequencies the conditional model holds: each source's sample
  // frequencies (0 for an empty sample).
  void sample_frequencies(std::vector<double> &w) const;

  // The log-likelihood; -infinity where a count has probability 0.
  double loglik(const std::vector<double> &w) const;

  // The pool probabilities m_hj (h-major, h * M + j) and the ratios
  // u_hj = y_hj / m_hj (0 where nothing was counted or m_hj is 0).
  void pool_ratios(const std::vector<double> &w, std::vector<double> &m,
                   std::vector<double> &u) const;

  // The derivatives of the log-likelihood by every component; frequencies
  // under the conditional model get 0.
  void gradient(const std::vector<double> &w, std::vector<double> &g) const;

  // One EM step from w into out: the pool individuals' sources are the
  // missing data; contributions and (full model) frequencies are their
  // closed-form maximisers. Held components keep their value.
  void em_step(const std::vector<double> &w, const std::vector<char> &held,
               std::vector<double> &out) const;

  // How far w is from a stationary point: per block with multiplier
  // lambda, the largest of w_k |g_k / lambda - 1| over positive components
  // (the relative EM step) and of g_k / lambda - 1 over components at 0
  // (a component at 0 that would grow). Held components do not count.
  double stationarity(const std::vector<double> &w, const std::vector<char> &held) const;

  // The components that can move: all contributions, and the frequencies
  // under the full model.
  std::vector<char> held_by_model() const;

  // Sets negative free components to 0 and rescales each block's free
  // components so that the block sums to 1; false when a block has no
  // positive free mass left to rescale.
  bool project(std::vector<double> &w, const std::vector<char> &held) const;

  // Calls fn(first, stride, count) for every block: the contribution
  // blocks, then (full model) the frequency blocks.
  template <class Fn>
  void for_each_block(Fn &&fn) const {
    for (int j = 0; j < M_; ++j) fn(theta_index(j, 0), std::size_t{1}, R_);
    if (!full_) return;
    for (int r = 0; r < R_; ++r)
      fn(freq_index(0, r), static_cast<std::size_t>(R_), H_);
  }

 private:
  int H_;
  int R_;
  int M_;
  bool full_;
  std::vector<double> pool_;    // h * M + j
  std::vector<double> source_;  // h * R + r
  std::vector<double> pool_total_;
  std::vector<double> source_total_;
};

// For the block of `count` components from `first` by `stride`: the mass
// of its free positive components and the mean of the derivative `g`
// weighted by their shares (the block's Lagrange multiplier); false when
// the block has no free mass or no positive multiplier.
bool block_multiplier(const std::vector<double> &w, const std::vector<char> &held,
                      const std::vector<double> &g, std::size_t first,
                      std::size_t stride, int count, double &mass, double &lambda);

}  // namespace brelmora

#endif
