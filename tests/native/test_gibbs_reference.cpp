// The sampler against a plain re-computation of the chain from the model's
// formulas, drawing through the exported deviates (each call fetching and
// saving R's generator state): the matrix of draws must agree exactly, bit
// for bit, and so must R's generator state after the run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brelmora.h"
#include "embedded_r.h"
#include "gibbs_support.h"

using brelmora_test::ConsoleCapture;
using brelmora_test::deparse_r;
using brelmora_test::eval_r;
using brelmora_test::GibbsRun;

namespace {

using Floats = std::vector<float>;

// Each entry is sqrt(harmonic mean of the sample sizes) times priorscale times the haplotype's
// mean relative frequency, so all rookeries get the same row. For four_by_three the sizes are 12,
// 11 and 14, with harmonic mean about 12.21; haplotype 0 has mean frequency (8/12 + 1/11 + 0) / 3,
// about 0.2525, which gives about 0.882 at priorscale 1.
Floats rookery_prior(const GibbsRun &g) {
  std::vector<double> size(g.R, 0.0);
  double inverse = 0.0;
  for (int r = 0; r < g.R; ++r) {
    int n = 0;
    for (int h = 0; h < g.H; ++h) n += g.rooksamp[r * MAXHAP + h];
    size[r] = n;
    // A rookery without any count would divide by zero here and again in the relative frequencies
    // below, so g must have a non-empty sample for each rookery.
    inverse += 1.0 / n;
  }
  float hmean = static_cast<float>(1.0 / (inverse / g.R));
  Floats prior(MAXROOK * MAXHAP, 0.0f);
  for (int h = 0; h < g.H; ++h) {
    double sum = 0.0;
    for (int r = 0; r < g.R; ++r) sum += g.rooksamp[r * MAXHAP + h] / size[r];
    // The sum is narrowed to float before the division and the quotient once more after it. These
    // roundings are part of the expected result: the draws are compared bit for bit.
    float hapfreq = static_cast<float>(static_cast<float>(sum) / static_cast<double>(g.R));
    for (int r = 0; r < g.R; ++r)
      prior[r * MAXHAP + h] = static_cast<float>(std::sqrt(static_cast<double>(hmean)) *
                                                 g.priorscale * hapfreq);
  }
  return prior;
}

// Runs the chain of g and returns its matrix of draws.
std::vector<double> reference_chain(const GibbsRun &g) {
  const int H = g.H, R = g.R;
  Floats prior = rookery_prior(g);
  Floats dprior(g.dprior.begin(), g.dprior.end());
  // Only the first entry decides: if it is negative, the other given entries are replaced as well.
  if (dprior[0] < 0)
    for (int r = 0; r < R; ++r) dprior[r] = static_cast<float>(1.0 / R);
  Floats fval(MAXROOK), freq(MAXROOK * MAXHAP);
  // A continuation takes its state as given and draws nothing before the first sweep.
  if (g.contrun == 1) {
    fval = g.fval0;
    freq = g.freq0;
  } else {
    // The frequencies of the rookeries are drawn before the contributions. Swapping the two would
    // hand each draw other random numbers and change the whole chain.
    for (int r = 0; r < R; ++r) frdirich(&prior[r * MAXHAP], H, &freq[r * MAXHAP]);
    if (g.startfval < 0) frdirich(dprior.data(), R, fval.data());
    for (int r = 0; r < R && g.startfval == 0; ++r) fval[r] = static_cast<float>(1.0 / R);
    // startfval counts from 1: with R = 3 and startfval = 1 the contributions start at 0.95, 0.025
    // and 0.025.
    for (int r = 0; r < R && g.startfval > 0; ++r)
      fval[r] = r == g.startfval - 1 ? 0.95f : static_cast<float>(0.05 / (R - 1));
  }
  long long nrec = g.nrec();
  // One row per recorded draw, stored by columns: R contributions, then H frequencies for each
  // rookery.
  std::vector<double> out(static_cast<size_t>(nrec * R * (H + 1)), 0.0);
  for (int it = 0; it < g.total; ++it) {
    Floats w(MAXHAP * MAXROOK);
    std::vector<int> t(MAXHAP * MAXROOK);
    // Splits the pool's individuals of haplotype j among the rookeries, with weights freq * fval
    // scaled to sum to 1. In the continuation case every freq is 0.25, so poolfreq is 0.25 and the
    // first sweep's weights are the contributions 0.2, 0.5 and 0.3.
    for (int j = 0; j < H; ++j) {
      double pf = 0.0;
      for (int r = 0; r < R; ++r) pf += static_cast<double>(freq[r * MAXHAP + j]) * fval[r];
      float poolfreq = static_cast<float>(pf);
      for (int r = 0; r < R; ++r)
        w[j * MAXROOK + r] =
            static_cast<float>(static_cast<double>(freq[r * MAXHAP + j]) * fval[r] / poolfreq);
      fgenmul(g.pool[j], &w[j * MAXROOK], R, &t[j * MAXROOK], 1);
    }
    Floats post(MAXROOK);
    for (int r = 0; r < R; ++r) {
      float tot = 0.0f;
      // The running total goes back to float after every addition, while each addition is done in
      // double.
      for (int j = 0; j < H; ++j) tot = static_cast<float>(static_cast<double>(tot) + t[j * MAXROOK + r]);
      post[r] = static_cast<float>(static_cast<double>(tot) + dprior[r]);
    }
    // The contributions are drawn before the new frequencies; both use the assignments t of this
    // sweep.
    frdirich(post.data(), R, fval.data());
    for (int r = 0; r < R; ++r) {
      Floats rp(H);
      for (int h = 0; h < H; ++h)
        rp[h] = static_cast<float>(
            static_cast<double>(g.rooksamp[r * MAXHAP + h] + t[h * MAXROOK + r]) +
            prior[r * MAXHAP + h]);
      frdirich(rp.data(), H, &freq[r * MAXHAP]);
    }
    // With burnin 3 and thin 2, sweeps 3, 5 and 7 fill rows 0, 1 and 2. The last condition drops a
    // draw for which the matrix has no row.
    if (it >= g.burnin && (it - g.burnin) % g.thin == 0 && (it - g.burnin) / g.thin < nrec) {
      long long q = (it - g.burnin) / g.thin;
      for (int r = 0; r < R; ++r) out[q + r * nrec] = fval[r];
      // With R = 3 and H = 4, haplotype 2 of rookery 1 is in column 3 + 4 + 2 = 9.
      for (int r = 0; r < R; ++r)
        for (int h = 0; h < H; ++h) out[q + (R + r * H + h) * nrec] = freq[r * MAXHAP + h];
    }
  }
  return out;
}

// Haplotype 1 is absent from the pool and two rookery counts are 0, yet each haplotype occurs in
// some rookery, so no prior entry is 0.
GibbsRun four_by_three() {
  GibbsRun g;
  g.H = 4;
  g.R = 3;
  g.pool = {7, 0, 5, 9};
  g.rookery(0, {8, 1, 0, 3});
  g.rookery(1, {1, 6, 2, 2});
  g.rookery(2, {0, 1, 9, 4});
  g.total = 12;
  return g;
}

}  // namespace

