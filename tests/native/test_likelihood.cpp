// The likelihood's working functions, which take sizes by value and so are
// not reachable through .C: multilik against R's dmultinom, its diagnostic
// lines, and the unpacking of the parameter vector by trans_par.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "brelmora.h"
#include "embedded_r.h"

using brelmora_test::ConsoleCapture;
using brelmora_test::eval_r_number;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Frequencies lie between 0 and 1, so -7 cannot come from a correct unpacking, and an exact
// comparison tells untouched elements from written ones.
constexpr double kSentinel = -7.0;

// Formats as the diagnostic lines do, with six decimals, so that whole lines can be compared as
// text: 2 log 2 becomes 1.386294.
std::string f6(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", x);
  return buffer;
}

// Seventeen significant digits bring a double back exactly when R parses the text, so both sides
// compute from the same probabilities. An empty vector gives c().
std::string r_vector(const std::vector<double> &v) {
  std::string text = "c(";
  for (size_t i = 0; i < v.size(); ++i) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v[i]);
    text += (i ? "," : "") + std::string(buffer);
  }
  return text + ")";
}

}  // namespace

TEST(Multilik, WithConstantsEqualsMinusDmultinom) {
  std::mt19937 gen(3);
  std::gamma_distribution<double> gamma(1.0, 1.0);
  std::poisson_distribution<int> poisson(5.0);
  for (int trial = 0; trial < 10; ++trial) {
    int n = 1 + trial % 6;
    std::vector<double> prob(n);
    std::vector<int> count(n);
    double sum = 0.0;
    // The assignment inside the sum stores each raw draw as it is added; the next loop can then
    // divide by the finished total, which makes prob sum to 1.
    for (double &p : prob) sum += (p = gamma(gen));
    for (double &p : prob) p /= sum;
    std::vector<double> as_real;
    for (int &c : count) as_real.push_back(c = poisson(gen));
    double expected = eval_r_number("-dmultinom(" + r_vector(as_real) +
                                    ", prob = " + r_vector(prob) + ", log = TRUE)");
    // Any nonzero value of full adds the multinomial constants, so 2 and -1 have to give what 1
    // gives.
    for (int full : {1, 2, -1})
      EXPECT_NEAR(multilik(prob.data(), count.data(), n, full, 0), expected,
                  1e-10 * (1 + std::fabs(expected)));
    // With full 0 only the sum of -count log(prob) is left, with no log-gamma terms.
    double kernel = 0.0;
    for (int i = 0; i < n; ++i) kernel -= count[i] * std::log(prob[i]);
    EXPECT_NEAR(multilik(prob.data(), count.data(), n, 0, 0), kernel, 1e-12);
  }
}

