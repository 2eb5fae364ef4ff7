// The observed information of the mixture model at a point, restricted to
// the free components (positive and not held), with the block sums as
// constraints: the Newton direction of the constrained problem and the
// covariance of the contributions.
//
// The information of the frequencies is block-diagonal by haplotype (a
// frequency p_rh meets only the frequencies of the same haplotype, through
// the pool probabilities m_hj), so the frequencies are eliminated one
// haplotype at a time: what is left is a Schur complement of the
// contributions and the constraints' multipliers, (M R + R + M) square at
// most, solved densely. No matrix of all the parameters is ever formed.
#ifndef BRELMORA_MIXTURE_INFORMATION_H
#define BRELMORA_MIXTURE_INFORMATION_H

#include <cstddef>
#include <vector>

#include "likelihood/dense_linear.h"
#include "likelihood/mixture_model.h"

namespace brelmora {

class MixtureInformation {
 public:
  // damping adds damping times the complete-data information (that of the
  // EM step: lambda / w_k for component k of a block with multiplier
  // lambda) to the diagonal, for Levenberg-Marquardt steps where the
  // information is not positive definite; 0 for the information itself.
  MixtureInformation(const MixtureLikelihood &model, const std::vector<double> &w,
                     const std::vector<char> &held, double damping = 0.0);

  // false when the reduced system is singular.
  bool ok() const { return ok_; }

  // The direction d (0 for the components that do not move) that maximises
  // the quadratic model of the log-likelihood with gradient g, keeping
  // every block's sum.
  void newton_direction(const std::vector<double> &g, std::vector<double> &d) const;

  // The covariance of the contributions, (M R) x (M R) row-major in the
  // order of the parameter vector; rows and columns of contributions that
  // do not move are 0.
  void contribution_covariance(std::vector<double> &covariance) const;

 private:
  // One haplotype's free frequencies and what eliminating them leaves.
  struct HaplotypeBlock {
    int h;
    std::vector<int> sources;       // the free sources at h
    std::vector<int> columns;       // the reduced system's columns K_h touches
    std::vector<double> factor;     // Cholesky factor of A_h
    std::vector<double> k;          // K_h, sources x columns
  };

  void add_contribution_block(const MixtureLikelihood &model, const std::vector<double> &w,
                              const std::vector<double> &m);
  void set_damping(const MixtureLikelihood &model, const std::vector<double> &w,
                   const std::vector<char> &held, double damping);
  void add_constraints(const MixtureLikelihood &model);
  void eliminate_haplotype(const MixtureLikelihood &model, const std::vector<double> &w,
                           const std::vector<double> &m, const std::vector<double> &u,
                           int h, std::vector<int> sources);
  double &at(int i, int j) { return sigma_[static_cast<std::size_t>(i) * n_ + j]; }

  const MixtureLikelihood &model_;
  std::vector<int> theta_free_;     // parameter index of free contribution t
  std::vector<int> theta_position_; // t of parameter index i < M R, or -1
  std::vector<int> source_row_;     // reduced row of source r's multiplier, or -1
  std::vector<int> pool_row_;       // reduced row of pool j's multiplier, or -1
  std::vector<double> damping_;     // added to the diagonal, by parameter index
  std::vector<HaplotypeBlock> blocks_;
  std::vector<double> sigma_;
  int n_ = 0;
  LuFactor lu_;
  bool ok_ = false;
};

}  // namespace brelmora

#endif
