// The sweeps through gibbs and gibbswrap: recording, burn-in and thinning,
// progress, the trace files' format, diagnostics, and runs that an R error
// or a user interrupt ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <Rinternals.h>
// Has to come before Rinterface.h, which declares ptr_R_WriteConsoleEx only when this is defined.
#define R_INTERFACE_PTRS 1
#include <Rinterface.h>

#include "brelmora.h"
#include "embedded_r.h"
#include "gibbs_support.h"

// R's flag of a pending user interrupt, as Ctrl-C sets it (declared in R's
// graphics headers, which need much else).
extern "C" int R_interrupts_pending;

using brelmora_test::ConsoleCapture;
using brelmora_test::deparse_r;
using brelmora_test::eval_r;
using brelmora_test::GibbsRun;
using brelmora_test::is_open_here;
using brelmora_test::lines_of;
using brelmora_test::read_file;
using brelmora_test::run_in_r;
using brelmora_test::temp_prefix;

namespace {

// Takes the run by value, so the caller's copy keeps its own outmat and can be reused. The status
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<double> run_matrix(GibbsRun g, int seed) {
  g.size_outmat();
  eval_r("set.seed(" + std::to_string(seed) + ")");
  EXPECT_EQ(g.call(), 0);
  return g.outmat;
}

// The matrix is stored by columns: draw q of column c is c whole columns of length rows further
// on.
double at(const GibbsRun &g, const std::vector<double> &m, long long rows, long long q, int c) {
  (void)g;
  return m[q + c * rows];
}

// The format of one value in the trace files, including the blank that follows it, also at the end
// of a line.
std::string formatted(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.10g ", v);
  return text;
}

}  // namespace

// Burn-in and thinning select sweeps without changing what is drawn, so under one seed row q of
// the thinned run equals sweep 2 + 3q of the full one: sweeps 2, 5 and 8. The 9 recorded sweeps of
// the first run cover these.
TEST(GibbsSweep, BurnInAndThinningPickTheRightSweeps) {
  GibbsRun every;
  every.total = 9;
  std::vector<double> all = run_matrix(every, 5);
  GibbsRun thinned;
  thinned.burnin = 2;
  thinned.thin = 3;
  thinned.total = 11;
  ASSERT_EQ(thinned.nrec(), 3);
  std::vector<double> some = run_matrix(thinned, 5);
  const int cols = thinned.R * (thinned.H + 1);
  for (int q = 0; q < 3; ++q)
    for (int c = 0; c < cols; ++c)
      EXPECT_EQ(at(thinned, some, 3, q, c), at(every, all, 9, 2 + 3 * q, c)) << q << "," << c;
}

TEST(GibbsSweep, LastDrawPastTheMatrixGoesOnlyToTheFiles) {
  GibbsRun g;
  g.thin = 3;
  g.total = 7;  // sweeps 0, 3 and 6 recorded; the matrix has 2 rows
  ASSERT_EQ(g.nrec(), 2);
  // The 2 rows of 8 columns use 16 cells; the 8 spare ones behind them must keep the -7, which no
  // draw can equal.
  g.size_outmat(8, -7.0);
  eval_r("set.seed(6)");
  ASSERT_EQ(g.call(), 0);
  size_t used = static_cast<size_t>(2 * g.R * (g.H + 1));
  for (size_t i = 0; i < used; ++i) EXPECT_NE(g.outmat[i], -7.0);
  for (size_t i = used; i < g.outmat.size(); ++i) EXPECT_EQ(g.outmat[i], -7.0);
  // The copy still carries its matrix, so this run records into both. The files have no fixed size
  // and also take sweep 6.
  GibbsRun f = g;
  f.to_files = 1;
  f.prefix = temp_prefix("past");
  eval_r("set.seed(6)");
  ASSERT_EQ(f.call(), 0);
  EXPECT_EQ(lines_of(read_file(f.bot())).size(), 3u);
  EXPECT_EQ(lines_of(read_file(f.frq())).size(), 3u);
}

