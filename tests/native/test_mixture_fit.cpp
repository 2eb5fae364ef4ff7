// The pieces of the maximum-likelihood fit: the EM step, the Newton
// direction of the constrained information, the dense solvers, the fit's
// stationarity at its end and the profile intervals' ends.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "likelihood/dense_linear.h"
#include "likelihood/mixture_fit.h"
#include "likelihood/mixture_information.h"
#include "likelihood/mixture_model.h"
#include "likelihood/mixture_profile.h"

namespace {

using brelmora::FitOutcome;
using brelmora::FitSettings;
using brelmora::MixtureInformation;
using brelmora::MixtureLikelihood;

// Haplotype h of pool j is at pools[h + j * H], and of source r at sources[h + r * H].
struct Counts {
  int H, R, M;
  std::vector<int> pools, sources;  // column-major
};

// A cell is set to 0 with probability sparsity and is otherwise a Poisson draw, which can be 0
// too; a sparsity of 0 forces no zeros. The order of the draws is part of the data: swapping the
// two loops would change every case built from a given seed.
Counts random_counts(int H, int R, int M, unsigned seed, double sparsity) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::poisson_distribution<int> poisson(4.0);
  Counts c{H, R, M, std::vector<int>(H * M), std::vector<int>(H * R)};
  for (int &x : c.sources) x = unit(gen) < sparsity ? 0 : poisson(gen);
  for (int &y : c.pools) y = unit(gen) < sparsity ? 0 : poisson(gen);
  for (int r = 0; r < R; ++r) c.sources[r * H] += 1;  // no empty sample
  for (int j = 0; j < M; ++j) c.pools[j * H] += 1;
  return c;
}

// The constructor gets raw pointers into c, so c should stay alive and unchanged while the model
// is in use, as it does in each test here.
MixtureLikelihood model_of(const Counts &c, bool full) {
  return MixtureLikelihood(c.H, c.R, c.M, c.pools.data(), c.sources.data(), full);
}

// A random interior point.
std::vector<double> interior_point(const MixtureLikelihood &model, unsigned seed) {
  std::mt19937 gen(seed);
  std::gamma_distribution<double> gamma(2.0, 1.0);
  // The starting point supplies the vector's size and the values of the components held by the
  // model, which the loop below leaves alone.
  std::vector<double> w = brelmora::starting_point(model, nullptr);
  std::vector<char> held = model.held_by_model();
  for (std::size_t i = 0; i < w.size(); ++i)
    if (!held[i]) w[i] = gamma(gen);
  // Independent gamma draws are positive but do not sum to 1 within a block, so they have to be
  // projected before use.
  model.project(w, held);
  return w;
}

// Adds up count components that lie stride apart, since a block need not be contiguous: first 2,
// stride 3 and count 3 read elements 2, 5 and 8.
double block_sum(const MixtureLikelihood &model, const std::vector<double> &d, std::size_t first,
                 std::size_t stride, int count) {
  (void)model;
  double sum = 0.0;
  for (int k = 0; k < count; ++k) sum += d[first + k * stride];
  return sum;
}

TEST(MixtureEm, StepsNeverLowerTheLikelihoodAndKeepTheBlocks) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Counts c = random_counts(8, 4, 1 + seed % 3, seed, 0.3);
    for (bool full : {true, false}) {
      MixtureLikelihood model = model_of(c, full);
      std::vector<double> w = interior_point(model, seed), next;
      std::vector<char> held = model.held_by_model();
      double l = model.loglik(w);
      for (int step = 0; step < 50; ++step) {
        model.em_step(w, held, next);
        double l_next = model.loglik(next);
        // An EM step cannot lower the likelihood in exact arithmetic. The allowance is relative to
        // l because rounding grows with the size of the log-likelihood.
        EXPECT_GE(l_next, l - 1e-10 * std::fabs(l));
        model.for_each_block([&](std::size_t first, std::size_t stride, int count) {
          EXPECT_NEAR(block_sum(model, next, first, stride, count), 1.0, 1e-12);
        });
        // The new point becomes the current one without a copy, and the old storage is overwritten
        // by the next step.
        w.swap(next);
        l = l_next;
      }
    }
  }
}

