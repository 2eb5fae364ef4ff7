// Deviates that R cannot call through .C: the single-precision forms and the
// in-place rescale of genmul, checked against R's own stream.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brelmora.h"
#include "embedded_r.h"
#include "rng_scope.h"

using brelmora_test::ConsoleCapture;
using brelmora_test::deparse_r;
using brelmora_test::eval_r;
using brelmora_test::eval_r_number;
using brelmora_test::run_in_r;

namespace {

// Deparsing turns the whole state vector into one string, so equal strings mean the same
// generator, position and state. The variable has to exist, so a seed must be set or a draw made
// first.
std::string seed_state() { return deparse_r(".Random.seed"); }

}  // namespace

TEST(Frdirich, MatchesRGammaDrawsRoundedToFloat) {
  std::array<float, 4> alpha = {0.5f, 1.0f, 2.5f, 7.0f};
  std::array<float, 4> out{};
  eval_r("set.seed(11)");
  frdirich(alpha.data(), 4, out.data());
  // Drawn before the reseeding below; it matches R's next uniform only if frdirich used up exactly
  // as much of the stream as rgamma did.
  double next = eval_r_number("runif(1)");
  // These shapes are exact in single precision, so both sides start from the same numbers and the
  // results can be compared for equality once R's double is rounded to float.
  eval_r("set.seed(11); g <- rgamma(4, c(0.5, 1, 2.5, 7)); p <- g / sum(g)");
  for (int i = 0; i < 4; ++i) {
    double expected = eval_r_number("p[" + std::to_string(i + 1) + "]");
    EXPECT_EQ(out[i], static_cast<float>(expected)) << "category " << i;
  }
  EXPECT_EQ(next, eval_r_number("runif(1)"));
}

TEST(Frdirich, FloorsTinyProportionsAtTheSinglePrecisionFloor) {
  // A gamma deviate of shape 0.001 is below 1e-30 with probability of about 0.93, so among 100
  // categories some are practically certain to reach the floor.
  std::vector<float> alpha(100, 1e-3f);
  std::vector<float> out(100, -1.0f);
  eval_r("set.seed(5)");
  frdirich(alpha.data(), 100, out.data());
  int floored = 0;
  for (float v : out) {
    EXPECT_GE(v, 1e-30f);
    if (v == 1e-30f) ++floored;
  }
  EXPECT_GT(floored, 0) << "shapes of 1e-3 should give proportions below the floor";
}

TEST(Frdirich, SingleCategoryIsExactlyOne) {
  float alpha = 2.0f;
  float out = 0.0f;
  frdirich(&alpha, 1, &out);
  EXPECT_EQ(out, 1.0f);
}

TEST(Frdirich, ErrorsLeaveOutputAndStreamUntouched) {
  struct Case {
    std::vector<float> alpha;
    std::string message;
  };
  std::vector<Case> cases = {
      {{1.0f, 2.0f, -0.5f, 3.0f}, "shape parameter <0: 2, -0.5"},
      {std::vector<float>(101, 1.0f),
       "ERROR: number of categories (101) > max (100) in rdirich"},
  };
  for (const Case &c : cases) {
    eval_r("set.seed(3)");
    std::string before = seed_state();
    // The value 42 cannot be a proportion, so a slot written before the error would be noticed.
    std::vector<float> out(c.alpha.size(), 42.0f);
    int ncat = static_cast<int>(c.alpha.size());
    // Raw pointers are captured by value so that the closure holds no vector when the R error
    // jumps out of it.
    const float *alpha = c.alpha.data();
    float *result = out.data();
    auto call = run_in_r([=] { frdirich(alpha, ncat, result); });
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.message, c.message);
    for (float v : out) EXPECT_EQ(v, 42.0f);
    EXPECT_EQ(seed_state(), before);
  }
}

TEST(Fgenmul, MatchesConditionalBinomialsAndKeepsFloatProbabilities) {
  std::array<float, 3> p = {0.25f, 0.5f, 0.25f};
  std::array<int, 3> counts{};
  eval_r("set.seed(21)");
  fgenmul(40, p.data(), 3, counts.data(), 1);
  // The second count is binomial on the 40 - a trials left, with probability 0.5 / (1 - 0.25). The
  // third takes what remains and needs no draw.
  eval_r("set.seed(21); a <- rbinom(1, 40, 0.25); b <- rbinom(1, 40 - a, 0.5 / 0.75)");
  EXPECT_EQ(counts[0], eval_r_number("a"));
  EXPECT_EQ(counts[1], eval_r_number("b"));
  EXPECT_EQ(counts[2], 40 - counts[0] - counts[1]);
  EXPECT_EQ(p[0], 0.25f);
  EXPECT_EQ(p[1], 0.5f);
  EXPECT_EQ(p[2], 0.25f);
}

