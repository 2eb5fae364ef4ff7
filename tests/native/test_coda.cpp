// The CODA writer and tryfile: exact file contents, the read-back by the
// coda package in the embedded R, and the exits of the failure paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "brelmora.h"
#include "embedded_r.h"
#include "test_files.h"

using brelmora_test::deparse_r;
using brelmora_test::eval_r;
using brelmora_test::eval_r_number;
using brelmora_test::literal_regex;
using brelmora_test::read_file;
using brelmora_test::TempDir;
using brelmora_test::write_file;

namespace {

// Reads base.out and base.ind with coda into the R variable `x`.
void read_back_in_r(const std::string &base) {
  eval_r("x <- coda::read.coda('" + base + ".out', '" + base +
         ".ind', quiet = TRUE)");
}

// Sends a matrix to R as `m`, niter rows, with every digit of the doubles.
void send_matrix_to_r(const std::vector<double> &mat, int niter) {
  std::string code = "m <- matrix(c(";
  char number[32];
  for (size_t i = 0; i < mat.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%.17g", i ? ", " : "", mat[i]);
    code += number;
  }
  code += "), nrow = " + std::to_string(niter) + ")";
  eval_r(code);
}

bool coda_available() {
  return eval_r_number("requireNamespace('coda', quietly = TRUE)") == 1;
}

}  // namespace

TEST(BUGSout, WritesIndexAndOutputLineByLine) {
  TempDir dir;
  std::string base = dir.file("draws");
  std::vector<double> mat = {0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3};
  BUGSout(mat.data(), 2, 1, 3, base.c_str());
  EXPECT_EQ(read_file(base + ".ind"), "var1 1 3\nvar2 4 6\nvar3 7 9\n");
  EXPECT_EQ(read_file(base + ".out"),
            "1 0.250000\n2 0.500000\n3 0.750000\n"
            "1 1.000000\n2 2.000000\n3 3.000000\n"
            "1 0.100000\n2 0.200000\n3 0.300000\n");
}

TEST(BUGSout, CodaReadsBackTheMatrixAndItsLayout) {
  if (!coda_available()) GTEST_SKIP() << "the coda package is not installed";
  struct Case {
    int H, R, niter;
  };
  // (coda itself cannot read a chain of one iteration.)
  for (Case c : {Case{2, 1, 3}, Case{3, 2, 50}, Case{1, 4, 2}}) {
    SCOPED_TRACE("H=" + std::to_string(c.H) + " R=" + std::to_string(c.R) +
                 " niter=" + std::to_string(c.niter));
    int nvar = (c.H + 1) * c.R;
    std::vector<double> mat(static_cast<size_t>(nvar) * c.niter);
    // Values of both signs and several magnitudes, most not representable
    // in six decimals.
    for (size_t i = 0; i < mat.size(); ++i)
      mat[i] = (i % 3 == 0 ? -1.0 : 1.0) * (static_cast<double>(i) / 7.0 + 1e-3 * i * i);
    TempDir dir;
    std::string base = dir.file("coda");
    BUGSout(mat.data(), c.H, c.R, c.niter, base.c_str());

    send_matrix_to_r(mat, c.niter);
    read_back_in_r(base);
    EXPECT_EQ(eval_r_number("coda::nvar(x)"), nvar);
    EXPECT_EQ(eval_r_number("coda::niter(x)"), c.niter);
    EXPECT_EQ(deparse_r("coda::varnames(x)"),
              deparse_r("paste0('var', seq_len(" + std::to_string(nvar) + "))"));
    EXPECT_EQ(deparse_r("as.numeric(time(x))"),
              deparse_r("as.numeric(seq_len(" + std::to_string(c.niter) + "))"));
    // Six decimals: every value within half a unit of the sixth.
    EXPECT_LE(eval_r_number("max(abs(unclass(x) - m))"), 5e-7 + 1e-12);
    EXPECT_EQ(eval_r_number("max(abs(round(unclass(x), 6) - round(m, 6)))"), 0);
  }
}

TEST(BUGSout, NoRookeriesLeavesTwoEmptiedFiles) {
  TempDir dir;
  std::string base = dir.file("empty");
  write_file(base + ".ind", "old index\n");
  write_file(base + ".out", "old output\n");
  double unused = 1.0;
  BUGSout(&unused, 3, 0, 5, base.c_str());
  EXPECT_EQ(read_file(base + ".ind"), "");
  EXPECT_EQ(read_file(base + ".out"), "");
}