TEST(Multilik, SmallCasesAndNonFiniteResults) {
  struct Case {
    std::vector<double> prob;
    std::vector<int> count;
    int full;
    double expected;
  };
  // For counts (1, 1) at one half each, the kernel is 2 log 2; the constants take off log(2!/(1!
  // 1!)) = log 2 and leave log 2. A zero probability, even -0.0, costs nothing when its count is
  // 0, but gives infinity when its count is positive. Probabilities are not rescaled, so a lone
  // 2.0 yields -log 2, and an empty vector yields 0.
  std::vector<Case> cases = {
      {{0.5, 0.5}, {1, 1}, 0, 2 * std::log(2.0)},
      {{0.5, 0.5}, {1, 1}, 1, std::log(2.0)},
      {{0.5, 0.0, 0.5}, {1, 0, 1}, 0, 2 * std::log(2.0)},
      {{-0.0, 1.0}, {0, 2}, 1, 0.0},
      {{0.5, 0.0}, {1, 3}, 0, HUGE_VAL},
      {{2.0}, {1}, 0, -std::log(2.0)},
      {{}, {}, 0, 0.0},
      {{}, {}, 1, 0.0},
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(multilik(c.prob.data(), c.count.data(),
                              static_cast<int>(c.prob.size()), c.full, 0),
                     c.expected);
  // A negative probability with a positive count gives NaN, and a NaN probability does so even
  // where its count is 0: the skipping of unused categories must not hide it.
  double neg[2] = {-0.5, 1.5};
  double nan_prob[2] = {kNaN, 1.0};
  int counts[2] = {1, 1};
  int zeros[2] = {0, 0};
  EXPECT_TRUE(std::isnan(multilik(neg, counts, 2, 0, 0)));
  EXPECT_TRUE(std::isnan(multilik(nan_prob, zeros, 2, 0, 0)));
  // A negative size counts as empty. The same neg gave NaN above, so a result of 0 shows that its
  // elements were not used.
  EXPECT_EQ(multilik(neg, counts, -3, 1, 0), 0.0);
}

TEST(Multilik, TotalsBeyondTheIntRangeStayExact) {
  // Two counts of 2e9 sum past INT_MAX. The result is a small difference of
  // log-gamma terms near 8e10, hence the absolute tolerance.
  double prob[2] = {0.5, 0.5};
  int count[2] = {2000000000, 2000000000};
  double expected = eval_r_number(
      "-dmultinom(c(2e9, 2e9), prob = c(0.5, 0.5), log = TRUE)");
  EXPECT_NEAR(multilik(prob, count, 2, 1, 0), expected, 1e-3);
}

// Each line holds the index, the running sum, the count and the log probability. Category 1 has no
// line because both its count and its probability are 0; category 2 has count 0 but probability
// 0.25, so it is printed and leaves the sum unchanged.
TEST(Multilik, DebugLinesSkipUnusedCategories) {
  double prob[4] = {0.5, 0.0, 0.25, 0.25};
  int count[4] = {2, 0, 0, 1};
  const double l2 = std::log(2.0), l4 = std::log(4.0);
  const std::string lines = "mlik: 0 " + f6(2 * l2) + " 2.000000 " + f6(-l2) + "\n" +
                            "mlik: 2 " + f6(2 * l2) + " 0.000000 " + f6(-l4) + "\n" +
                            "mlik: 3 " + f6(2 * l2 + l4) + " 1.000000 " + f6(-l4) + "\n";
  {
    // Each capture has a block of its own, so its text is compared with the output of a single
    // call.
    ConsoleCapture console;
    multilik(prob, count, 4, 0, 1);
    EXPECT_EQ(console.text(), lines + "full mlik: " + f6(2 * l2 + l4) + "\n");
  }
  {
    ConsoleCapture console;
    double value = multilik(prob, count, 4, 1, 1);
    // The counts 2 and 1 add log 2! and take off log 3!, so the value is 2.7726 + 0.6931 - 1.7918
    // = 1.6740, which is -log(3 * 0.25 * 0.25).
    double with_constants = 2 * l2 + l4 + std::log(2.0) - std::log(6.0);
    EXPECT_NEAR(value, with_constants, 1e-14);
    EXPECT_EQ(console.text(), lines + "full mlik: " + f6(with_constants) + "\n");
  }
  {
    ConsoleCapture console;
    multilik(prob, count, 0, 1, 1);
    EXPECT_EQ(console.text(), "full mlik: 0.000000\n");
  }
  // Only debug equal to 1 prints; 2 is as silent as 0.
  for (int debug : {0, 2}) {
    ConsoleCapture console;
    multilik(prob, count, 4, 1, debug);
    EXPECT_EQ(console.text(), "");
  }
}

// Rookery rows of stride 100 filled with a sentinel, so that untouched
// elements can be seen.
struct Unpacked {
  std::vector<double> pool = std::vector<double>(MAXHAP, kSentinel);
  std::vector<double> rows = std::vector<double>(MAXROOK * MAXHAP, kSentinel);
  double row(int r, int h) const { return rows[r * MAXHAP + h]; }
  // Exact comparison is right here, since the sentinel is stored and never computed with.
  bool untouched() const {
    for (double v : pool) if (v != kSentinel) return false;
    for (double v : rows) if (v != kSentinel) return false;
    return true;
  }
};

TEST(TransPar, LayoutsOfThePackedVector) {
  struct Case {
    std::vector<double> par;
    int contin, transf;
    std::vector<std::vector<double>> rows;
    std::vector<double> pool;
  };
  // With transf 1, par holds one contribution value and then one value per row, each a share of
  // what is left. In the second case the contributions are (0.25, 0.75), and the first pool
  // frequency is 0.25 * 0.5 + 0.75 * 1 = 0.875. Only contin 1 maps 0 to one half; 2 acts as 0.
  // With any other transf, contin has no effect and par lists both contributions and then full
  // rows: 0.3 * 0.1 + 0.7 * 0.6 = 0.45.
  std::vector<Case> cases = {
      {{0, 0, 0}, 1, 1, {{0.5, 0.5}, {0.5, 0.5}}, {0.5, 0.5}},
      {{0.25, 0.5, 1}, 0, 1, {{0.5, 0.5}, {1, 0}}, {0.875, 0.125}},
      {{0.25, 0.5, 1}, 2, 1, {{0.5, 0.5}, {1, 0}}, {0.875, 0.125}},
      {{0.3, 0.7, 0.1, 0.9, 0.6, 0.4}, 0, 0, {{0.1, 0.9}, {0.6, 0.4}}, {0.45, 0.55}},
      {{0.3, 0.7, 0.1, 0.9, 0.6, 0.4}, 1, 0, {{0.1, 0.9}, {0.6, 0.4}}, {0.45, 0.55}},
      {{0.3, 0.7, 0.1, 0.9, 0.6, 0.4}, 1, 2, {{0.1, 0.9}, {0.6, 0.4}}, {0.45, 0.55}},
      {{0.3, 0.7, 0.1, 0.9, 0.6, 0.4}, 1, -1, {{0.1, 0.9}, {0.6, 0.4}}, {0.45, 0.55}},
      // A very large coordinate takes nearly all of what is left.
      {{1e12, 0, 0}, 1, 1, {{0.5, 0.5}, {0.5, 0.5}}, {0.5, 0.5}},
  };
  for (const Case &c : cases) {
    Unpacked out;
    trans_par(out.pool.data(), out.rows.data(), c.par.data(), 2, 2, c.contin, c.transf);
    for (int r = 0; r < 2; ++r) {
      for (int h = 0; h < 2; ++h) EXPECT_NEAR(out.row(r, h), c.rows[r][h], 1e-12);
      // The elements just past H and past R must keep the sentinel, which catches a write with the
      // wrong stride or bound.
      EXPECT_EQ(out.row(r, 2), kSentinel);
    }
    EXPECT_EQ(out.row(2, 0), kSentinel);
    for (int h = 0; h < 2; ++h) EXPECT_NEAR(out.pool[h], c.pool[h], 1e-12);
    EXPECT_EQ(out.pool[2], kSentinel);
  }
}

TEST(TransPar, OneRookeryOrOneHaplotype) {
  // R = 1: no contribution value; the rookery block starts at par[0].
  double one_rookery[2] = {0.0, 0.0};
  Unpacked a;
  trans_par(a.pool.data(), a.rows.data(), one_rookery, 1, 3, 1, 1);
  // A coordinate of 0 takes half of what is left: 0.5 of 1, then 0.5 of 0.5, and the last
  // haplotype gets the remaining 0.25. With a single rookery the pool equals its row.
  std::vector<double> expected = {0.5, 0.25, 0.25};
  for (int h = 0; h < 3; ++h) {
    EXPECT_DOUBLE_EQ(a.row(0, h), expected[h]);
    EXPECT_DOUBLE_EQ(a.pool[h], expected[h]);
  }
  // H = 1: every row is (1) and par holds the R - 1 contribution values.
  double one_haplotype[2] = {0.3, 0.4};
  Unpacked b;
  trans_par(b.pool.data(), b.rows.data(), one_haplotype, 3, 1, 0, 1);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(b.row(r, 0), 1.0);
  // The contributions are 0.3, 0.7 * 0.4 = 0.28 and the remaining 0.42. Their sum may carry
  // rounding, whereas the rows are compared exactly.
  EXPECT_DOUBLE_EQ(b.pool[0], 1.0);
  EXPECT_EQ(b.pool[1], kSentinel);
}

TEST(TransPar, SizesWithoutRoomWriteNothing) {
  std::vector<double> par(MAXROOK * MAXHAP + 200, 0.1);
  struct Case {
    int R, H, transf;
  };
  // Sizes of 101 are the first past the limit, as 100 by 100 is unpacked in the InvTransPar test.
  // They must be refused before the first write, in both layouts.
  for (Case c : {Case{2, 0, 0}, Case{2, 0, 1}, Case{2, -1, 1}, Case{101, 2, 0},
                 Case{2, 101, 1}, Case{101, 101, 0}}) {
    Unpacked out;
    trans_par(out.pool.data(), out.rows.data(), par.data(), c.R, c.H, 1, c.transf);
    EXPECT_TRUE(out.untouched()) << "R " << c.R << " H " << c.H;
  }
  // No rookeries: no row, and every pool frequency is 0.
  for (int R : {0, -2}) {
    // The pool still gets its three elements, as sums over no rows, and the fourth stays
    // untouched.
    Unpacked out;
    trans_par(out.pool.data(), out.rows.data(), par.data(), R, 3, 1, 1);
    EXPECT_EQ(out.pool[0], 0.0);
    EXPECT_EQ(out.pool[2], 0.0);
    EXPECT_EQ(out.pool[3], kSentinel);
    EXPECT_EQ(out.row(0, 0), kSentinel);
  }
}

TEST(InvTransPar, MatchesTransParInTheTransformedLayout) {
  std::mt19937 gen(11);
  std::normal_distribution<double> normal(0.0, 1.5);
  for (int R : {1, 4, 100}) {
    for (int H : {1, 5, 100}) {
      // There are R - 1 contribution values and H - 1 values per row: 3 + 4 * 4 = 19 for R = 4 and
      // H = 5, and none at all for R = H = 1.
      std::vector<double> par((R - 1) + R * (H - 1));
      for (double &v : par) v = normal(gen);
      for (int contin : {0, 1}) {
        Unpacked a, b;
        trans_par(a.pool.data(), a.rows.data(), par.data(), R, H, contin, 1);
        invtrans_par(b.pool.data(), b.rows.data(), par.data(), R, H, contin);
        // Both outputs began as sentinels, so comparing whole vectors also checks that the two
        // functions write the same elements.
        EXPECT_EQ(a.pool, b.pool);
        EXPECT_EQ(a.rows, b.rows);
        // With contin 0 the normal draws are used as fractions although many fall outside 0 to 1,
        // so there only the agreement of the two functions is asked for.
        if (contin == 1) {
          double sum = 0.0;
          for (int h = 0; h < H; ++h) sum += a.pool[h];
          EXPECT_NEAR(sum, 1.0, 1e-12);
        }
      }
    }
  }
}

TEST(TransPar, PoolFrequenciesAreTheMixtureOfTheRows) {
  // Contributions (0.2, 0.8) as fractions: 0.2; rows from fractions.
  double par[1 + 2 * 2] = {0.2, 0.5, 0.5, 0.25, 0.0};
  Unpacked out;
  trans_par(out.pool.data(), out.rows.data(), par, 2, 3, 0, 1);
  // Row 0: (0.5, 0.25, 0.25); row 1: (0.25, 0, 0.75).
  EXPECT_DOUBLE_EQ(out.pool[0], 0.2 * 0.5 + 0.8 * 0.25);
  // Row 1 has nothing in this haplotype, so only row 0 contributes. The whole pool is (0.3, 0.05,
  // 0.65).
  EXPECT_DOUBLE_EQ(out.pool[1], 0.2 * 0.25);
  EXPECT_DOUBLE_EQ(out.pool[2], 0.2 * 0.25 + 0.8 * 0.75);
}