TEST(Fgenmul, FloatSumAboveLimitIsRescaledInTheCopyOnly) {
  // 0.7f + 0.3f exceeds 0.99999999 by rounding; the copy is scaled, the
  // caller's floats are not.
  std::array<float, 3> p = {0.7f, 0.3f, 0.1f};
  std::array<int, 3> counts{};
  // The last probability must stay out of the checked sum: all three add up to about 1.1, while
  // the first two give about 1.
  auto call = run_in_r([&] { fgenmul(10, p.data(), 3, counts.data(), 1); });
  EXPECT_TRUE(call.ok) << call.message;
  EXPECT_EQ(p[0], 0.7f);
  EXPECT_EQ(p[1], 0.3f);
  EXPECT_EQ(counts[0] + counts[1] + counts[2], 10);
}

TEST(Genmul, RescaleModeCorrectsProbabilitiesInPlace) {
  // The first two sum to 1.0, just over the limit, so they are scaled by 0.99999999. Zero stays
  // zero, and the last entry keeps its 0.2.
  std::array<double, 3> p = {1.0, 0.0, 0.2};
  std::array<int, 3> counts{};
  ConsoleCapture console;
  genmul(1000, p.data(), 3, counts.data(), 1);
  EXPECT_EQ(console.text(), "");
  EXPECT_NEAR(p[0], 0.99999999, 1e-16);
  EXPECT_EQ(p[1], 0.0);
  EXPECT_EQ(p[2], 0.2);
  EXPECT_EQ(counts[0] + counts[1] + counts[2], 1000);
}

TEST(Genmul, RescaleModeBands) {
  struct Case {
    double first;
    bool accepted;
  };
  for (Case c : {Case{1.00005, true}, Case{0.99999999, true}, Case{1.0002, false}}) {
    // The third slot of q is 0.0, so c.first is the sum of the two leading probabilities: 1.00005
    // becomes 0.50005 + 0.5.
    std::array<double, 2> p = {c.first - 0.5, 0.5};
    std::array<double, 3> q = {p[0], p[1], 0.0};
    std::array<int, 3> counts = {-7, -7, -7};
    // Lives outside the closure, so its destructor still runs and ends the capture after a refused
    // call.
    ConsoleCapture console;
    auto call = run_in_r([&] { genmul(5, q.data(), 3, counts.data(), 1); });
    EXPECT_EQ(call.ok, c.accepted) << "sum " << c.first;
    EXPECT_EQ(console.text(), "");
    if (c.accepted) {
      EXPECT_LE(q[0] + q[1], 0.99999999 + 1e-15);
    } else {
      EXPECT_EQ(call.message, "sum of P(i)>1 [too big to round]");
      // The -7 set above survives, so the refusal comes before the first count is stored.
      EXPECT_EQ(counts[0], -7);
    }
  }
}

TEST(RngHold, GivesTheStreamAndFinalStateOfPerCallFetching) {
  std::array<float, 3> alpha = {1.0f, 2.0f, 3.0f};
  std::array<float, 3> p = {0.2f, 0.3f, 0.5f};
  auto run = [&](std::vector<float> &draws) {
    std::array<float, 3> out{};
    std::array<int, 3> counts{};
    for (int k = 0; k < 50; ++k) {
      frdirich(alpha.data(), 3, out.data());
      fgenmul(30, p.data(), 3, counts.data(), 1);
      // The counts go into the float vector without loss, as they are at most 30.
      draws.insert(draws.end(), out.begin(), out.end());
      draws.insert(draws.end(), counts.begin(), counts.end());
    }
  };
  std::vector<float> per_call, held;
  eval_r("set.seed(99)");
  run(per_call);
  std::string state_per_call = seed_state();
  eval_r("set.seed(99)");
  {
    // The inner block ends the hold before seed_state() reads .Random.seed, so the state compared
    // is the one left after release.
    brelmora::RngHold hold;
    run(held);
  }
  EXPECT_EQ(held, per_call);
  EXPECT_EQ(seed_state(), state_per_call);
}

TEST(RngHold, WithoutDrawsLeavesAMissingSeedMissing) {
  // The exists() guard keeps rm() from warning when no earlier test has left a seed.
  eval_r("if (exists('.Random.seed', envir = globalenv())) rm('.Random.seed', envir = globalenv())");
  {
    brelmora::RngHold hold;
  }
  // FALSE arrives as 0; a hold that wrote the state back without any draw would have created the
  // variable.
  EXPECT_EQ(eval_r_number("exists('.Random.seed', envir = globalenv())"), 0.0);
}