TEST(BUGSout, NoIterationsGivesEmptyRangesAndNoOutput) {
  TempDir dir;
  std::string base = dir.file("none");
  BUGSout(nullptr, 2, 1, 0, base.c_str());
  EXPECT_EQ(read_file(base + ".ind"), "var1 1 0\nvar2 1 0\nvar3 1 0\n");
  EXPECT_EQ(read_file(base + ".out"), "");
}

TEST(BUGSout, NamesLongerThanAnyFixedBufferAreWrittenWhole) {
  if (!coda_available()) GTEST_SKIP() << "the coda package is not installed";
  TempDir dir;
  // A joined name of more than 300 characters through nested directories,
  // each component well within the file system's limit.
  std::string path = dir.path();
  for (int i = 0; i < 5; ++i) {
    path += "/" + std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directory(path);
  }
  std::string base = path + "/chain";
  ASSERT_GT(base.size() + 4, 300u);
  std::vector<double> mat = {0.125, 0.875, 0.5, 0.5};
  BUGSout(mat.data(), 1, 1, 2, base.c_str());
  send_matrix_to_r(mat, 2);
  read_back_in_r(base);
  EXPECT_LE(eval_r_number("max(abs(unclass(x) - m))"), 5e-7);
}

TEST(BUGSoutDeathTest, MissingDirectoryEndsWithStatusOne) {
  TempDir dir;
  std::string base = dir.file("no-such-directory/draws");
  double value = 1.0;
  EXPECT_EXIT(BUGSout(&value, 0, 1, 1, base.c_str()),
              testing::ExitedWithCode(1),
              "^" + literal_regex("Can't open output file " + base + ".ind\n\n") + "$");
}

TEST(BUGSoutDeathTest, UnopenableOutputFileEndsWithStatusTwo) {
  TempDir dir;
  std::string base = dir.file("draws");
  // A directory in place of the output file cannot be opened for writing.
  std::filesystem::create_directory(base + ".out");
  double value = 1.0;
  EXPECT_EXIT(BUGSout(&value, 0, 1, 1, base.c_str()),
              testing::ExitedWithCode(2),
              "^" + literal_regex("Can't open output file " + base + ".out\n\n") + "$");
  // The index file was created, and nothing was written to it.
  EXPECT_EQ(read_file(base + ".ind"), "");
}

TEST(BUGSoutDeathTest, FailedWriteIsNotTakenForACompleteFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  std::string base = dir.file("draws");
  // Every write to /dev/full fails with "no space left on device".
  std::filesystem::create_symlink("/dev/full", base + ".out");
  std::vector<double> mat = {0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3};
  EXPECT_EXIT(BUGSout(mat.data(), 2, 1, 3, base.c_str()),
              testing::ExitedWithCode(2),
              "^" + literal_regex("Can't write output file " + base + ".out\n\n") + "$");
  EXPECT_EQ(read_file(base + ".ind"), "var1 1 3\nvar2 4 6\nvar3 7 9\n");
}

TEST(Tryfile, OpensForReadingAndForWriting) {
  TempDir dir;
  std::string base = dir.file("data");
  write_file(base + ".txt", "old contents\n");
  FILE *in = tryfile(base.c_str(), ".txt", 0, 5);
  char line[64] = {0};
  ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
  EXPECT_STREQ(line, "old contents\n");
  std::fclose(in);

  FILE *out = tryfile(base.c_str(), ".txt", 1, 5);
  std::fputs("new\n", out);
  std::fclose(out);
  EXPECT_EQ(read_file(base + ".txt"), "new\n");
}

TEST(TryfileDeathTest, FailureNamesTheFileAndExitsWithTheCallersStatus) {
  TempDir dir;
  std::string missing = dir.file("missing");
  EXPECT_EXIT(tryfile(missing.c_str(), ".dat", 0, 5), testing::ExitedWithCode(5),
              "^" + literal_regex("Can't open input file " + missing + ".dat\n\n") + "$");
  std::string nowhere = dir.file("no-dir/file");
  EXPECT_EXIT(tryfile(nowhere.c_str(), ".dat", 7, 9), testing::ExitedWithCode(9),
              "^" + literal_regex("Can't open output file " + nowhere + ".dat\n\n") + "$");
}

TEST(TryfileDeathTest, NameBeyondThePathLimitIsShownWhole) {
  TempDir dir;
  std::string base = dir.file(std::string(5000, 'n'));
  EXPECT_EXIT(tryfile(base.c_str(), ".ind", 1, 1), testing::ExitedWithCode(1),
              "^" + literal_regex("Can't open output file " + base + ".ind\n\n") + "$");
}
