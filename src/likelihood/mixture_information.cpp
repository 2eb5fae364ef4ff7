/*
 * Sets up and solves the Newton system of the constrained likelihood after removing the
 * frequencies one haplotype at a time. The constructor fixes the damping, numbers the free
 * unknowns and multipliers, fills sigma_ with the contributions' terms and the pool constraints,
 * subtracts what the elimination of the haplotypes leaves, and factorises the result. The
 * numbering has to be finished before sigma_ is filled, because n_ is its row length.
 * newton_direction goes back through the kept blocks to recover the frequencies' steps, while
 * contribution_covariance needs the factor of sigma_ alone. Both rely on ok() being true.
 */
#include "likelihood/mixture_information.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brelmora {
namespace {

// Cholesky factor of a, with the smallest ridge (relative to the largest
// diagonal element) that makes it positive definite: directions of the
// frequencies along which the likelihood is flat, when two sources lack a
// haplotype in their samples but share it in the pool.
bool factor_with_ridge(std::vector<double> a, int n, std::vector<double> &factor) {
  double scale = 0.0;
  for (int i = 0; i < n; ++i) scale = std::fmax(scale, a[static_cast<std::size_t>(i) * n + i]);
  // A diagonal without a positive element gives the ridges no scale, and an infinite one would
  // swamp the matrix, so both count as failure.
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  const double ridges[] = {0.0, 1e-12, 1e-10, 1e-8, 1e-6};
  for (double ridge : ridges) {
    // Restart from a at each try, because the factor replaces the matrix in place and the ridges
    // must not add up. With a largest diagonal element of 400, the second try adds 4e-10 to the
    // diagonal of a and the last one 4e-4.
    factor = a;
    for (int i = 0; i < n; ++i) factor[static_cast<std::size_t>(i) * n + i] += ridge * scale;
    if (cholesky_factor(factor, n)) return true;
  }
  return false;
}

}  // namespace

// The model is kept by reference and must outlive this object, since the solves take indices and
// sizes from it. w and held are read during construction only, so a new point needs a new object.
MixtureInformation::MixtureInformation(const MixtureLikelihood &model,
                                       const std::vector<double> &w,
                                       const std::vector<char> &held, double damping)
    : model_(model) {
  // This comes first because add_contribution_block and eliminate_haplotype both read damping_
  // when they fill their diagonals.
  set_damping(model, w, held, damping);
  const int H = model.H(), R = model.R(), M = model.M();
  theta_position_.assign(static_cast<std::size_t>(M) * R, -1);
  for (int j = 0; j < M; ++j)
    for (int r = 0; r < R; ++r) {
      std::size_t i = model.theta_index(j, r);
      // Components at 0 are left out like held ones; the divisions by w and its square further on
      // depend on that. With index 0 held and 1 and 2 free, theta_position_ begins -1, 0, 1 and
      // theta_free_ begins 1, 2.
      if (held[i] || !(w[i] > 0)) continue;
      theta_position_[i] = static_cast<int>(theta_free_.size());
      theta_free_.push_back(static_cast<int>(i));
    }
  std::vector<std::vector<int>> free_sources(H);
  std::vector<char> source_moves(R, 0);
  for (int h = 0; h < H; ++h)
    for (int r = 0; r < R; ++r) {
      std::size_t i = model.freq_index(h, r);
      if (held[i] || !(w[i] > 0)) continue;
      free_sources[h].push_back(r);
      source_moves[r] = 1;
    }
  // Reduced unknowns are ordered as free contributions, then source multipliers, then pool
  // multipliers. With R = 3, M = 2 and everything free, n_ grows from 6 to 9 to 11.
  n_ = static_cast<int>(theta_free_.size());
  source_row_.assign(R, -1);
  // A source with no free frequency gets no row: nothing would ever be written to it, and a row of
  // zeros makes sigma_ singular. The pools below follow the same rule.
  for (int r = 0; r < R; ++r)
    if (source_moves[r]) source_row_[r] = n_++;
  pool_row_.assign(M, -1);
  for (int j = 0; j < M; ++j)
    for (int r = 0; r < R; ++r)
      if (theta_position_[model.theta_index(j, r)] >= 0) {
        pool_row_[j] = n_++;
        break;
      }
  sigma_.assign(static_cast<std::size_t>(n_) * n_, 0.0);

  std::vector<double> m, u;
  model.pool_ratios(w, m, u);
  add_contribution_block(model, w, m);
  add_constraints(model);
  for (int h = 0; h < H; ++h)
    if (!free_sources[h].empty()) eliminate_haplotype(model, w, m, u, h, std::move(free_sources[h]));
  // With all frequencies held there are no blocks, all_of is true and the LU factor alone decides.
  // An empty factor marks a haplotype that could not be eliminated, and sigma_ is then not
  // factorised.
  ok_ = std::all_of(blocks_.begin(), blocks_.end(),
                    [](const HaplotypeBlock &b) { return !b.factor.empty(); }) &&
        lu_.factor(sigma_, n_);
}

