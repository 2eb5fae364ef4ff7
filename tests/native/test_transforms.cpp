// The transforms that R cannot call through .C (p_to_q and q_to_p take their
// sizes by value), the edges of the pointer entries, and dcmat's diagnostic
// lines on the standard error stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "brelmora.h"
#include "test_files.h"

namespace {

constexpr double kBig = 1.633123935319537e16;  // coordinate of the fraction 1
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// What fn writes to the standard error stream, read back from a temporary
// file put in the place of file descriptor 2.
std::string capture_stderr(const std::function<void()> &fn) {
  brelmora_test::StderrCapture capture;
  fn();
  return capture.text();
}

std::vector<double> random_proportions(std::mt19937 &gen, int n) {
  std::gamma_distribution<double> gamma(0.8, 1.0);
  std::vector<double> p(n);
  double sum = 0.0;
  for (double &v : p) sum += (v = gamma(gen));
  for (double &v : p) v /= sum;
  return p;
}

}  // namespace

TEST(PToQ, ExactValuesAndEnds) {
  struct Case {
    std::vector<double> in, out;
  };
  std::vector<Case> cases = {
      // Fractions 0.2, 0.375, 0.2, 1: tan(-0.3 pi) and tan(-pi / 8).
      {{0.2, 0.3, 0.1, 0.4},
       {-std::sqrt(1 + 2 / std::sqrt(5.0)), 1 - std::sqrt(2.0),
        -std::sqrt(1 + 2 / std::sqrt(5.0)), kBig}},
      // A zero remainder gives the fraction 0.
      {{0.5, 0.5, 0.0}, {0.0, kBig, -kBig}},
      // A zero proportion gives a finite coordinate, not minus infinity.
      {{0.0, 1.0}, {-kBig, kBig}},
      // Clamping: above the remainder is 1, negative is 0.
      {{0.5, 0.9, -0.2}, {0.0, kBig, 0.0}},
      {{0.5, -0.1, 0.6}, {0.0, -kBig, kBig}},
      {{1.0}, {kBig}},
      {{0.5}, {0.0}},
      {{1.7}, {kBig}},
      {{-0.2}, {-kBig}},
  };
  for (Case &c : cases) {
    p_to_q(c.in.data(), static_cast<int>(c.in.size()));
    for (size_t i = 0; i < c.in.size(); ++i)
      EXPECT_NEAR(c.in[i], c.out[i], 1e-14 * (1 + std::fabs(c.out[i])))
          << "slot " << i;
  }
}

TEST(PToQ, NaNSpreadsToLaterSlotsOnly) {
  std::vector<double> v = {0.2, kNaN, 0.3, 0.5};
  p_to_q(v.data(), 4);
  EXPECT_NEAR(v[0], -std::sqrt(1 + 2 / std::sqrt(5.0)), 1e-14);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(std::isnan(v[i])) << "slot " << i;
  // A NaN where the remainder is exactly zero still gives the fraction 0.
  std::vector<double> w = {1.0, kNaN, 0.5};
  p_to_q(w.data(), 3);
  EXPECT_EQ(w[0], kBig);
  EXPECT_EQ(w[1], -kBig);
  EXPECT_TRUE(std::isnan(w[2]));
}

TEST(PToQ, NonPositiveSizeLeavesTheVectorAlone) {
  for (int n : {0, -1, -100}) {
    std::vector<double> v = {0.3, 0.7};
    p_to_q(v.data(), n);
    EXPECT_EQ(v, (std::vector<double>{0.3, 0.7}));
  }
}

TEST(QToP, ExactValuesAndIgnoredLastSlot) {
  struct Case {
    std::vector<double> in;
    int contin;
    std::vector<double> out;
  };
  std::vector<Case> cases = {
      {{-std::sqrt(1 + 2 / std::sqrt(5.0)), 1 - std::sqrt(2.0),
        -std::sqrt(1 + 2 / std::sqrt(5.0)), 12345.0},
       1, {0.2, 0.3, 0.1, 0.4}},
      {{0.5, 0.5, kNaN}, 0, {0.5, 0.25, 0.25}},
      {{0.5, 0.5, kNaN}, 2, {0.5, 0.25, 0.25}},
      {{0.5, 0.5, kNaN}, -1, {0.5, 0.25, 0.25}},
      {{1.5, 3.0}, 0, {1.5, -0.5}},
      {{kInf, 0.0}, 1, {1.0, 0.0}},
      {{-kInf, 0.0}, 1, {0.0, 1.0}},
      {{kBig, -kBig, 0.0}, 1, {1.0, 0.0, 0.0}},
      {{-kBig, 0.0}, 1, {0.0, 1.0}},
      {{kNaN}, 1, {1.0}},
      {{-3.0}, 0, {1.0}},
  };
  for (Case &c : cases) {
    std::vector<double> by_pointer = c.in;
    int n = static_cast<int>(c.in.size());
    q_to_p(c.in.data(), n, c.contin);
    q_to_p2(by_pointer.data(), &n, &c.contin);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(c.in[i], c.out[i], 1e-12) << "slot " << i << " contin " << c.contin;
      EXPECT_EQ(by_pointer[i], c.in[i]) << "slot " << i;
    }
  }
}