TEST(GibbsSweep, NothingRecordedBeforeTheBurnInEnds) {
  for (int total : {0, 4}) {
    GibbsRun g;
    g.total = total;
    g.burnin = 4;
    g.print_every = 1;
    // Filled by hand: with no draw to record, size_outmat would leave the matrix empty and call
    // would pass null, so there would be nothing to check.
    g.outmat.assign(20, -3.0);
    ConsoleCapture console;
    ASSERT_EQ(g.call(), 0);
    for (double v : g.outmat) EXPECT_EQ(v, -3.0);
    // The four progress lines show that the burn-in sweeps did run, although nothing was recorded.
    EXPECT_EQ(console.text(), total == 0 ? "" : "it. 0\nit. 1\nit. 2\nit. 3\n");
  }
}

// A line appears for each sweep number divisible by print_every, starting at 0; with 21 sweeps the
// last one, 20, still gets its line. Zero and negative settings print nothing.
TEST(GibbsSweep, ProgressMessages) {
  struct Case {
    int every, total;
    std::string text;
  };
  for (const Case &c : {Case{1000, 2500, "it. 0\nit. 1000\nit. 2000\n"}, Case{0, 30, ""},
                        Case{-4, 30, ""}, Case{10, 21, "it. 0\nit. 10\nit. 20\n"}}) {
    GibbsRun g;
    g.print_every = c.every;
    g.total = c.total;
    g.to_files = 1;
    g.prefix = temp_prefix("progress");
    ConsoleCapture console;
    ASSERT_EQ(g.call(), 0);
    EXPECT_EQ(console.text(), c.text) << c.every;
  }
}

TEST(GibbsSweep, TraceLinesHoldTheRecordedValues) {
  GibbsRun g;  // H = 3, R = 2
  g.burnin = 1;
  g.thin = 2;
  g.total = 7;
  // The expected text is built from a matrix run and compared with a file run under the same seed.
  // Sweeps 1, 3 and 5 are recorded, so there are 3 rows.
  std::vector<double> m = run_matrix(g, 12);
  GibbsRun f = g;
  f.to_files = 1;
  f.prefix = temp_prefix("format");
  eval_r("set.seed(12)");
  ASSERT_EQ(f.call(), 0);
  std::string bot, frq;
  const long long rows = g.nrec();
  for (long long q = 0; q < rows; ++q) {
    // The first R = 2 columns are the contributions and go to .bot; the other R * H = 6 are the
    // frequencies and go to .frq.
    for (int c = 0; c < 2; ++c) bot += formatted(m[q + c * rows]);
    bot += "\n";
    for (int c = 2; c < 8; ++c) frq += formatted(m[q + c * rows]);
    frq += "\n";
  }
  EXPECT_EQ(read_file(f.bot()), bot);
  EXPECT_EQ(read_file(f.frq()), frq);
  std::vector<std::string> first = lines_of(read_file(f.frq()));
  ASSERT_FALSE(first.empty());
  int values = 0;
  // One blank follows each value, so counting blanks counts values.
  for (char ch : first[0]) values += ch == ' ';
  EXPECT_EQ(values, 6);
}

// With R = 0 as well as H = 0 the run is accepted, unlike H = 0 with 3 rookeries, which ends with
// status 2. Each of the 3 recorded sweeps then writes just its line end.
TEST(GibbsSweep, NoRookeryAndNoHaplotypeWritesEmptyLines) {
  GibbsRun g;
  g.H = 0;
  g.R = 0;
  g.total = 3;
  g.to_files = 1;
  g.prefix = temp_prefix("empty");
  ASSERT_EQ(g.call(), 0);
  EXPECT_EQ(read_file(g.bot()), "\n\n\n");
  EXPECT_EQ(read_file(g.frq()), "\n\n\n");
}

TEST(GibbsSweep, TooFewRookeriesEndInTheMultinomialErrorWithFilesClosed) {
  for (int R : {1, 0}) {
    GibbsRun g;
    g.R = R;
    g.to_files = 1;
    g.prefix = temp_prefix("one");
    // The multinomial deviate needs at least two categories and raises an R error, which leaves
    // gibbs without a return. run_in_r catches it, so the test can see whether the files were
    // closed on that way out.
    auto call = run_in_r([&] { g.call(); });
    EXPECT_FALSE(call.ok) << R;
    EXPECT_EQ(call.message, "ncat <= 1") << R;
    EXPECT_FALSE(is_open_here(g.bot()));
    EXPECT_FALSE(is_open_here(g.frq()));
  }
}

