// The general C utilities: conversions, comment-aware line reading, number
// scanning, checked allocation and the message printers, exits included.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "brelmora.h"
#include "support/allocation_total.h"
#include "test_files.h"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer a failed allocation must come back as null, as it
// does from the C library, so that the out-of-memory paths can be tested.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

using brelmora_test::literal_regex;
using brelmora_test::StderrCapture;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Opens text as a read-only stream.
FILE *stream_of(const std::string &text) {
  // fmemopen reads from the given storage; keep one copy per call alive.
  static std::vector<std::string> texts;
  texts.push_back(text);
  return fmemopen(texts.back().data(), texts.back().size(), "r");
}

// Limits the address space of the (death test's) process to what it uses
// now plus a margin, so that a large allocation fails; the limit is lifted
// again at exit, for whatever runs then (the leak checker of the sanitizer).
rlim_t original_limit = RLIM_INFINITY;

void lift_address_limit() {
  rlimit limit{original_limit, original_limit};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = original_limit;
  setrlimit(RLIMIT_AS, &limit);
}

void limit_address_space() {
  long pages = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  original_limit = limit.rlim_cur;
  std::atexit(lift_address_limit);
  limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256u << 20);
  setrlimit(RLIMIT_AS, &limit);
}

// The whole of a death test's standard error stream. Under
// AddressSanitizer a failed allocation is preceded by the sanitizer's own
// warning line.
std::string whole_stderr(const std::string &text) {
#if defined(__SANITIZE_ADDRESS__)
  return "(^|\n)" + literal_regex(text) + "$";
#else
  return "^" + literal_regex(text) + "$";
#endif
}

}  // namespace

TEST(Irint, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    double x;
    int expected;
  };
  const Case cases[] = {
      {2.7, 3},   {-2.7, -3}, {0.9, 1},   {-0.7, -1}, {0.4, 0},
      {-0.4, 0},  {2.5, 3},   {-2.5, -3}, {0.5, 1},   {-0.5, -1},
      {2.0, 2},   {-3.0, -3}, {0.0, 0},   {2.4999999, 2},
  };
  for (const Case &c : cases) EXPECT_EQ(irint(c.x), c.expected) << "x = " << c.x;
}

TEST(Irint, SaturatesOutsideTheIntRangeAndMapsNaNToZero) {
  EXPECT_EQ(irint(2147483647.0), INT_MAX);
  EXPECT_EQ(irint(2147483647.6), INT_MAX);
  EXPECT_EQ(irint(-2147483648.0), INT_MIN);
  EXPECT_EQ(irint(1e12), INT_MAX);
  EXPECT_EQ(irint(-1e12), INT_MIN);
  EXPECT_EQ(irint(kInf), INT_MAX);
  EXPECT_EQ(irint(-kInf), INT_MIN);
  EXPECT_EQ(irint(kNaN), 0);
}

TEST(Aint, TruncatesTowardZero) {
  struct Case {
    double x, expected;
  };
  const Case cases[] = {
      {2.7, 2.0},   {0.0, 0.0},   {3.0, 3.0},   {-2.5, -2.0}, {-2.0, -2.0},
      {-0.5, 0.0},  {-3.9, -3.0}, {1e300, 1e300}, {-kInf, -kInf},
  };
  for (const Case &c : cases) EXPECT_EQ(aint(c.x), c.expected) << "x = " << c.x;
  EXPECT_TRUE(std::isnan(aint(kNaN)));
}

TEST(Log2, ExactForPowersOfTwo) {
  // Volatile arguments, so that the calls are not folded at compile time.
  volatile double eight = 8, kibi = 1024, one = 1, zero = 0, minus = -1;
  EXPECT_EQ(log2(eight), 3.0);
  EXPECT_EQ(log2(kibi), 10.0);
  EXPECT_EQ(log2(one), 0.0);
  EXPECT_EQ(log2(zero), -kInf);
  EXPECT_TRUE(std::isnan(log2(minus)));
}

