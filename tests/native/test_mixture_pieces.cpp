// Pieces of the sampler of several pools: its Dirichlet and multinomial
// draws against the one-pool sampler's, the log-scale draw of tiny shapes,
// and the log density of the hierarchical prior's steps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "deviates/dirichlet.h"
#include "deviates/log_gamma.h"
#include "deviates/multinomial.h"
#include "embedded_r.h"
#include "r_boundary.h"
#include "rng_scope.h"
#include "sampler/prior_hierarchical.h"

using brelmora_test::deparse_r;
using brelmora_test::eval_r;
using brelmora_test::eval_r_number;

namespace {

std::string seed_state() { return deparse_r(".Random.seed"); }

}  // namespace

TEST(MixtureDirichlet, DrawsTheOnePoolSamplersNumbersFromWidenedFloats) {
  const std::vector<std::vector<float>> shape_sets = {
      {0.5f, 1.0f, 2.5f, 7.0f}, {1e-3f, 1e-3f, 3.0f}, {0.0f, 2.0f}, {4.0f}};
  for (const auto &shapes : shape_sets) {
    const int n = static_cast<int>(shapes.size());
    std::vector<float> expected(n), actual(n);
    std::vector<double> widened(shapes.begin(), shapes.end()), scratch(n);
    eval_r("set.seed(31)");
    brelmora::draw_dirichlet(shapes.data(), n, expected.data());
    std::string after_expected = seed_state();
    eval_r("set.seed(31)");
    brelmora::draw_dirichlet_shares(widened.data(), n, actual.data(), scratch.data());
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(seed_state(), after_expected);
  }
}

TEST(MixtureDirichlet, ShapesWhoseGammaDrawsUnderflowGiveACornerAndNoNaN) {
  // Every gamma draw of shape 1e-8 underflows to 0 in double precision.
  std::vector<double> shapes = {1e-8, 1e-8, 1e-8, 0.0};
  std::vector<float> out(4);
  std::vector<double> scratch(4);
  std::vector<int> corners(4, 0);
  eval_r("set.seed(2)");
  for (int k = 0; k < 300; ++k) {
    brelmora::draw_dirichlet_shares(shapes.data(), 4, out.data(), scratch.data());
    int largest = 0;
    for (int i = 0; i < 4; ++i) {
      ASSERT_FALSE(std::isnan(out[i]));
      EXPECT_GE(out[i], 1e-30f);
      if (out[i] > out[largest]) largest = i;
    }
    EXPECT_FLOAT_EQ(out[largest], 1.0f);
    ++corners[largest];
  }
  // A shape of 0 never wins; the three equal shapes share the corners.
  EXPECT_EQ(corners[3], 0);
  for (int i = 0; i < 3; ++i) EXPECT_GT(corners[i], 60) << "corner " << i;
}

TEST(LogDirichlet, LogsHaveTheDirichletsMomentsForTinyShapes) {
  // E log theta_i = digamma(a_i) - digamma(A) and Var log theta_i =
  // trigamma(a_i) - trigamma(A), A the sum of the shapes. The shape 1e-3
  // puts most draws of its proportion far below any float.
  const std::vector<double> shapes = {1e-3, 0.4, 3.0};
  const int draws = 20000;
  std::vector<double> logs(3), sums(3, 0.0);
  eval_r("set.seed(41)");
  for (int k = 0; k < draws; ++k) {
    brelmora::draw_log_dirichlet(shapes.data(), 3, logs.data());
    double total = 0.0;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(std::isfinite(logs[i]) && logs[i] <= 0.0);
      total += std::exp(logs[i]);
      sums[i] += logs[i];
    }
    ASSERT_NEAR(total, 1.0, 1e-12);
  }
  for (int i = 0; i < 3; ++i) {
    const std::string a = std::to_string(shapes[i]);
    const double mean = eval_r_number("digamma(" + a + ") - digamma(3.401)");
    const double sd = std::sqrt(eval_r_number("trigamma(" + a + ") - trigamma(3.401)"));
    EXPECT_NEAR(sums[i] / draws, mean, 4 * sd / std::sqrt(draws)) << "shape " << a;
  }
  // Shapes near the smallest the hierarchical prior allows stay finite.
  const std::vector<double> smallest = {1e-300, 1e-300, 2.0};
  brelmora::draw_log_dirichlet(smallest.data(), 3, logs.data());
  for (double v : logs) EXPECT_TRUE(std::isfinite(v) && v <= 0.0);
  std::vector<float> shares(3);
  brelmora::shares_from_logs(logs.data(), 3, shares.data());
  for (float v : shares) EXPECT_GE(v, 1e-30f);
}

TEST(MixtureAssignment, DrawsTheRescaledMultinomialsNumbers) {
  const std::vector<std::vector<float>> rows = {
      {0.2f, 0.3f, 0.5f}, {0.0f, 1.0f, 0.0f}, {0.6f, 0.40004f, 0.0f},
      {0.1f, 0.1f, 0.1f, 0.7f}, {1.0f, 0.0f}};
  for (const auto &p : rows) {
    const int n = static_cast<int>(p.size());
    ASSERT_TRUE(brelmora::accepted_by_rescaled_draw(p.data(), n));
    std::vector<int> expected(n), actual(n);
    std::vector<double> scratch(n);
    eval_r("set.seed(8)");
    brelmora::draw_multinomial(37, p.data(), n, expected.data(), 1);
    std::string after_expected = seed_state();
    eval_r("set.seed(8)");
    brelmora::draw_assignment(37, p.data(), n, actual.data(), scratch.data());
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(seed_state(), after_expected);
  }
}