// The continuation state fixes the first sweep's weights. Haplotype 0 has pool frequency 0.5 * 1 +
// 0.5 * 1 = 1 and weights of 0.5 each. Haplotype 1 has pool frequency 0, so both its weights are
// flagged and appear as 0 in the dump. The flags give the rookery first and the haplotype second,
// while the rows of w are haplotypes.
TEST(GibbsSweep, ZeroPoolFrequencyIsFlaggedAndDumped) {
  GibbsRun g;
  g.H = 2;
  g.pool = {1, 1};
  g.rookery(0, {3, 1});
  g.rookery(1, {1, 3});
  g.contrun = 1;
  g.total = 1;
  g.fval0[0] = 0.5f;
  g.fval0[1] = 0.5f;
  g.freq0[0] = 1.0f;  // haplotype 1 has frequency 0 in both rookeries
  g.freq0[MAXHAP] = 1.0f;
  g.size_outmat();
  ConsoleCapture console;
  ASSERT_EQ(g.call(), 0);
  std::string text = console.text();
  // Haplotype 0 goes to either rookery; the one of haplotype 1 takes the
  // last category.
  std::string head =
      "continuation run\nflagged w[0,1]\nflagged w[1,1]\n\npoolsamp: 1 1 \nw:\n"
      "0.500000 0.500000 \n0.000000 0.000000 \n\ntmpmat:\n";
  std::string tail =
      "0 1 \n\nrookfreqval:\n1.000000 0.000000 \n1.000000 0.000000 \n\nfval:\n"
      "0.500000 0.500000 \npoolfreq:\n1.000000 0.000000 \n";
  // No seed is set, so the single individual of haplotype 0 may land in either rookery and both
  // dumps are accepted.
  EXPECT_TRUE(text == head + "1 0 \n" + tail || text == head + "0 1 \n" + tail) << text;
}