TEST(Log2, TheLinkedDefinitionIsTheLibrarys) {
  // ln x / ln 2 is rounded twice and differs from the C library's log2 in
  // the last bit for some x; a program linked with the library must get
  // the library's quotient.
  void *libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  if (libm == nullptr) GTEST_SKIP() << "cannot open the C math library";
  auto c_log2 = reinterpret_cast<double (*)(double)>(dlsym(libm, "log2"));
  ASSERT_NE(c_log2, nullptr);
  int differing = 0;
  for (int i = 1; i <= 2000; ++i) {
    volatile double x = 1.0 + i * 0.37;
    double ours = log2(x);
    EXPECT_EQ(ours, std::log(x) / 0.6931471805599453) << "x = " << x;
    if (ours != c_log2(x)) ++differing;
  }
  EXPECT_GT(differing, 0) << "log2 resolved to the C library's definition";
  dlclose(libm);
}

TEST(Skipcomm, PassesOverCommentsAndKeepsTheLineWhole) {
  FILE *in = stream_of("# a comment\n   # an indented comment\n\n  x 1\n");
  ASSERT_NE(in, nullptr);
  char buffer[64];
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "\n");
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "  x 1\n");
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  std::fclose(in);
}

TEST(Skipcomm, OnlyBlanksAndTabsComeBeforeACommentMark) {
  struct Case {
    const char *input;
    int expected;
    const char *line;
  };
  const Case cases[] = {
      {"\t \t# tabbed comment\n5\n", 0, "5\n"},
      {"\r# after a carriage return\n", 0, "\r# after a carriage return\n"},
      {" \t x # not a comment line\n", 3, " \t x # not a comment line\n"},
      {"   \n", 3, "   \n"},
      {"#only comments\n#\n", 0, ""},
      {"last line without end", 0, "last line without end"},
  };
  for (const Case &c : cases) {
    FILE *in = stream_of(c.input);
    char buffer[64];
    EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), c.expected) << c.input;
    EXPECT_STREQ(buffer, c.line) << c.input;
    std::fclose(in);
  }
}

TEST(Skipcomm, LongCommentIsReadInPieces) {
  // A buffer of 8 holds 7 characters: the comment comes in pieces of 7, and
  // each piece is judged as a line of its own.
  FILE *in = stream_of("# a long comment\n#234567#  more\nnext\n");
  char buffer[8];
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "g comme");
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "nt\n");
  // "#234567" and "#  more" are both comments; the line end after them is
  // returned as a blank line.
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "\n");
  EXPECT_EQ(skipcomm(in, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "next\n");
  std::fclose(in);
}