TEST(GibbsReference, ChainAndGeneratorStateMatchPerCallDrawsExactly) {
  struct Case {
    const char *name;
    std::function<void(GibbsRun &)> change;
  };
  std::vector<Case> cases = {
      {"random start", [](GibbsRun &) {}},
      {"equal start", [](GibbsRun &g) { g.startfval = 0; }},
      {"first rookery at 0.95", [](GibbsRun &g) { g.startfval = 1; }},
      {"last rookery at 0.95", [](GibbsRun &g) { g.startfval = 3; }},
      {"prior scale and own contribution prior",
       [](GibbsRun &g) {
         g.priorscale = 2.5f;
         g.dprior[0] = 0.5f;
         g.dprior[1] = 2.0f;
         g.dprior[2] = 1.0f;
       }},
      {"burn-in and thinning", [](GibbsRun &g) { g.burnin = 3; g.thin = 2; g.total = 14; }},
      {"continuation run",
       [](GibbsRun &g) {
         g.contrun = 1;
         g.fval0[0] = 0.2f;
         g.fval0[1] = 0.5f;
         g.fval0[2] = 0.3f;
         for (int r = 0; r < 3; ++r)
           for (int h = 0; h < 4; ++h) g.freq0[r * MAXHAP + h] = 0.25f;
       }},
  };
  for (const Case &c : cases) {
    GibbsRun g = four_by_three();
    c.change(g);
    eval_r("set.seed(314)");
    std::vector<double> expected = reference_chain(g);
    std::string expected_state = deparse_r(".Random.seed");
    // Sized after the change, since the case may alter the number of recorded draws.
    g.size_outmat();
    eval_r("set.seed(314)");
    ConsoleCapture console;
    ASSERT_EQ(g.call(), 0) << c.name;
    EXPECT_EQ(g.outmat, expected) << c.name;
    // Equal matrices would not reveal a deviate drawn after the last recorded sweep; the generator
    // state does.
    EXPECT_EQ(deparse_r(".Random.seed"), expected_state) << c.name;
  }
}

TEST(GibbsReference, SameSeedGivesTheSameDrawsAndFiles) {
  auto run = [](std::vector<double> &outmat, std::string &bot, std::string &frq) {
    GibbsRun g = four_by_three();
    g.size_outmat();
    eval_r("set.seed(77)");
    ASSERT_EQ(g.call(), 0);
    outmat = g.outmat;
    GibbsRun f = four_by_three();
    f.to_files = 1;
    f.prefix = brelmora_test::temp_prefix("same");
    eval_r("set.seed(77)");
    ASSERT_EQ(f.call(), 0);
    bot = brelmora_test::read_file(f.bot());
    frq = brelmora_test::read_file(f.frq());
  };
  std::vector<double> m1, m2;
  std::string b1, b2, f1, f2;
  run(m1, b1, f1);
  run(m2, b2, f2);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(b1, b2);
  EXPECT_EQ(f1, f2);
  // Two empty files would compare equal too, so this makes sure that something was written.
  EXPECT_FALSE(b1.empty());
}