void MixtureInformation::set_damping(const MixtureLikelihood &model, const std::vector<double> &w,
                                     const std::vector<char> &held, double damping) {
  // Sized and zeroed even without damping, because the diagonals add these entries
  // unconditionally.
  damping_.assign(model.size(), 0.0);
  if (!(damping > 0)) return;
  std::vector<double> g;
  model.gradient(w, g);
  model.for_each_block([&](std::size_t first, std::size_t stride, int count) {
    double mass = 0.0, lambda = 0.0;
    if (!block_multiplier(w, held, g, first, stride, count, mass, lambda)) return;
    for (int k = 0; k < count; ++k) {
      std::size_t i = first + k * stride;
      // For example, damping 0.1 with lambda = 50 and w = 0.25 adds 20; the smaller the component,
      // the more its step is restrained.
      if (!held[i] && w[i] > 0) damping_[i] = damping * lambda / w[i];
    }
  });
}

// Adds minus the second derivatives of the pool terms y log(m) in the contributions. Two
// contributions meet only within one pool, so sigma_ gets one dense block per pool here; links
// between pools arise later, from the elimination.
void MixtureInformation::add_contribution_block(const MixtureLikelihood &model,
                                                const std::vector<double> &w,
                                                const std::vector<double> &m) {
  const int H = model.H(), R = model.R(), M = model.M();
  for (int j = 0; j < M; ++j) {
    std::vector<int> free_r;
    for (int r = 0; r < R; ++r)
      if (theta_position_[model.theta_index(j, r)] >= 0) free_r.push_back(r);
    for (int h = 0; h < H; ++h) {
      double y = model.pool(h, j);
      double mass = m[static_cast<std::size_t>(h) * M + j];
      if (y <= 0 || !(mass > 0)) continue;
      // With y = 10 and m = 0.2, v is 250, and frequencies 0.1 and 0.3 give an off-diagonal term
      // of 7.5.
      double v = y / (mass * mass);
      const double *p = &w[model.freq_index(h, 0)];
      for (int r : free_r) {
        int a = theta_position_[model.theta_index(j, r)];
        for (int s : free_r) at(a, theta_position_[model.theta_index(j, s)]) += v * p[r] * p[s];
      }
    }
    // Kept outside the loop over haplotypes so that the damping enters once per contribution, not
    // H times.
    for (int r : free_r) {
      int a = theta_position_[model.theta_index(j, r)];
      at(a, a) += damping_[model.theta_index(j, r)];
    }
  }
}

// Borders the matrix with the rows that make a pool's free contributions change by 0 in total. The
// sources' constraints are not written here: they involve frequencies, so they reach sigma_
// through the unit columns of K_h.
void MixtureInformation::add_constraints(const MixtureLikelihood &model) {
  for (int j = 0; j < model.M(); ++j) {
    if (pool_row_[j] < 0) continue;
    for (int r = 0; r < model.R(); ++r) {
      int t = theta_position_[model.theta_index(j, r)];
      if (t < 0) continue;
      at(pool_row_[j], t) = 1.0;
      at(t, pool_row_[j]) = 1.0;
    }
  }
}