TEST(Skipcomm, ReadsAFileOnDisk) {
  FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("# header\n\t1 2 3\n", file);
  std::rewind(file);
  char buffer[32];
  EXPECT_EQ(skipcomm(file, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "\t1 2 3\n");
  EXPECT_EQ(skipcomm(file, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  std::fclose(file);
}

TEST(Skipcomm, BufferTooSmallForACharacterReadsNothing) {
  FILE *in = stream_of("first\n");
  char buffer[4] = {'z', 'z', 'z', '\0'};
  EXPECT_EQ(skipcomm(in, buffer, 0), 0);
  EXPECT_STREQ(buffer, "zzz");  // no room even for a terminator
  EXPECT_EQ(skipcomm(in, buffer, -5), 0);
  EXPECT_STREQ(buffer, "zzz");
  EXPECT_EQ(skipcomm(in, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  // The stream has not moved.
  char line[16];
  EXPECT_EQ(skipcomm(in, line, sizeof line), 0);
  EXPECT_STREQ(line, "first\n");
  std::fclose(in);
}

TEST(Gettok, StoresTheNumbersOfTheTokens) {
  struct Case {
    const char *text;
    unsigned int max;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"1.5 2 3", 10, {1.5f, 2, 3}},
      {"1.5,2\t3", 10, {1.5f, 2, 3}},
      {" ,\t1.5 ,, \t2,\t 3, ", 10, {1.5f, 2, 3}},
      {"1 x 3", 10, {1}},
      {"x 1", 10, {}},
      {"", 10, {}},
      {"1 2 3 4", 2, {1, 2}},
      {"1 2 3 4", 1, {1}},
      {"1 2 \n", 10, {1, 2}},
      {"\n", 10, {}},
      {"1 2\r\n", 10, {1, 2}},
      {"2x 5", 10, {2, 5}},
      {"-0.25 1e3 .5", 10, {-0.25f, 1000, 0.5f}},
      {"0.1", 10, {0.1f}},
      // A token that "%f" refuses ends the scan, though it begins like one.
      {"1 0x 3", 10, {1}},
      {"0xg,2", 10, {}},
      {"0x1.8 2", 10, {1.5f, 2}},
  };
  for (const Case &c : cases) {
    std::string text = c.text;
    std::vector<float> values(12, -99.0f);
    unsigned int count = gettok(text.data(), c.max, values.data());
    ASSERT_EQ(count, c.expected.size()) << '"' << c.text << '"';
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(values[i], c.expected[i]) << c.text;
    for (size_t i = count; i < values.size(); ++i) EXPECT_EQ(values[i], -99.0f) << c.text;
  }
}

TEST(Gettok, OutOfRangeNumberBecomesInfinity) {
  char text[] = "1e39 -1e39 2";
  float values[3];
  ASSERT_EQ(gettok(text, 3, values), 3u);
  EXPECT_EQ(values[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(values[1], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(values[2], 2.0f);
}

TEST(Gettok, SplitsTheStringInPlaceAndLeavesStrtokInside) {
  char text[] = "1,2 3 4";
  float values[2];
  ASSERT_EQ(gettok(text, 2, values), 2u);
  EXPECT_EQ(std::memcmp(text, "1\0002\0003 4", sizeof text), 0);
  // The scan stopped at the maximum; strtok goes on from there.
  char *next = std::strtok(nullptr, " ,\t");
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next, "3");
}

TEST(Gettok, MaximumOfZeroStoresNothing) {
  char text[] = "1 2";
  float value = -99.0f;
  EXPECT_EQ(gettok(text, 0, &value), 0u);
  EXPECT_EQ(value, -99.0f);
  EXPECT_STREQ(text, "1 2");
}

TEST(Scalloc, EmptyRequestsGiveNullSilently) {
  StderrCapture capture;
  EXPECT_EQ(scalloc(0, 8), nullptr);
  EXPECT_EQ(scalloc(10, 0), nullptr);
  EXPECT_EQ(capture.text(), "");
}

TEST(Scalloc, StorageIsZeroFilled) {
  auto *block = static_cast<unsigned char *>(scalloc(1000, 8));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 8000; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
  std::free(block);
}

TEST(ScallocDeathTest, OutOfMemoryExitsWithStatusTwelve) {
  // About 2^64 bytes: no allocator can provide them.
  EXPECT_EXIT(scalloc(0xFFFFFFFFu, 0xFFFFFFFFu), testing::ExitedWithCode(12),
              whole_stderr("Sorry: out of memory\n"));
}

TEST(Salloc, CountsEverySuccessfulRequest) {
  float before = brelmora::allocation_total();
  EXPECT_EQ(salloc(0), nullptr);
  EXPECT_EQ(brelmora::allocation_total(), before);
  void *a = salloc(100);
  void *b = salloc(28);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::memset(a, 1, 100);
  std::memset(b, 2, 28);
  std::free(a);
  std::free(b);
  // Nothing is taken off when the storage is released.
  EXPECT_EQ(brelmora::allocation_total(), before + 128.0f);
}

TEST(SallocDeathTest, OutOfMemoryShowsTheRequestAndTheTotal) {
  // The child inherits this process's total; death tests run before the
  // other tests, so it is normally 0 and the message shows 128.
  float total = brelmora::allocation_total();
  total += 100.0f;
  total += 28.0f;
  char line[128];
  std::snprintf(line, sizeof line,
                "(tried to allocate 4294967295 bytes, total allocation so far=%1.0f)\n",
                static_cast<double>(total));
  EXPECT_EXIT(
      {
        std::free(salloc(100));
        std::free(salloc(0));
        std::free(salloc(28));
        limit_address_space();
        salloc(0xFFFFFFFFu);
      },
      testing::ExitedWithCode(12),
      whole_stderr(std::string("Sorry: out of memory\n") + line));
}

TEST(WarnError, PrintsCodeAndMessageAndReturns) {
  StderrCapture capture;
  int written = WarnError("counts are missing", 3);
  EXPECT_EQ(capture.text(), "3: counts are missing\n");
  EXPECT_EQ(written, 22);
}

TEST(FatalErrorDeathTest, PrintsTheMessageAndExitsWithTheStatus) {
  struct Case {
    const char *message;
    int status;
  };
  const Case cases[] = {{"cannot go on", 7}, {"done", 0}, {"", 255}};
  for (const Case &c : cases) {
    EXPECT_EXIT(FatalError(c.message, c.status), testing::ExitedWithCode(c.status),
                "^" + literal_regex(std::string(c.message) + "\n") + "$")
        << c.message;
  }
}
