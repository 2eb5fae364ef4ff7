// Random calls of the entries that R's .C reaches, each vector a heap block
// of exactly the length the caller must provide for the sizes passed. R
// pads the vectors it hands to .C, so a read just past the end goes
// unnoticed there; here the sanitizer build or memcheck sees it. Every call
// must return or raise an R error.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brelmora.h"
#include "embedded_r.h"
#include "test_files.h"

using brelmora_test::ConsoleCapture;
using brelmora_test::run_in_r;
using brelmora_test::TempDir;

namespace {

constexpr int kCallsPerEntry = 300;

// An array of exactly n elements; new[] of 0 still gives a block whose
// every byte is out of bounds.
template <class T>
std::unique_ptr<T[]> exact(std::size_t n) {
  return std::unique_ptr<T[]>(new T[n]());
}

class Values {
 public:
  explicit Values(unsigned seed) : engine_(seed) {}

  bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(engine_) < p; }
  int below(int n) { return std::uniform_int_distribution<>(0, n - 1)(engine_); }
  template <class T, std::size_t N>
  T pick(const T (&choices)[N]) { return choices[below(static_cast<int>(N))]; }

  // A size for vectors that must stay allocatable: small, at the limits
  // of 100, or one that asks for no elements at all.
  int size(int most) {
    const int edges[] = {INT_MIN, -1, 0, 1, 2, 99, 100, 101};
    int n = chance(0.4) ? pick(edges) : below(most) + 1;
    return n > most ? most : n;
  }

  double real() {
    const double specials[] = {std::nan(""), INFINITY, -INFINITY, 0.0, -1.0, 1.0,
                               0.5, 1e308, -1e308, 4.9e-324, 1e-310, 1e16, 2147483648.0};
    if (chance(0.3)) return pick(specials);
    return std::uniform_real_distribution<>(0, 1)(engine_);
  }
  int count() {
    const int specials[] = {INT_MIN, INT_MAX, -1, 0, 1000000};
    if (chance(0.05)) return pick(specials);
    return below(10);
  }
  int flag() {
    const int flags[] = {0, 1, 0, 1, -1, 2, INT_MIN};
    return pick(flags);
  }
  void fill_real(double *v, std::size_t n) { for (std::size_t i = 0; i < n; ++i) v[i] = real(); }
  void fill_proportions(double *v, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += v[i] = std::exponential_distribution<>(1)(engine_);
    for (std::size_t i = 0; i < n; ++i) v[i] /= sum;
  }
  void fill_counts(int *v, std::size_t n) { for (std::size_t i = 0; i < n; ++i) v[i] = count(); }

 private:
  std::mt19937 engine_;
};