TEST(GibbsSweep, InvalidProbabilitiesAreFlaggedBeforeTheDeviateError) {
  GibbsRun g;
  g.contrun = 1;
  g.fval0[0] = 0.5f;
  g.fval0[1] = 0.5f;
  for (int h = 0; h < 3; ++h) {
    // Only the row of rookery 0 is invalid; rookery 1 keeps proper frequencies.
    g.freq0[h] = NAN;
    g.freq0[MAXHAP + h] = 1.0f / 3;
  }
  ConsoleCapture console;
  auto call = run_in_r([&] { g.call(); });
  std::string text = console.text();
  EXPECT_FALSE(call.ok);
  EXPECT_NE(text.find("flagged tmpmat[0,0]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\npoolsamp: 4 3 2 \nw:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("rooktotp<0\n"), std::string::npos) << text;
  // rfind from position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(call.message.rfind("shape parameter <0: 0, ", 0), 0u) << call.message;
}

TEST(GibbsSweep, RErrorMidRunKeepsCompleteLinesAndClosesTheFiles) {
  // A negative contribution prior turns the posterior negative once few
  // pool individuals are assigned to the second rookery.
  GibbsRun g;
  g.pool = {20, 10, 10};
  g.dprior[0] = 1.0f;
  // The second posterior parameter is the number assigned to that rookery minus 6, so 5
  // individuals or fewer make it negative. The run starts from equal shares of a pool of 40, which
  // lets some sweeps pass first, and the large total leaves ample room for the error to occur.
  g.dprior[1] = -6.0f;
  g.startfval = 0;
  g.total = 100000;
  g.to_files = 1;
  g.prefix = temp_prefix("error");
  eval_r("set.seed(3)");
  ConsoleCapture console;
  auto call = run_in_r([&] { g.call(); });
  ASSERT_FALSE(call.ok);
  EXPECT_EQ(call.message.rfind("shape parameter <0: 1, ", 0), 0u) << call.message;
  EXPECT_NE(console.text().find("rooktotp<0\n"), std::string::npos);
  EXPECT_FALSE(is_open_here(g.bot()));
  EXPECT_FALSE(is_open_here(g.frq()));
  std::string bot = read_file(g.bot());
  std::vector<std::string> lines = lines_of(bot);
  EXPECT_GT(lines.size(), 3u) << "the error should come after some sweeps";
  EXPECT_EQ(bot.back(), '\n');
  // Both files must end at the same sweep, even though the error came in the middle of a later
  // one.
  EXPECT_EQ(lines_of(read_file(g.frq())).size(), lines.size());
  for (const std::string &line : lines) {
    float a, b;
    EXPECT_EQ(std::sscanf(line.c_str(), "%g %g", &a, &b), 2);
    // The closing blank shows that the last value of the line was written in full.
    EXPECT_EQ(line.back(), ' ');
  }
}

namespace {

// Asks R to interrupt once the progress line of one sweep is printed.
const char *interrupt_after = nullptr;
void (*saved_console)(const char *, int, int) = nullptr;
// Only sets R's flag and then passes the text on. The run ends when R next checks for interrupts,
// not inside this function, so the sweep just announced can still be completed.
void interrupting_console(const char *text, int length, int type) {
  if (interrupt_after != nullptr && std::strncmp(text, interrupt_after, length) == 0)
    R_interrupts_pending = 1;
  saved_console(text, length, type);
}

}  // namespace

TEST(GibbsSweep, UserInterruptStopsBetweenSweepsWithFilesClosedAndStateSaved) {
  GibbsRun g;
  g.total = 1000000;
  g.print_every = 1;
  g.to_files = 1;
  g.prefix = temp_prefix("interrupt");
  saved_console = ptr_R_WriteConsoleEx;
  ptr_R_WriteConsoleEx = interrupting_console;
  // The line end belongs to the comparison: without it, other text beginning with the same digit
  // could match too.
  interrupt_after = "it. 6\n";
  eval_r("set.seed(4)");
  auto call = run_in_r([&] { g.call(); });
  // The hook and the pending flag are global to the process, so they are put back before anything
  // else is checked; a flag left set could interrupt the next evaluation in R.
  interrupt_after = nullptr;
  ptr_R_WriteConsoleEx = saved_console;
  R_interrupts_pending = 0;
  EXPECT_FALSE(call.ok);
  EXPECT_FALSE(is_open_here(g.bot()));
  EXPECT_FALSE(is_open_here(g.frq()));
  EXPECT_EQ(lines_of(read_file(g.bot())).size(), 7u);  // sweeps 0 to 6
  std::string state = deparse_r(".Random.seed");
  // An undisturbed run of 7 sweeps from the same seed is the yardstick. Equal states and files
  // mean that the interrupted run saved its generator state after sweep 6 and drew nothing beyond
  // it.
  GibbsRun seven = g;
  seven.total = 7;
  seven.print_every = 0;
  seven.prefix = temp_prefix("seven");
  eval_r("set.seed(4)");
  ASSERT_EQ(seven.call(), 0);
  EXPECT_EQ(deparse_r(".Random.seed"), state);
  EXPECT_EQ(read_file(seven.bot()), read_file(g.bot()));
  EXPECT_EQ(read_file(seven.frq()), read_file(g.frq()));
}

TEST(Gibbswrap, CopiesColumnMajorMatricesIntoRookeryRows) {
  GibbsRun g;  // the rows of stride 100 that gibbs takes
  g.R = 3;
  g.H = 2;
  g.pool = {5, 4};
  g.rookery(0, {7, 1});
  g.rookery(1, {2, 6});
  g.rookery(2, {4, 4});
  g.total = 6;
  // The reference comes from gibbs itself, so the wrapper is tested on its conversion of the
  // arguments alone.
  std::vector<double> expected = run_matrix(g, 9);
  // R's layout: (a, b, c, d, e, f) is rookery 0 (a, b), 1 (c, d), 2 (e, f).
  std::vector<int> rook = {7, 1, 2, 6, 4, 4};
  // The negative first entry asks for the default prior. gibbs writes that default into the array
  // it is given, but the caller of gibbswrap must find its own values unchanged, as the last check
  // demands.
  std::vector<double> dprior = {-1, 5, 5};
  std::vector<double> fval0(3, 0.0), freq0(6, 0.0);
  std::vector<double> outmat(expected.size(), 0.0);
  int H = 2, R = 3, burnin = 0, total = 6, start = -1, thin = 1, files = 0, every = 0, cont = 0;
  double scale = 1.0;
  char empty[] = "";
  char *prefix[] = {empty};
  eval_r("set.seed(9)");
  EXPECT_EQ(gibbswrap(&H, &R, &scale, &burnin, &total, g.pool.data(), rook.data(), &start,
                      &thin, dprior.data(), outmat.data(), &files, prefix, nullptr, &every,
                      &cont, fval0.data(), freq0.data()),
            0);
  EXPECT_EQ(outmat, expected);
  EXPECT_EQ(dprior, (std::vector<double>{-1, 5, 5}));
}

TEST(Gibbswrap, ContinuationFromDoublesEqualsGibbsFromFloats) {
  GibbsRun g;
  g.contrun = 1;
  g.total = 4;
  float f0[2] = {0.25f, 0.75f};
  // 0.2, 0.3, 0.6 and 0.1 have no exact binary form, so the draws agree only if the wrapper's
  // doubles are narrowed to these same floats before the chain starts.
  float q[6] = {0.2f, 0.3f, 0.5f, 0.6f, 0.3f, 0.1f};
  for (int r = 0; r < 2; ++r) {
    g.fval0[r] = f0[r];
    for (int h = 0; h < 3; ++h) g.freq0[r * MAXHAP + h] = q[r * 3 + h];
  }
  ConsoleCapture console;
  std::vector<double> expected = run_matrix(g, 10);
  std::vector<double> fval0 = {0.25, 0.75};
  std::vector<double> freq0 = {0.2, 0.3, 0.5, 0.6, 0.3, 0.1};  // H x R, column-major
  std::vector<int> rook = {6, 2, 1, 1, 3, 5};
  std::vector<double> dprior = {-1, 0};
  std::vector<double> outmat(expected.size(), 0.0);
  // A start of 900 is far above R = 2 but has no effect in a continuation run.
  int H = 3, R = 2, burnin = 0, total = 4, start = 900, thin = 1, files = 0, every = 0, cont = 1;
  double scale = 1.0;
  char empty[] = "";
  char *prefix[] = {empty};
  eval_r("set.seed(10)");
  EXPECT_EQ(gibbswrap(&H, &R, &scale, &burnin, &total, g.pool.data(), rook.data(), &start,
                      &thin, dprior.data(), outmat.data(), &files, prefix, nullptr, &every,
                      &cont, fval0.data(), freq0.data()),
            0);
  EXPECT_EQ(outmat, expected);
}

TEST(Gibbswrap, OverCapacityCopiesNothingAndLeavesTheMatrix) {
  // Vectors of the lengths R would pass for H = 101: the entry must read
  // none of them past what the sampler would use.
  int H = 101, R = 2, burnin = 0, total = 2, start = -1, thin = 1, files = 0, every = 0,
      cont = 0;
  std::vector<int> pool(101, 1), rook(202, 1);
  // outmat has the full size for this H: 2 draws of 2 * (101 + 1) columns, 408 cells, all of which
  // must keep the -1.
  std::vector<double> dprior = {-1, 0}, fval0(2), freq0(202), outmat(2 * 2 * 102, -1.0);
  double scale = 1.0;
  char empty[] = "";
  char *prefix[] = {empty};
  ConsoleCapture console;
  EXPECT_EQ(gibbswrap(&H, &R, &scale, &burnin, &total, pool.data(), rook.data(), &start, &thin,
                      dprior.data(), outmat.data(), &files, prefix, nullptr, &every, &cont,
                      fval0.data(), freq0.data()),
            1);
  EXPECT_EQ(console.text(), "# haplotypes (101) exceeds maximum (100)\n");
  for (double v : outmat) EXPECT_EQ(v, -1.0);
}

TEST(GibbsSweep, FailedWritesToATraceFileAreReported) {
  // A .bot file that is the full device: every flush fails.
  GibbsRun g;
  g.to_files = 1;
  g.prefix = temp_prefix("full");
  // The link must exist before the run: opening .bot then succeeds and reaches the device, and
  // only the writes fail.
  ASSERT_EQ(symlink("/dev/full", g.bot().c_str()), 0);
  g.total = 2000;
  ConsoleCapture console;
  EXPECT_EQ(g.call(), 7);
  EXPECT_EQ(console.text(), "error writing trace file " + g.bot() + "\n");
  // The failure does not stop the chain: the other file still receives a line for every sweep, and
  // the status tells of the error at the end.
  EXPECT_EQ(lines_of(read_file(g.frq())).size(), 2000u);
  unlink(g.bot().c_str());
}
