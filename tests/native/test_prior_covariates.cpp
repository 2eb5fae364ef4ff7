// The covariate prior of the contributions: the log density its steps walk
// on against the density written out in R, the softmax at extreme linear
// predictors, and the reader's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <Rinternals.h>

#include "embedded_r.h"
#include "named_list.h"
#include "r_boundary.h"
#include "sampler/prior_covariates.h"

using brelmora_test::eval_r;
using brelmora_test::eval_r_number;

namespace {

// Two pools, three sources, two covariates: x[r, j, k] at r + 3 * (j + 2 * k).
brelmora::CovariatePrior two_pool_prior() {
  brelmora::CovariatePrior prior;
  prior.M = 2;
  prior.K = 2;
  prior.x = {0.5, -1.0, 0.2, 0.5, -1.0, 0.2,     // a source covariate, both pools
             1.0, 0.0, -2.0, -0.5, 1.5, 0.3};    // a pair covariate
  prior.shape = 2.5;
  prior.rate = 0.3;
  prior.sd = 1.5;
  return prior;
}

SEXP r_value(const std::string &name) {
  return Rf_findVar(Rf_install(name.c_str()), R_GlobalEnv);
}

}  // namespace

TEST(CovariateTarget, DifferencesMatchTheLogDensityWrittenOut) {
  const brelmora::CovariatePrior prior = two_pool_prior();
  const int R = 3;
  const double theta[2][3] = {{0.2, 0.5, 0.3}, {0.6, 0.1, 0.3}};
  std::vector<double> logs;
  for (auto &row : theta)
    for (int r = 0; r < R; ++r) logs.push_back(std::log(row[r]));
  std::vector<double> mu(R);
  const std::vector<double> beta1 = {0.3, -0.7}, beta2 = {-1.2, 0.4};
  const double c1 = 4.0, c2 = 11.0;
  const double ours =
      brelmora::covariate_log_target(prior, R, beta2, c2, logs, mu) -
      brelmora::covariate_log_target(prior, R, beta1, c1, logs, mu);
  // In (beta, log c): the Gamma density times c, the Normal densities of
  // beta, the Dirichlet densities of both pools given c mu_j.
  eval_r("theta <- rbind(c(0.2, 0.5, 0.3), c(0.6, 0.1, 0.3));"
         "x <- array(c(0.5, -1, 0.2, 0.5, -1, 0.2, 1, 0, -2, -0.5, 1.5, 0.3), c(3, 2, 2));"
         "ld <- function(beta, c) {"
         "  dens <- dgamma(c, 2.5, 0.3, log = TRUE) + log(c) + sum(dnorm(beta, 0, 1.5, log = TRUE));"
         "  for (j in 1:2) {"
         "    e <- x[, j, ] %*% beta; mu <- exp(e) / sum(exp(e)); a <- c * mu;"
         "    dens <- dens + lgamma(sum(a)) - sum(lgamma(a)) + sum((a - 1) * log(theta[j, ]))"
         "  }; dens }");
  const double theirs = eval_r_number("ld(c(-1.2, 0.4), 11) - ld(c(0.3, -0.7), 4)");
  EXPECT_NEAR(ours, theirs, 1e-10);
  // Outside the support: a concentration of 0 or above 1e100, and effects
  // that push a shape c mu_jr below 1e-300.
  EXPECT_EQ(brelmora::covariate_log_target(prior, R, beta1, 0.0, logs, mu), -HUGE_VAL);
  EXPECT_EQ(brelmora::covariate_log_target(prior, R, beta1, 2e100, logs, mu), -HUGE_VAL);
  EXPECT_EQ(brelmora::covariate_log_target(prior, R, {500.0, 0.0}, 1.0, logs, mu),
            -HUGE_VAL);
}

TEST(CovariateTarget, WithoutCovariatesEveryMeanIsOneOverR) {
  brelmora::CovariatePrior prior;
  prior.M = 3;
  prior.K = 0;
  std::vector<double> mu(4);
  for (int j = 0; j < 3; ++j) {
    brelmora::pool_mean(prior, 4, j, nullptr, mu.data());
    for (double m : mu) EXPECT_DOUBLE_EQ(m, 0.25);
  }
}

TEST(CovariateSoftmax, ExtremePredictorsGiveFiniteSharesThatSumToOne) {
  struct Case {
    std::vector<double> linear;
    std::vector<double> expected;
  };
  const double tiny = std::exp(-1.0) / (1 + std::exp(-1.0));
  const std::vector<Case> cases = {
      {{1000.0, 999.0}, {1 - tiny, tiny}},
      {{-1000.0, -999.0}, {tiny, 1 - tiny}},
      {{800.0, 800.0, 800.0, 800.0}, {0.25, 0.25, 0.25, 0.25}},
      {{710.0, 0.0}, {1.0, std::exp(-710.0)}},
      {{-745.0, 745.0, 0.0}, {0.0, 1.0, 0.0}},
  };
  for (const Case &c : cases) {
    const int R = static_cast<int>(c.linear.size());
    std::vector<double> mu(R);
    brelmora::softmax_shares(c.linear.data(), R, mu.data());
    double sum = 0.0;
    for (int r = 0; r < R; ++r) {
      EXPECT_TRUE(std::isfinite(mu[r])) << c.linear[0];
      EXPECT_NEAR(mu[r], c.expected[r], 1e-15) << c.linear[0] << " entry " << r;
      sum += mu[r];
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

TEST(CovariateReader, ReadsTheArrayAndRefusesWhatItCannotRun) {
  const std::string good =
      "list(kind = 'covariates', x = as.double(1:12), names = c('size', 'distance'),"
      " shape = 2, rate = 0.1, sd = 1)";
  eval_r("prior <- " + good);
  const brelmora::NamedList list(r_value("prior"), "contrib_prior", "contrib_prior");
  const brelmora::CovariatePrior prior = brelmora::read_covariate_prior(list, 3, 2);
  EXPECT_EQ(prior.K, 2);
  EXPECT_EQ(prior.M, 2);
  ASSERT_EQ(prior.x.size(), 12u);
  EXPECT_EQ(prior.x[11], 12.0);
  const std::vector<std::string> bad = {
      "within(" + good + ", x <- 1:12)",               // not doubles
      "within(" + good + ", x <- as.double(1:11))",    // not R x M x K
      "within(" + good + ", x[3] <- NA)",              // not finite
      "within(" + good + ", x[3] <- Inf)",
      "within(" + good + ", names <- 1:2)",            // names not strings
      "within(" + good + ", names <- 'size')",         // K does not fit x
      "within(" + good + ", shape <- 0)",
      "within(" + good + ", rate <- -1)",
      "within(" + good + ", sd <- Inf)",
      "within(" + good + ", sd <- c(1, 2))",
      "within(" + good + ", sd <- NULL)",              // missing
      "within(" + good + ", { shape <- 1e-300; rate <- 1 })",  // start below the support
      "within(" + good + ", { shape <- 1e300; rate <- 1e-10 })",  // above it
  };
  for (const std::string &code : bad) {
    eval_r("prior <- " + code);
    const brelmora::NamedList refused(r_value("prior"), "contrib_prior", "contrib_prior");
    try {
      brelmora::read_covariate_prior(refused, 3, 2);
      ADD_FAILURE() << "no error for " << code;
    } catch (const brelmora::RError &e) {
      EXPECT_EQ(e.argument(), "contrib_prior") << code;
    }
  }
}
