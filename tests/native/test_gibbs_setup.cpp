// The sampler's set-up through gibbs: rejections with their statuses and
// messages, the trace files they leave, default priors, the sampler's own
// matrix and its failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
using brelmora_test::read_file;
using brelmora_test::temp_prefix;

namespace {

// One change to the default run of 3 haplotypes and 2 rookeries, with the status and the exact
// console text it must lead to.
struct Rejection {
  const char *name;
  std::function<void(GibbsRun &)> change;
  int status;
  std::string message;
};

}  // namespace

// Some cases also fix the order of the checks: with both numbers above capacity only the
// haplotypes are reported, and a bad thin is rejected even when total is 0 and no sweep would run.
// The files are looked at after each rejection because they are created before the settings are
// judged.
TEST(GibbsSetup, RejectionsPrintTheirMessageAndLeaveBothFilesEmptyAndClosed) {
  std::vector<Rejection> cases = {
      {"H above capacity", [](GibbsRun &g) { g.H = 101; }, 1,
       "# haplotypes (101) exceeds maximum (100)\n"},
      {"R above capacity", [](GibbsRun &g) { g.R = 101; }, 1,
       "# rookeries (101) exceeds maximum (100)\n"},
      {"both above capacity", [](GibbsRun &g) { g.H = 150; g.R = 150; }, 1,
       "# haplotypes (150) exceeds maximum (100)\n"},
      {"no haplotype", [](GibbsRun &g) { g.H = 0; g.R = 3; }, 2,
       "Can't do Gibbs with all-missing loci ...\n"},
      {"an empty rookery sample",
       [](GibbsRun &g) { g.R = 3; g.rookery(1, {0, 0, 0}); g.rookery(2, {0, 0, 0}); }, 2,
       "Can't do Gibbs with all-missing loci ...\n"},
      {"startfval above R", [](GibbsRun &g) { g.startfval = 3; }, 3,
       "startfval must be between 0 and R\n"},
      {"thin 0", [](GibbsRun &g) { g.thin = 0; }, 4, "thin (0) must be at least 1\n"},
      {"thin negative", [](GibbsRun &g) { g.thin = -2; g.total = 0; }, 4,
       "thin (-2) must be at least 1\n"},
  };
  for (const Rejection &c : cases) {
    GibbsRun g;
    g.to_files = 1;
    g.prefix = temp_prefix("reject");
    c.change(g);
    ConsoleCapture console;
    EXPECT_EQ(g.call(), c.status) << c.name;
    EXPECT_EQ(console.text(), c.message) << c.name;
    EXPECT_TRUE(brelmora_test::file_exists(g.bot())) << c.name;
    EXPECT_EQ(read_file(g.bot()), "") << c.name;
    EXPECT_EQ(read_file(g.frq()), "") << c.name;
    EXPECT_FALSE(brelmora_test::is_open_here(g.bot())) << c.name;
    EXPECT_FALSE(brelmora_test::is_open_here(g.frq())) << c.name;
  }
}

TEST(GibbsSetup, RejectionLeavesTheCallersMatrixUntouched) {
  GibbsRun g;
  g.H = 101;
  // Sized for the rejected H, and filled with a value that no contribution or frequency can take.
  g.size_outmat(0, -5.0);
  ConsoleCapture console;
  EXPECT_EQ(g.call(), 1);
  for (double v : g.outmat) ASSERT_EQ(v, -5.0);
}

// Compares generator states to place the check of startfval. The second run starts from equal
// contributions and has no sweep, so the rookery frequencies are all it draws; an equal state
// after the rejection means that the rejected run drew just those.
TEST(GibbsSetup, BadStartComesAfterTheRookeryFrequencyDraws) {
  GibbsRun rejected;
  rejected.startfval = rejected.R + 1;
  GibbsRun empty;  // same draws at the start, no sweep
  empty.startfval = 0;
  empty.total = 0;
  ConsoleCapture console;
  eval_r("set.seed(8)");
  ASSERT_EQ(rejected.call(), 3);
  std::string after_rejection = deparse_r(".Random.seed");
  eval_r("set.seed(8)");
  ASSERT_EQ(empty.call(), 0);
  EXPECT_EQ(after_rejection, deparse_r(".Random.seed"));
  eval_r("set.seed(8)");
  std::string seeded = deparse_r(".Random.seed");
  // Without this, the equality above would also hold if neither run had drawn anything.
  EXPECT_NE(after_rejection, seeded);
}

// The .bot file is created first. A missing directory therefore fails on .bot, and only an
// obstacle at the .frq name alone reaches the second creation.
TEST(GibbsSetup, TraceFileThatCannotBeCreatedIsNamedAndReported) {
  {
    GibbsRun g;
    g.to_files = 1;
    g.prefix = "/nonexistent-brelmora-dir/run";
    ConsoleCapture console;
    EXPECT_EQ(g.call(), 5);
    EXPECT_EQ(console.text(), "cannot create trace file /nonexistent-brelmora-dir/run.bot\n");
  }
  {
    // A directory in the way of the .frq file: the .bot file was created
    // and is closed again.
    GibbsRun g;
    g.to_files = 1;
    g.prefix = temp_prefix("blocked");
    ASSERT_EQ(mkdir(g.frq().c_str(), 0700), 0);
    ConsoleCapture console;
    EXPECT_EQ(g.call(), 5);
    EXPECT_EQ(console.text(), "cannot create trace file " + g.frq() + "\n");
    EXPECT_EQ(read_file(g.bot()), "");
    EXPECT_FALSE(brelmora_test::is_open_here(g.bot()));
    rmdir(g.frq().c_str());
  }
}