TEST(MixtureAssignment, AcceptsWhatTheRescaledMultinomialAccepts) {
  struct Case {
    std::vector<float> p;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {{0.5f, 0.5f}, true},          {{1.0f, 0.0f, 0.0f}, true},
      {{0.6f, 0.4001f, 0.0f}, false}, {{1.0000001f, 0.0f}, false},
      {{-0.0001f, 1.0f}, false},     {{0.5f, NAN}, true},
      {{0.3f, 0.3f, 2.0f}, true}};
  for (const auto &c : cases) {
    const int n = static_cast<int>(c.p.size());
    EXPECT_EQ(brelmora::accepted_by_rescaled_draw(c.p.data(), n), c.accepted);
    std::vector<int> counts(n);
    bool threw = false;
    try {
      brelmora::draw_multinomial(5, c.p.data(), n, counts.data(), 1);
    } catch (const brelmora::RError &) {
      threw = true;
    }
    EXPECT_EQ(!threw, c.accepted);
  }
  // NaN passes the rescaled draw's checks and gives a negative count; it is
  // not accepted.
  const float nan_first[] = {NAN, 0.5f};
  EXPECT_FALSE(brelmora::accepted_by_rescaled_draw(nan_first, 2));
}

TEST(HyperTarget, DifferencesMatchTheLogDensityWrittenOut) {
  const brelmora::HierarchicalPrior prior{2.5, 0.3};
  const int M = 2;
  const double theta[2][3] = {{0.2, 0.5, 0.3}, {0.6, 0.1, 0.3}};
  std::vector<double> sums(3, 0.0);
  for (auto &row : theta)
    for (int r = 0; r < 3; ++r) sums[r] += std::log(row[r]);
  const std::vector<double> mu1 = {0.3, 0.3, 0.4}, mu2 = {0.5, 0.2, 0.3};
  const double c1 = 4.0, c2 = 11.0;
  double ours = brelmora::hyper_log_target(prior, M, mu2, c2, sums) -
                brelmora::hyper_log_target(prior, M, mu1, c1, sums);
  // The log density in (log c, log-ratios of mu): Gamma density times c,
  // the Dirichlet densities of both pools, the Jacobian prod(mu).
  eval_r("theta <- rbind(c(0.2, 0.5, 0.3), c(0.6, 0.1, 0.3));"
         "ld <- function(mu, c) dgamma(c, 2.5, 0.3, log = TRUE) + log(c) + sum(log(mu)) +"
         "  sum(apply(theta, 1, function(t) lgamma(c) - sum(lgamma(c * mu)) + sum((c * mu - 1) * log(t))))");
  double theirs = eval_r_number("ld(c(0.5, 0.2, 0.3), 11) - ld(c(0.3, 0.3, 0.4), 4)");
  EXPECT_NEAR(ours, theirs, 1e-10);
  // Outside the support: shapes below 1e-300, a concentration of 0.
  EXPECT_EQ(brelmora::hyper_log_target(prior, M, {1e-302, 0.5, 0.5 - 1e-302}, 1.0, sums), -HUGE_VAL);
  EXPECT_EQ(brelmora::hyper_log_target(prior, M, mu1, 0.0, sums), -HUGE_VAL);
}

TEST(MixtureAssignment, TrialByTrialDrawsFollowTheWeights) {
  const std::vector<double> weights = {0.0, 2.0, 6.0, 0.0, 2.0};
  std::vector<int> counts(5), totals(5, 0);
  std::vector<double> cumulative(5);
  eval_r("set.seed(12)");
  const int draws = 4000, trials = 5;
  for (int k = 0; k < draws; ++k) {
    brelmora::draw_by_trials(trials, weights.data(), 5, counts.data(), cumulative.data());
    int sum = 0;
    for (int i = 0; i < 5; ++i) {
      sum += counts[i];
      totals[i] += counts[i];
    }
    ASSERT_EQ(sum, trials);
  }
  EXPECT_EQ(totals[0], 0);
  EXPECT_EQ(totals[3], 0);
  const double n = static_cast<double>(draws) * trials;
  for (int i : {1, 2, 4}) {
    const double p = weights[i] / 10.0;
    EXPECT_NEAR(totals[i] / n, p, 4 * std::sqrt(p * (1 - p) / n)) << "category " << i;
  }
  // One category takes everything; no trials draw nothing.
  const double one[] = {0.0, 3.0};
  brelmora::draw_by_trials(7, one, 2, counts.data(), cumulative.data());
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 7);
  std::string before = seed_state();
  brelmora::draw_by_trials(0, weights.data(), 5, counts.data(), cumulative.data());
  EXPECT_EQ(seed_state(), before);
}