// Subtracts K_h^T A_h^{-1} K_h from sigma_ and stores the factor and K_h for newton_direction.
// sources must be non-empty and hold sources with positive, free frequencies at h, as the
// constructor ensures.
void MixtureInformation::eliminate_haplotype(const MixtureLikelihood &model,
                                             const std::vector<double> &w,
                                             const std::vector<double> &m,
                                             const std::vector<double> &u, int h,
                                             std::vector<int> sources) {
  const int M = model.M();
  const int nh = static_cast<int>(sources.size());
  HaplotypeBlock block;
  block.h = h;
  block.sources = std::move(sources);
  const std::vector<int> &src = block.sources;
  const double *p = &w[model.freq_index(h, 0)];

  // A_h: the frequencies' own information at haplotype h.
  std::vector<double> a(static_cast<std::size_t>(nh) * nh, 0.0);
  for (int i = 0; i < nh; ++i) {
    double x = model.source(h, src[i]);
    // A sample count of 4 at frequency 0.2 gives 100. A count of 0 gives nothing, and A_h then
    // depends on the pools and the damping to be positive definite.
    a[static_cast<std::size_t>(i) * nh + i] =
        x / (p[src[i]] * p[src[i]]) + damping_[model.freq_index(h, src[i])];
  }
  // The pools that count h, and their weights.
  std::vector<int> pools;
  std::vector<double> v_of, u_of;
  for (int j = 0; j < M; ++j) {
    double y = model.pool(h, j);
    double mass = m[static_cast<std::size_t>(h) * M + j];
    if (y <= 0 || !(mass > 0)) continue;
    pools.push_back(j);
    v_of.push_back(y / (mass * mass));
    u_of.push_back(u[static_cast<std::size_t>(h) * M + j]);
    const double *theta = &w[model.theta_index(j, 0)];
    // Each pool adds a matrix of rank one, so fewer pools than free sources without sample counts
    // leave A_h singular unless damping or a ridge helps.
    for (int i = 0; i < nh; ++i)
      for (int k = 0; k < nh; ++k)
        a[static_cast<std::size_t>(i) * nh + k] += v_of.back() * theta[src[i]] * theta[src[k]];
  }
  // The block is stored even on failure, with its factor empty, since that is what the constructor
  // looks for when it sets ok_.
  if (!factor_with_ridge(std::move(a), nh, block.factor)) {
    block.factor.clear();
    blocks_.push_back(std::move(block));
    return;
  }

  // K_h: the coupling of these frequencies with the free contributions of
  // the pools that count h, then with the sources' multipliers.
  for (int j : pools)
    for (int s = 0; s < model.R(); ++s) {
      int t = theta_position_[model.theta_index(j, s)];
      if (t >= 0) block.columns.push_back(t);
    }
  const int theta_columns = static_cast<int>(block.columns.size());
  // These rows exist: a source listed in src was marked as moving by the same test in the
  // constructor.
  for (int r : src) block.columns.push_back(source_row_[r]);
  const int nc = static_cast<int>(block.columns.size());
  block.k.assign(static_cast<std::size_t>(nh) * nc, 0.0);
  // c must run through pools and sources exactly as block.columns was filled, or couplings would
  // land in the wrong columns.
  int c = 0;
  for (std::size_t q = 0; q < pools.size(); ++q) {
    int j = pools[q];
    const double *theta = &w[model.theta_index(j, 0)];
    for (int s = 0; s < model.R(); ++s) {
      if (theta_position_[model.theta_index(j, s)] < 0) continue;
      for (int i = 0; i < nh; ++i)
        block.k[static_cast<std::size_t>(i) * nc + c] =
            v_of[q] * theta[src[i]] * p[s] - (src[i] == s ? u_of[q] : 0.0);
      ++c;
    }
  }
  for (int i = 0; i < nh; ++i) block.k[static_cast<std::size_t>(i) * nc + theta_columns + i] = 1.0;

  // The update K_h^T A_h^{-1} K_h from the columns' shape rather than by
  // products of K_h: every column of K_h is ca * theta_j[sources] + ce * e_i
  // (a pool's contribution column: ca = v_j p_s, ce = -u_j at the row of
  // source s, if it is free at h; a multiplier's column: e_i alone), so
  // each entry needs only B = A_h^{-1}, B theta_j and theta_j^T B theta_k.
  // Padded with a zero row and column (index nh) for the columns without
  // a unit vector, and with a zero pool (index np) for the multipliers'
  // columns, so that the fill below needs no branches.
  std::vector<double> inverse;
  cholesky_inverse(block.factor, nh, inverse);
  const int np = static_cast<int>(pools.size());
  const std::size_t wide = static_cast<std::size_t>(nh) + 1;
  std::vector<double> b(wide * wide, 0.0);
  for (int i = 0; i < nh; ++i)
    for (int k = 0; k < nh; ++k) b[i * wide + k] = inverse[static_cast<std::size_t>(i) * nh + k];
  // ba holds B theta_q by rows and alpha the products theta_q^T B theta_r; their last pool stays 0
  // as padding.
  std::vector<double> ba((np + 1) * wide, 0.0), alpha((np + 1) * (np + 1), 0.0);
  for (int q = 0; q < np; ++q) {
    const double *theta = &w[model.theta_index(pools[q], 0)];
    for (int i = 0; i < nh; ++i) {
      double sum = 0.0;
      for (int k = 0; k < nh; ++k) sum += b[i * wide + k] * theta[src[k]];
      ba[q * wide + i] = sum;
    }
  }
  for (int q = 0; q < np; ++q)
    for (int r = 0; r < np; ++r) {
      const double *theta = &w[model.theta_index(pools[r], 0)];
      double sum = 0.0;
      for (int i = 0; i < nh; ++i) sum += ba[q * wide + i] * theta[src[i]];
      alpha[q * (np + 1) + r] = sum;
    }
  // Sources not free at h keep nh, which points at the zero row and column of b.
  std::vector<int> row_of_source(model.R(), nh);
  for (int i = 0; i < nh; ++i) row_of_source[src[i]] = i;
  // Column c is ca[column] * theta_pool[c][sources] + ce[column] * e_row[c].
  std::vector<int> pool_of(nc), row_of(nc);
  std::vector<double> ca(nc), ce(nc);
  int column = 0;
  for (int q = 0; q < np; ++q)
    for (int s = 0; s < model.R(); ++s)
      if (theta_position_[model.theta_index(pools[q], s)] >= 0) {
        pool_of[column] = q;
        ca[column] = v_of[q] * p[s];
        row_of[column] = row_of_source[s];
        ce[column] = row_of[column] < nh ? -u_of[q] : 0.0;
        ++column;
      }
  for (int i = 0; i < nh; ++i, ++column) {
    pool_of[column] = np;
    ca[column] = 0.0;
    row_of[column] = i;
    ce[column] = 1.0;
  }
  // Column x times B times column z splits into a part through theta_x and a part through the unit
  // vector of x. For two multiplier columns i and k, ca is 0 and ce is 1, so the entry subtracted
  // is just B[i][k].
  for (int c1 = 0; c1 < nc; ++c1) {
    const double *alpha_x = &alpha[pool_of[c1] * (np + 1)];
    const double *ba_x = &ba[pool_of[c1] * wide];
    const double *b_x = &b[row_of[c1] * wide];
    const int row_x = row_of[c1];
    const double ca_x = ca[c1], ce_x = ce[c1];
    double *out = &sigma_[static_cast<std::size_t>(block.columns[c1]) * n_];
    for (int c2 = 0; c2 < nc; ++c2) {
      const int pool_z = pool_of[c2], row_z = row_of[c2];
      const double via_theta = ca[c2] * alpha_x[pool_z] + ce[c2] * ba_x[row_z];
      // Reading ba by the pool of z and the row of x relies on B being symmetric.
      const double via_row = ca[c2] * ba[pool_z * wide + row_x] + ce[c2] * b_x[row_z];
      out[block.columns[c2]] -= ca_x * via_theta + ce_x * via_row;
    }
  }
  blocks_.push_back(std::move(block));
}