TEST(GibbsSetup, PrefixIsCutAtOneHundredCharacters) {
  std::string dir = temp_prefix("long");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string head = dir + "/";
  // Filled up to exactly 150 characters. The directory's path must be shorter than 100, or the cut
  // name would no longer lie inside it.
  std::string prefix = head + std::string(150 - head.size(), 'p');
  GibbsRun g;
  g.to_files = 1;
  g.prefix = prefix;
  g.total = 1;
  ASSERT_EQ(g.call(), 0);
  std::string cut = prefix.substr(0, 100);
  EXPECT_TRUE(brelmora_test::file_exists(cut + ".bot"));
  EXPECT_TRUE(brelmora_test::file_exists(cut + ".frq"));
  EXPECT_FALSE(brelmora_test::file_exists(prefix + ".bot"));
}

// gibbs writes the default back into the caller's array, which is what is inspected here. A first
// entry of -1 turns all three into 1/3, including the two 7s; 0 is not negative, and a comparison
// with NaN is false, so those two priors stay as given.
TEST(GibbsSetup, DefaultContributionPriorOnlyForANegativeFirstEntry) {
  struct Case {
    std::vector<float> given;
    std::vector<float> expected;
  };
  float third = static_cast<float>(1.0 / 3);
  for (const Case &c : {Case{{-1, 7, 7}, {third, third, third}}, Case{{0, 7, 7}, {0, 7, 7}},
                        Case{{NAN, 7, 7}, {NAN, 7, 7}}}) {
    GibbsRun g;
    g.R = 3;
    g.rookery(2, {2, 2, 2});
    // With no sweep and an equal start no contributions are drawn, so a prior of 0 or NaN never
    // reaches a deviate.
    g.total = 0;
    g.startfval = 0;
    std::copy(c.given.begin(), c.given.end(), g.dprior.begin());
    ASSERT_EQ(g.call(), 0);
    for (int r = 0; r < 3; ++r) {
      // NaN is unequal to itself, so it needs its own test.
      if (std::isnan(c.expected[r]))
        EXPECT_TRUE(std::isnan(g.dprior[r]));
      else
        EXPECT_EQ(g.dprior[r], c.expected[r]) << "entry " << r;
    }
  }
}

// outmat is never sized in either block, so call passes null for it and from_R = 0 leaves the
// choice to gibbs. With trace files the draws already have a place to go, and no matrix is
// announced.
TEST(GibbsSetup, OwnMatrixIsAnnouncedOnlyWhenNeitherMatrixNorFilesAreGiven) {
  {
    GibbsRun g;
    g.from_R = 0;
    ConsoleCapture console;
    EXPECT_EQ(g.call(), 0);  // records into its own block, released again
    EXPECT_EQ(console.text(), "Allocating space: from_R=0\n");
  }
  {
    GibbsRun g;
    g.from_R = 0;
    g.to_files = 1;
    g.prefix = temp_prefix("own");
    ConsoleCapture console;
    EXPECT_EQ(g.call(), 0);
    EXPECT_EQ(console.text(), "");
    EXPECT_EQ(brelmora_test::lines_of(read_file(g.bot())).size(), 5u);
  }
}

TEST(GibbsSetup, OwnMatrixThatCannotBeObtainedIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the process on an impossible allocation";
#endif
  GibbsRun g;
  g.H = 100;
  g.R = 100;
  // Every count is 1, so no sample is empty, and 100 by 100 is just within capacity: the run gets
  // past those checks to the allocation.
  g.pool.assign(100, 1);
  for (int r = 0; r < 100; ++r) g.rookery(r, std::vector<int>(100, 1));
  g.from_R = 0;
  // That is about 1.6e14 bytes, while the count itself still fits an int.
  g.total = 2000000000;  // 2e9 rows of 10100 doubles
  ConsoleCapture console;
  eval_r("set.seed(2)");
  std::string before = deparse_r(".Random.seed");
  EXPECT_EQ(g.call(), 6);
  EXPECT_EQ(console.text(), "cannot allocate space for 2000000000 draws\n");
  // The failure comes before the first draw, so the seeded state is unchanged.
  EXPECT_EQ(deparse_r(".Random.seed"), before);
}

TEST(GibbsSetup, ContinuationRunSkipsTheStartRule) {
  GibbsRun g;
  g.contrun = 1;
  // Far above R = 2; in a fresh run this would end with status 3.
  g.startfval = 500;
  g.total = 1;
  g.fval0[0] = 0.3f;
  g.fval0[1] = 0.7f;
  for (int r = 0; r < 2; ++r)
    for (int h = 0; h < 3; ++h) g.freq0[r * MAXHAP + h] = 1.0f / 3;
  g.size_outmat();
  ConsoleCapture console;
  EXPECT_EQ(g.call(), 0);
  EXPECT_EQ(console.text(), "continuation run\n");
}