TEST(QToP, NonPositiveSizeLeavesTheVectorAlone) {
  for (int n : {0, -2}) {
    double v[2] = {0.25, 0.75};
    q_to_p(v + 1, n, 1);
    q_to_p2(v + 1, &n, &n);
    EXPECT_EQ(v[0], 0.25);
    EXPECT_EQ(v[1], 0.75);
  }
}

TEST(Transforms, InvertEachOtherOverRandomVectors) {
  std::mt19937 gen(42);
  std::normal_distribution<double> normal(0.0, 2.0);
  for (int n : {2, 3, 7, 50, 100, 101, 250, 10001, 10002, 20000}) {
    std::vector<double> p = random_proportions(gen, n);
    std::vector<double> v = p;
    p_to_q(v.data(), n);
    q_to_p(v.data(), n, 1);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(v[i], p[i], 1e-12) << n << " " << i;
    // Coordinates far down a long stick act on remainders too small to
    // carry them back exactly, so this direction is checked on short ones.
    if (n > 250) continue;
    std::vector<double> q(n);
    for (double &x : q) x = normal(gen);
    v = q;
    q_to_p(v.data(), n, 1);
    p_to_q(v.data(), n);
    for (int i = 0; i < n - 1; ++i)
      ASSERT_NEAR(v[i], q[i], 1e-8 * (1 + std::fabs(q[i]))) << n << " " << i;
  }
}

TEST(Rem, RemaindersAndEdges) {
  std::vector<double> v = {0.2, 0.3, 0.1, 99.0};
  int n = 4;
  rem(v.data(), &n);
  EXPECT_NEAR(v[0], 1.0, 0.0);
  EXPECT_NEAR(v[1], 0.8, 1e-15);
  EXPECT_NEAR(v[2], 0.5, 1e-15);
  EXPECT_NEAR(v[3], 0.4, 1e-15);
  for (int bad : {0, -4}) {
    std::vector<double> w = {0.2, 0.8};
    rem(w.data(), &bad);
    EXPECT_EQ(w, (std::vector<double>{0.2, 0.8}));
  }
}

TEST(Dcmat, DebugPrintsTheWorkMatrixAndTheLowerRows) {
  struct Case {
    std::vector<double> x;
    std::string text;
  };
  std::vector<Case> cases = {
      {{0.5, 0.25},
       "1.000 0.750 \n1.000 0.500 \n"
       "0.000 0.000 \n-0.250 0.000 \n"},
      {{0.2, 0.5, 0.4},
       "1.000 0.500 0.300 \n1.000 0.800 0.480 \n1.000 0.800 0.400 \n"
       "0.000 0.000 0.000 \n-0.500 0.000 0.000 \n-0.200 -0.320 0.000 \n"},
      {{0.7}, "1.000 \n0.000 \n"},
  };
  for (const Case &c : cases) {
    int n = static_cast<int>(c.x.size());
    int debug = 1;
    std::vector<double> D((n + 1) * n, 0.0);
    std::string text = capture_stderr([&] { dcmat(c.x.data(), D.data(), &n, &debug); });
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(D[0], 1.0);
    EXPECT_EQ(D[n], -(D[0] + (n > 1 ? D[1] : 0.0) + (n > 2 ? D[2] : 0.0)));
  }
}

TEST(Dcmat, PrintsNothingUnlessDebugIsOneOrForEmptyInput) {
  struct Case {
    int n;
    int debug;
  };
  for (Case c : {Case{2, 0}, Case{2, 2}, Case{2, -1}, Case{0, 1}, Case{-3, 1}}) {
    std::vector<double> x = {0.5, 0.25};
    std::vector<double> D(6, 7.0);
    std::string text = capture_stderr([&] { dcmat(x.data(), D.data(), &c.n, &c.debug); });
    EXPECT_EQ(text, "") << "n " << c.n << " debug " << c.debug;
    if (c.n <= 0) {
      EXPECT_EQ(D, std::vector<double>(6, 7.0));
    }
  }
}

TEST(Dcmat, SizesBeyondOneHundredFitTheirStorage) {
  // The D vector has exactly (n + 1) * n elements, so the sanitizer build
  // sees any write beyond it.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> unif(0.05, 0.95);
  for (int n : {100, 101, 257}) {
    std::vector<double> x(n);
    for (double &v : x) v = unif(gen);
    std::vector<double> D(static_cast<size_t>(n + 1) * n, 0.0);
    int debug = 0;
    dcmat(x.data(), D.data(), &n, &debug);
    double remainder = 1.0;
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int i = 0; i <= n; ++i) sum += D[i + j * (n + 1)];
      ASSERT_NEAR(sum, 0.0, 1e-12) << "column " << j;
      // The diagonal holds the remainder before each proportion.
      ASSERT_NEAR(D[j + j * (n + 1)], remainder, 1e-12) << "column " << j;
      remainder *= 1 - x[j];
    }
  }
}