// At an interior point the Newton direction d keeps every block's sum, and
// the quadratic model's gradient g - I d is orthogonal to every direction
// that keeps them: I d is taken here by differencing the gradient.
TEST(MixtureInformation, NewtonDirectionSolvesTheConstrainedSystem) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    Counts c = random_counts(6, 3, 1 + seed % 2, 10 + seed, 0.0);
    for (bool full : {true, false}) {
      MixtureLikelihood model = model_of(c, full);
      std::vector<double> w = interior_point(model, seed);
      std::vector<char> held = model.held_by_model();
      // The information is taken at w, so the direction and the differences below must use the
      // same point. ok() has to hold before a direction is asked for.
      MixtureInformation information(model, w, held);
      ASSERT_TRUE(information.ok());
      std::vector<double> g, d;
      model.gradient(w, g);
      information.newton_direction(g, d);
      model.for_each_block([&](std::size_t first, std::size_t stride, int count) {
        // A direction whose components sum to 0 in a block leaves that block's total at 1 however
        // far one moves along it.
        EXPECT_NEAR(block_sum(model, d, first, stride, count), 0.0, 1e-10);
      });
      const double eps = 1e-6;
      std::vector<double> plus = w, minus = w, g_plus, g_minus;
      for (std::size_t i = 0; i < w.size(); ++i) {
        plus[i] += eps * d[i];
        minus[i] -= eps * d[i];
      }
      model.gradient(plus, g_plus);
      model.gradient(minus, g_minus);
      std::vector<double> residual(w.size());
      for (std::size_t i = 0; i < w.size(); ++i)
        residual[i] = held[i] ? 0.0 : g[i] + (g_plus[i] - g_minus[i]) / (2 * eps);
      // Within each block the residual is constant (the block's multiplier),
      // so its differences between components vanish.
      model.for_each_block([&](std::size_t first, std::size_t stride, int count) {
        for (int k = 1; k < count; ++k) {
          // The error of the difference quotient grows with the gradient, so the tolerance is
          // scaled by the two components compared.
          double scale = 1.0 + std::fabs(g[first]) + std::fabs(g[first + k * stride]);
          EXPECT_NEAR(residual[first + k * stride] - residual[first], 0.0, 1e-5 * scale);
        }
      });
    }
  }
}

TEST(MixtureFit, EndsStationaryWithTheComponentsAtZeroPointingOut) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    // Half of the cells are forced to 0 here, so that maxima with components at zero come up as
    // well as interior ones.
    Counts c = random_counts(15, 6, 1 + seed % 2, 100 + seed, 0.5);
    for (bool full : {true, false}) {
      MixtureLikelihood model = model_of(c, full);
      if (!full) {
        // With full false, data are passed over when some haplotype occurs in a pool but in no
        // source sample; one such haplotype is enough. Haplotype 0 cannot be the cause, because
        // random_counts adds one to it in every source sample.
        bool explained = true;
        for (int h = 0; h < c.H; ++h) {
          int seen = 0, pooled = 0;
          for (int r = 0; r < c.R; ++r) seen += c.sources[h + r * c.H];
          for (int j = 0; j < c.M; ++j) pooled += c.pools[h + j * c.H];
          if (pooled > 0 && seen == 0) explained = false;
        }
        if (!explained) continue;
      }
      std::vector<double> w = brelmora::starting_point(model, nullptr);
      std::vector<char> held = model.held_by_model();
      // The fit moves w in place, so the checks below evaluate the model at the fitted point and
      // not at the start.
      FitOutcome outcome = brelmora::maximise_likelihood(model, w, held, FitSettings{1000, 1e-10});
      EXPECT_TRUE(outcome.converged) << "seed " << seed << " full " << full;
      EXPECT_LT(model.stationarity(w, held), 1e-10);
      EXPECT_DOUBLE_EQ(outcome.loglik, model.loglik(w));
      // No EM step improves on the fit.
      std::vector<double> next;
      // EM serves as a check that does not rely on the fit's own stopping rule: from a maximum,
      // its step can gain no more than rounding.
      model.em_step(w, held, next);
      EXPECT_LE(model.loglik(next), outcome.loglik + 1e-9 * std::fabs(outcome.loglik));
    }
  }
}