std::size_t elements(long long n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Tallies how the calls ended, so that a generator that never reaches one
// of the outcomes shows up.
struct Outcomes {
  int returned = 0;
  int refused = 0;
  template <class Call>
  void run(Call &&call) {
    ConsoleCapture quiet;
    auto result = run_in_r([&] { call(); });
    if (result.ok) {
      ++returned;
    } else {
      ++refused;
      EXPECT_FALSE(result.message.empty());
    }
  }
  void expect_both() const {
    EXPECT_GT(returned, 0);
    EXPECT_GT(refused, 0);
  }
};

TEST(EntryBounds, Rdirichwrap) {
  Values v(1);
  Outcomes outcomes;
  for (int i = 0; i < kCallsPerEntry; ++i) {
    int ncat = v.size(120);
    auto alpha = exact<double>(elements(ncat));
    auto out = exact<double>(elements(ncat));
    v.fill_real(alpha.get(), elements(ncat));
    outcomes.run([&] { rdirichwrap(alpha.get(), &ncat, out.get()); });
  }
  outcomes.expect_both();
}

TEST(EntryBounds, Rmnom) {
  Values v(2);
  Outcomes outcomes;
  for (int i = 0; i < kCallsPerEntry; ++i) {
    int ncat = v.size(150);
    int n = v.count();
    auto p = exact<double>(elements(ncat));
    auto counts = exact<int>(elements(ncat));
    if (v.chance(0.6))
      v.fill_proportions(p.get(), elements(ncat));
    else
      v.fill_real(p.get(), elements(ncat));
    outcomes.run([&] { rmnom(&n, p.get(), &ncat, counts.get()); });
  }
  outcomes.expect_both();
}

TEST(EntryBounds, Transforms) {
  Values v(3);
  for (int i = 0; i < kCallsPerEntry; ++i) {
    int n = v.size(150);
    int contin = v.flag();
    int debug = 0;
    auto a = exact<double>(elements(n));
    auto b = exact<double>(elements(n));
    auto x = exact<double>(elements(n));
    auto D = exact<double>(elements(n) * (elements(n) + 1));
    v.fill_real(a.get(), elements(n));
    v.fill_proportions(b.get(), elements(n));
    v.fill_real(x.get(), elements(n));
    // No size or value makes these refuse: each must return.
    auto expect_returns = [](const brelmora_test::RCall &result) {
      EXPECT_TRUE(result.ok) << result.message;
    };
    expect_returns(run_in_r([&] { q_to_p2(a.get(), &n, &contin); }));
    expect_returns(run_in_r([&] { p_to_q2(a.get(), &n); }));
    expect_returns(run_in_r([&] { rem(b.get(), &n); }));
    expect_returns(run_in_r([&] { dcmat(x.get(), D.get(), &n, &debug); }));
  }
}

// The likelihood entries read par, the pool counts and the rookery counts
// by R and H; sizes outside 1 to 100 are refused before anything is read,
// so those calls get vectors sized for what remains plausible.
TEST(EntryBounds, Likelihood) {
  Values v(4);
  Outcomes packed_outcomes, plain_outcomes;
  for (int i = 0; i < kCallsPerEntry; ++i) {
    int R = v.size(12), H = v.size(12);
    if (v.chance(0.05)) R = v.pick({INT_MAX, 1000});
    if (v.chance(0.05)) H = v.pick({INT_MAX, 101});
    int nR = R > 100 ? 100 : R, nH = H > 100 ? 100 : H;
    int contin = v.flag(), transf = v.flag(), full = v.flag(), poolonly = v.flag();
    int debug = 0;
    std::size_t plain_length = elements(nR) + elements(nR) * elements(nH);
    std::size_t packed_length = elements(nR - 1LL) + elements(nR) * elements(nH - 1LL);
    auto par = exact<double>(transf == 1 ? packed_length : plain_length);
    auto plain = exact<double>(plain_length);
    auto pool = exact<int>(elements(nH));
    auto rook = exact<int>(elements(nR) * elements(nH));
    v.fill_real(par.get(), transf == 1 ? packed_length : plain_length);
    v.fill_proportions(plain.get(), plain_length);
    v.fill_counts(pool.get(), elements(nH));
    v.fill_counts(rook.get(), elements(nR) * elements(nH));
    double lik = 0.0;
    packed_outcomes.run([&] {
      loglik2wrap(&lik, par.get(), &R, &H, pool.get(), rook.get(), nullptr, &contin,
                  &transf, &full, &poolonly, &debug);
    });
    plain_outcomes.run([&] {
      loglik3wrap(&lik, plain.get(), &R, &H, pool.get(), rook.get(), nullptr, &debug);
    });
  }
  packed_outcomes.expect_both();
  plain_outcomes.expect_both();
}

TEST(EntryBounds, Gibbswrap) {
  Values v(5);
  TempDir dir;
  Outcomes outcomes;
  for (int i = 0; i < kCallsPerEntry; ++i) {
    int H = v.size(8), R = v.size(6);
    if (v.chance(0.05)) H = v.pick({101, INT_MAX});
    if (v.chance(0.05)) R = v.pick({101, INT_MAX});
    // Beyond 100 the sampler refuses before it reads a vector.
    int nH = H > 100 ? 100 : H, nR = R > 100 ? 100 : R;
    int burnin = v.chance(0.9) ? v.below(10) : v.pick({-3, INT_MIN, INT_MAX});
    int thin = v.chance(0.9) ? v.below(3) + 1 : v.pick({0, -1, INT_MIN});
    int total = burnin > INT_MAX - 100 ? INT_MAX : (burnin < 0 ? 0 : burnin) + v.below(60);
    int to_files = v.chance(0.2) ? 1 : 0;
    int startfval = v.pick({-1, 0, 1, 2, 7, INT_MIN, INT_MAX});
    int contrun = v.flag(), print_every = 0;
    double priorscale = v.pick({1.0, 0.0, -1.0, 1e30, 0.5});
    long long rows = 0;
    if (to_files == 0 && thin >= 1) rows = (static_cast<long long>(total) - burnin) / thin;
    if (rows < 0) rows = 0;
    if (rows > 1000) {  // a negative burn-in would ask for a huge matrix
      burnin = 0;
      total = 50;
      rows = 50 / thin;
    }
    if (total > 1000 && !(H > 100 || R > 100)) total = burnin = 1000;  // no long runs
    std::size_t cells = elements(nH) * elements(nR);
    auto pool = exact<int>(elements(nH));
    auto rook = exact<int>(cells);
    auto dprior = exact<double>(elements(nR));
    auto outmat = exact<double>(static_cast<std::size_t>(rows) * elements(nR) * (elements(nH) + 1));
    auto fval0 = exact<double>(elements(nR));
    auto freq0 = exact<double>(cells);
    v.fill_counts(pool.get(), elements(nH));
    v.fill_counts(rook.get(), cells);
    if (v.chance(0.5)) {
      for (std::size_t r = 0; r < elements(nR); ++r) dprior[r] = r == 0 ? -1.0 : 0.0;
    } else {
      v.fill_proportions(dprior.get(), elements(nR));
    }
    v.fill_proportions(fval0.get(), elements(nR));
    v.fill_proportions(freq0.get(), cells);
    std::string prefix = dir.file("trace" + std::to_string(i));
    char *prefixes[] = {prefix.data()};
    outcomes.run([&] {
      gibbswrap(&H, &R, &priorscale, &burnin, &total, pool.get(), rook.get(), &startfval,
                &thin, dprior.get(), outmat.get(), &to_files, prefixes, nullptr, &print_every,
                &contrun, fval0.get(), freq0.get());
    });
  }
  outcomes.expect_both();
}

}  // namespace
