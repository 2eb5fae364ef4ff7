// The CODA writer's R entry: the lines it shares with BUGSout, R's spelling
// of values that are not finite, and R errors (never an exit) for bad
// sizes, files that cannot be opened and writes that fail, with every file
// closed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <R_ext/Arith.h>

#include "brelmora.h"
#include "embedded_r.h"
#include "test_files.h"

using brelmora_test::file_exists;
using brelmora_test::read_file;
using brelmora_test::run_in_r;
using brelmora_test::TempDir;
using brelmora_test::write_file;

namespace {

// Filled by position in the tests, so the order H, R, niter, length matters.
struct Sizes {
  int H, R, niter, length;
};

// The entry takes its sizes by address, so the closure keeps its own copy of s and is mutable to
// hand out pointers into it. It captures plain pointers and ints but no std::string, because an R
// error jumps out without running destructors; base stays with the caller and must outlive the
// call.
brelmora_test::RCall write_through_entry(const double *mat, Sizes s,
                                         const std::string &base) {
  char *name = const_cast<char *>(base.c_str());
  return run_in_r([=]() mutable {
    BUGSoutwrap(mat, &s.H, &s.R, &s.niter, &name, &s.length);
  });
}

// The count includes the descriptor that the directory iterator itself holds while it lists. That
// extra one is in each result, so two counts can be compared, but a single count is not the exact
// number of open files.
int open_descriptors() {
  int count = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace

TEST(BUGSoutwrap, WritesTheSameFilesAsTheWriterForCCallers) {
  TempDir dir;
  // (H + 1) * R * niter = 3 * 2 * 7 = 42 values, which is also the length passed below, so an
  // exact fit has to be accepted.
  std::vector<double> mat(3 * 2 * 7);
  for (size_t i = 0; i < mat.size(); ++i)
    mat[i] = (i % 2 ? -1.0 : 1.0) * (static_cast<double>(i) / 3.0 + 1e-7 * i);
  std::string c_base = dir.file("c");
  std::string r_base = dir.file("r");
  BUGSout(mat.data(), 2, 2, 7, c_base.c_str());
  auto call = write_through_entry(mat.data(), {2, 2, 7, 42}, r_base);
  ASSERT_TRUE(call.ok) << call.message;
  EXPECT_EQ(read_file(r_base + ".ind"), read_file(c_base + ".ind"));
  EXPECT_EQ(read_file(r_base + ".out"), read_file(c_base + ".out"));
}

TEST(BUGSoutwrap, SpellsValuesThatAreNotFiniteAsR) {
  TempDir dir;
  std::string base = dir.file("special");
  // NA_REAL is itself a NaN with a special payload, so a plain isnan test would not tell the first
  // two values apart.
  std::vector<double> mat = {NA_REAL, R_NaN, R_PosInf, R_NegInf, -0.0, 1.5};
  // H = 0 still gives one variable per rookery: (0 + 1) * 1 * 6 = 6 values.
  auto call = write_through_entry(mat.data(), {0, 1, 6, 6}, base);
  ASSERT_TRUE(call.ok) << call.message;
  EXPECT_EQ(read_file(base + ".out"),
            "1 NA\n2 NaN\n3 Inf\n4 -Inf\n5 -0.000000\n6 1.500000\n");
  EXPECT_EQ(read_file(base + ".ind"), "var1 1 6\n");
}

TEST(BUGSoutwrap, BadSizesAreRErrorsBeforeAnyFileIsTouched) {
  struct Case {
    Sizes sizes;
    std::string message;
  };
  const std::string negative = "H, R, niter and the matrix length must be at least 0";
  // In the last case the true product is 2^31 * (2^31 - 1)^2, about 2^93. Cut to a signed 64-bit
  // number it would be -2^63 + 2^31, which is negative, and a length of 4 would then pass as
  // enough.
  std::vector<Case> cases = {
      {{-1, 1, 1, 10}, negative},
      {{1, -2, 1, 10}, negative},
      {{1, 1, -3, 10}, negative},
      {{1, 1, 1, -1}, negative},
      // One value short of (H + 1) * R * niter = 12.
      {{2, 2, 2, 11}, "the matrix holds 11 values, fewer than (H + 1) * R * niter"},
      // A product beyond 64 bits must not wrap into a small count.
      {{INT_MAX, INT_MAX, INT_MAX, 4},
       "the matrix holds 4 values, fewer than (H + 1) * R * niter"},
  };
  std::vector<double> mat(10, 0.5);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    std::string base = dir.file("draws");
    // The old index shows whether a refused call had already opened its files, since opening for
    // writing would have emptied it.
    write_file(base + ".ind", "kept\n");
    auto call = write_through_entry(mat.data(), c.sizes, base);
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.message, c.message);
    EXPECT_EQ(read_file(base + ".ind"), "kept\n");
    EXPECT_FALSE(file_exists(base + ".out"));
  }
}

TEST(BUGSoutwrap, FilesThatCannotBeOpenedOrWrittenAreRErrors) {
  TempDir dir;
  std::vector<double> mat = {0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3};
  // Taken before the first failure and compared after the last one, so a file left open on one of
  // the error paths in between shows up as a higher count.
  int before = open_descriptors();

  std::string nowhere = dir.file("no-such-directory/draws");
  auto call = write_through_entry(mat.data(), {2, 1, 3, 9}, nowhere);
  EXPECT_FALSE(call.ok);
  EXPECT_EQ(call.message, "Can't open output file " + nowhere + ".ind");

  // A directory in place of the output file: the index is created, empty.
  std::string blocked = dir.file("blocked");
  std::filesystem::create_directory(blocked + ".out");
  call = write_through_entry(mat.data(), {2, 1, 3, 9}, blocked);
  EXPECT_FALSE(call.ok);
  EXPECT_EQ(call.message, "Can't open output file " + blocked + ".out");
  EXPECT_EQ(read_file(blocked + ".ind"), "");

  if (access("/dev/full", W_OK) == 0) {
    std::string full = dir.file("full");
    // Through the link the open succeeds and the failure comes with the data, possibly not before
    // a buffer is flushed.
    std::filesystem::create_symlink("/dev/full", full + ".out");
    call = write_through_entry(mat.data(), {2, 1, 3, 9}, full);
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.message, "Can't write output file " + full + ".out");
    EXPECT_EQ(read_file(full + ".ind"), "var1 1 3\nvar2 4 6\nvar3 7 9\n");

    // A failed index file is reported before the output file is closed.
    std::string full_index = dir.file("full-index");
    std::filesystem::create_symlink("/dev/full", full_index + ".ind");
    call = write_through_entry(mat.data(), {2, 1, 3, 9}, full_index);
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.message, "Can't write output file " + full_index + ".ind");
  }
  EXPECT_EQ(open_descriptors(), before);
}