// Reads g at the free components alone and solves in two passes: reduce the right-hand side and
// solve for the contributions and multipliers, then substitute back per haplotype.
void MixtureInformation::newton_direction(const std::vector<double> &g,
                                          std::vector<double> &d) const {
  // With the frequencies of haplotype h eliminated, the reduced right-hand
  // side loses K_h^T A_h^{-1} g_h, and their step is A_h^{-1} (g_h - K_h z).
  std::vector<double> z(n_, 0.0);
  // The multipliers' rows start at 0 because the block sums must not change; the sources' rows are
  // then altered by the elimination.
  for (std::size_t t = 0; t < theta_free_.size(); ++t) z[t] = g[theta_free_[t]];
  std::vector<std::vector<double>> by_haplotype(blocks_.size());
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const HaplotypeBlock &block = blocks_[b];
    const int nh = static_cast<int>(block.sources.size());
    const int nc = static_cast<int>(block.columns.size());
    std::vector<double> &gh = by_haplotype[b];
    gh.resize(nh);
    for (int i = 0; i < nh; ++i) gh[i] = g[model_.freq_index(block.h, block.sources[i])];
    // Solve on a copy: the second pass needs g_h as it was.
    std::vector<double> solved = gh;
    cholesky_solve(block.factor, nh, solved.data(), 1);
    for (int c = 0; c < nc; ++c) {
      double sum = 0.0;
      for (int i = 0; i < nh; ++i) sum += block.k[static_cast<std::size_t>(i) * nc + c] * solved[i];
      z[block.columns[c]] -= sum;
    }
  }
  lu_.solve(z.data(), 1);
  // Held components and those at 0 keep this 0. Of z, the first entries are steps; the multipliers
  // after them are used below but not returned.
  d.assign(model_.size(), 0.0);
  for (std::size_t t = 0; t < theta_free_.size(); ++t) d[theta_free_[t]] = z[t];
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const HaplotypeBlock &block = blocks_[b];
    const int nh = static_cast<int>(block.sources.size());
    const int nc = static_cast<int>(block.columns.size());
    std::vector<double> dp = by_haplotype[b];
    for (int i = 0; i < nh; ++i) {
      double sum = 0.0;
      // The columns include the sources' multipliers, which make the steps of a source's
      // frequencies cancel over the haplotypes.
      for (int c = 0; c < nc; ++c) sum += block.k[static_cast<std::size_t>(i) * nc + c] * z[block.columns[c]];
      dp[i] -= sum;
    }
    cholesky_solve(block.factor, nh, dp.data(), 1);
    for (int i = 0; i < nh; ++i) d[model_.freq_index(block.h, block.sources[i])] = dp[i];
  }
}

// Takes the contributions' corner of the inverse of the bordered matrix, so the uncertainty of the
// frequencies and the block constraints are accounted for. Any damping is part of sigma_, so the
// covariance of the information itself needs a damping of 0.
void MixtureInformation::contribution_covariance(std::vector<double> &covariance) const {
  const std::size_t size = static_cast<std::size_t>(model_.M()) * model_.R();
  covariance.assign(size * size, 0.0);
  const int T = static_cast<int>(theta_free_.size());
  if (T == 0) return;
  std::vector<double> x(static_cast<std::size_t>(n_) * T, 0.0);
  // One unit right-hand side per free contribution, stored row-major with T columns.
  for (int t = 0; t < T; ++t) x[static_cast<std::size_t>(t) * T + t] = 1.0;
  lu_.solve(x.data(), T);
  // Rows of x from T on belong to multipliers and are skipped; theta_free_ spreads the rest over
  // the full M R positions.
  for (int a = 0; a < T; ++a)
    for (int b = 0; b < T; ++b)
      covariance[static_cast<std::size_t>(theta_free_[a]) * size + theta_free_[b]] =
          x[static_cast<std::size_t>(a) * T + b];
}

}  // namespace brelmora