TEST(MixtureFit, StopsAtItsIterationLimitAndSaysSo) {
  Counts c = random_counts(15, 6, 1, 7, 0.4);
  MixtureLikelihood model = model_of(c, true);
  std::vector<double> w = brelmora::starting_point(model, nullptr);
  // One iteration does not bring these data to the tolerance of 1e-8, so the outcome has to report
  // the limit as its count and a stationarity still above the tolerance.
  FitOutcome outcome =
      brelmora::maximise_likelihood(model, w, model.held_by_model(), FitSettings{1, 1e-8});
  EXPECT_FALSE(outcome.converged);
  EXPECT_EQ(outcome.iterations, 1);
  EXPECT_GT(outcome.stationarity, 1e-8);
}

TEST(MixtureFit, ASearchOverStartsCutShortByItsLimitIsNotConverged) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Counts c = random_counts(12, 4, 1 + seed % 2, 300 + seed, 0.3);
    MixtureLikelihood model = model_of(c, true);
    std::vector<char> held = model.held_by_model();
    std::vector<double> w = brelmora::starting_point(model, nullptr);
    // The iterations this search reports become the limits of the next two. If it needed 40, a
    // limit of 40 must converge with a count of 40, and a limit of 39 must stop at 39 unconverged.
    FitOutcome whole = brelmora::maximise_from_starts(model, w, held, FitSettings{5000, 1e-10}, 5);
    ASSERT_TRUE(whole.converged) << "seed " << seed;
    // The limit it needed is enough; one less stops its last finalist, even
    // where the point kept already meets the tolerance.
    std::vector<double> at_limit = brelmora::starting_point(model, nullptr);
    FitOutcome enough = brelmora::maximise_from_starts(
        model, at_limit, held, FitSettings{whole.iterations, 1e-10}, 5);
    EXPECT_TRUE(enough.converged) << "seed " << seed;
    EXPECT_EQ(enough.iterations, whole.iterations);
    // A fresh starting point makes this run repeat the first one up to its limit; going on from a
    // fitted w would need a different number of iterations.
    std::vector<double> short_of = brelmora::starting_point(model, nullptr);
    FitOutcome cut = brelmora::maximise_from_starts(
        model, short_of, held, FitSettings{whole.iterations - 1, 1e-10}, 5);
    EXPECT_FALSE(cut.converged) << "seed " << seed << ", stationarity " << cut.stationarity;
    EXPECT_EQ(cut.iterations, whole.iterations - 1);
  }
}

TEST(MixtureProfile, EndsLieAtHalfTheCutoffBelowTheMaximum) {
  Counts c = random_counts(6, 3, 1, 21, 0.0);
  MixtureLikelihood model = model_of(c, true);
  std::vector<double> w = brelmora::starting_point(model, nullptr);
  std::vector<char> held = model.held_by_model();
  FitSettings settings{1000, 1e-10};
  FitOutcome best = brelmora::maximise_likelihood(model, w, held, settings);
  ASSERT_TRUE(best.converged);
  // The ends are where the profile log-likelihood has dropped by half of this, about 1.9207.
  const double cutoff = 3.841458820694124;
  for (int r = 0; r < 3; ++r) {
    brelmora::ProfileInterval interval =
        brelmora::profile_interval(model, w, best.loglik, 0, r, cutoff, settings);
    EXPECT_TRUE(interval.converged);
    EXPECT_LE(interval.lower, w[model.theta_index(0, r)]);
    EXPECT_GE(interval.upper, w[model.theta_index(0, r)]);
    for (double end : {interval.lower, interval.upper}) {
      // An end at 0 or 1 is the edge of the range, where the log-likelihood need not have dropped
      // by the full amount, so there is no equality to check.
      if (end <= 0 || end >= 1) continue;
      std::vector<double> at = w;
      std::vector<char> fixed = held;
      std::size_t i = model.theta_index(0, r);
      // The remainder must be read before at[i] is overwritten. The other shares are then scaled
      // to fill 1 - end: from (0.5, 0.3, 0.2) with end 0.6 for the first, the factor is 0.4 / 0.5
      // = 0.8, giving (0.6, 0.24, 0.16).
      double rest = 1.0 - at[i];
      for (int s = 0; s < 3; ++s)
        if (s != r) at[model.theta_index(0, s)] *= (1.0 - end) / rest;
      at[i] = end;
      // Holding the component makes the refit maximise over everything else, which is what defines
      // the profile at this end.
      fixed[i] = 1;
      FitOutcome profile = brelmora::maximise_likelihood(model, at, fixed, settings);
      EXPECT_NEAR(profile.loglik, best.loglik - cutoff / 2, 1e-5);
    }
  }
}

TEST(DenseLinear, SolvesAgainstKnownSolutions) {
  std::mt19937 gen(5);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int n : {1, 3, 12}) {
    std::vector<double> b(n * n), a(n * n, 0.0), x(n), rhs(n, 0.0);
    for (double &v : b) v = normal(gen);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // The product of b with its transpose is symmetric with no negative eigenvalue; the added
        // identity lifts them all to at least 1, so the Cholesky factor must exist.
        for (int k = 0; k < n; ++k) a[i * n + j] += b[i * n + k] * b[j * n + k];
        if (i == j) a[i * n + j] += 1.0;
      }
    for (double &v : x) v = normal(gen);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) rhs[i] += a[i * n + j] * x[j];
    // Factoring and solving work in place, so they are given copies.
    std::vector<double> factor = a, by_cholesky = rhs, by_lu = rhs;
    ASSERT_TRUE(brelmora::cholesky_factor(factor, n));
    brelmora::cholesky_solve(factor, n, by_cholesky.data(), 1);
    brelmora::LuFactor lu;
    ASSERT_TRUE(lu.factor(b, n) || n == 0);
    // This right-hand side is built from b after the factoring, so lu.factor must leave its input
    // as it was.
    std::vector<double> rhs_b(n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) rhs_b[i] += b[i * n + j] * x[j];
    lu.solve(rhs_b.data(), 1);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(by_cholesky[i], x[i], 1e-9);
      // The bound is looser than for Cholesky because b has no identity added and can be closer to
      // singular.
      EXPECT_NEAR(rhs_b[i], x[i], 1e-8);
    }
  }
  // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is 0.
  std::vector<double> singular = {1, 2, 2, 4};
  brelmora::LuFactor lu;
  EXPECT_FALSE(lu.factor(singular, 2));
  // This one is invertible but has eigenvalues 3 and -1; the second Cholesky pivot would be 1 - 2
  // * 2 = -3.
  std::vector<double> indefinite = {1, 2, 2, 1};
  EXPECT_FALSE(brelmora::cholesky_factor(indefinite, 2));
}

TEST(DenseLinear, InverseFromTheCholeskyFactorTimesTheMatrixIsTheIdentity) {
  std::mt19937 gen(6);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int n : {1, 2, 7, 30}) {
    std::vector<double> b(n * n), a(n * n, 0.0);
    for (double &v : b) v = normal(gen);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) a[i * n + j] += b[i * n + k] * b[j * n + k];
        // A smaller shift than in the test above still keeps every eigenvalue at or above 0.1.
        if (i == j) a[i * n + j] += 0.1;
      }
    std::vector<double> factor = a, inverse;
    ASSERT_TRUE(brelmora::cholesky_factor(factor, n));
    brelmora::cholesky_inverse(factor, n, inverse);
    // The inverse starts empty and is sized by the call, so its length is asserted before it is
    // indexed.
    ASSERT_EQ(inverse.size(), static_cast<std::size_t>(n * n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double product = 0.0;
        for (int k = 0; k < n; ++k) product += inverse[i * n + k] * a[k * n + j];
        EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-8) << "n " << n << " at " << i << ", " << j;
        // Symmetry is required exactly, to the last bit, although the product above is allowed
        // rounding.
        EXPECT_EQ(inverse[i * n + j], inverse[j * n + i]);
      }
  }
}

}  // namespace
