// The console program brelmora-gibbs, driven through its standard input in a
// fresh working directory per run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_files.h"

using brelmora_test::file_exists;
using brelmora_test::lines_of;
using brelmora_test::read_file;
using brelmora_test::write_file;

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  std::string dir;
};

ProgramRun run_driver(const std::string &input) {
  ProgramRun run;
  char dir[] = "/tmp/brelmora-driver-XXXXXX";
  if (mkdtemp(dir) == nullptr) return run;
  run.dir = dir;
  write_file(run.dir + "/answers", input);
  std::string command = "cd '" + run.dir + "' && '" BRELMORA_GIBBS_PROGRAM
                        "' < answers > stdout 2> stderr";
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_file(run.dir + "/stdout");
  run.err = read_file(run.dir + "/stderr");
  return run;
}

// Counts the values of a trace line, each of which is followed by a blank.
int values_in(const std::string &line) {
  int values = 0;
  for (char c : line) values += c == ' ';
  return values;
}

}  // namespace

TEST(Driver, RunsTheDialogueAndWritesBothTraceFiles) {
  ProgramRun run = run_driver("3 2\n5 0 1\n2 2 2\n1 4 4\n0\n100 1100 10\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Enter # haps, # rooks:\n"
            "Enter hap samples from pooled pop (3)\n"
            "Hap samples from rookery 1:\n"
            "Hap samples from rookery 2:\n"
            "startfval (0 for equal contribs, 1<=n<=R for biased contrib):\n"
            "burn-in, total, thinning factor:\n"
            "it. 0\n"
            "it. 1000\n");
  std::vector<std::string> bot = lines_of(read_file(run.dir + "/corvalin-out.bot"));
  std::vector<std::string> frq = lines_of(read_file(run.dir + "/corvalin-out.frq"));
  ASSERT_EQ(bot.size(), 100u);
  ASSERT_EQ(frq.size(), 100u);
  for (size_t i = 0; i < bot.size(); ++i) {
    EXPECT_EQ(values_in(bot[i]), 2) << "line " << i << ": " << bot[i];
    EXPECT_EQ(values_in(frq[i]), 6) << "line " << i << ": " << frq[i];
    double a = 0, b = 0;
    ASSERT_EQ(std::sscanf(bot[i].c_str(), "%lf %lf", &a, &b), 2);
    EXPECT_NEAR(a + b, 1.0, 1e-6);
  }
}

TEST(Driver, RejectedRunsExitZeroWithTheSamplersMessage) {
  struct Case {
    const char *input;
    const char *message;
  };
  const Case cases[] = {
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n3\n0 10 1\n",
       "startfval must be between 0 and R\n"},
      {"0 2\n0\n0 10 1\n", "Can't do Gibbs with all-missing loci ...\n"},
      {"101 2\n0\n0 10 1\n", "# haplotypes (101) exceeds maximum (100)\n"},
      {"2 101\n0\n0 10 1\n", "# rookeries (101) exceeds maximum (100)\n"},
  };
  for (const Case &c : cases) {
    ProgramRun run = run_driver(c.input);
    EXPECT_EQ(run.status, 0) << c.input << run.err;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_EQ(read_file(run.dir + "/corvalin-out.bot"), "");
    EXPECT_EQ(read_file(run.dir + "/corvalin-out.frq"), "");
    EXPECT_TRUE(file_exists(run.dir + "/corvalin-out.bot"));
  }
}

TEST(Driver, NoHaplotypesPrintsEveryHeadingAndReadsNoCounts) {
  ProgramRun run = run_driver("0 2\n0\n0 10 1\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Enter # haps, # rooks:\n"
            "Enter hap samples from pooled pop (0)\n"
            "Hap samples from rookery 1:\n"
            "Hap samples from rookery 2:\n"
            "startfval (0 for equal contribs, 1<=n<=R for biased contrib):\n"
            "burn-in, total, thinning factor:\n"
            "Can't do Gibbs with all-missing loci ...\n");
}

TEST(Driver, SizesBeyondCapacityReadNoCounts) {
  // Only startfval and the three run settings follow the sizes.
  ProgramRun run = run_driver("150 2\n0\n0 10 1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Enter hap samples"), std::string::npos);
  EXPECT_NE(run.out.find("# haplotypes (150) exceeds maximum (100)\n"),
            std::string::npos);
}

TEST(Driver, UnreadableOrMissingAnswersStopBeforeTheRun) {
  struct Case {
    const char *input;
    const char *answer;
  };
  const Case cases[] = {
      {"", "the number of haplotypes"},
      {"x 2\n", "the number of haplotypes"},
      {"3\n", "the number of rookeries"},
      {"3 2\n5 0\n", "a pool count"},
      {"3 2\n5 0 1\n2 2 2\n1 4 oops\n", "a rookery count"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n", "startfval"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n0\n100\n", "the total number of sweeps"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n0\n100 1100\n", "the thinning factor"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n0\n99999999999 1100 10\n", "the burn-in"},
  };
  for (const Case &c : cases) {
    ProgramRun run = run_driver(c.input);
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(run.err, std::string("brelmora-gibbs: could not read ") + c.answer + "\n")
        << c.input;
    EXPECT_FALSE(file_exists(run.dir + "/corvalin-out.bot")) << c.input;
    EXPECT_FALSE(file_exists(run.dir + "/corvalin-out.frq")) << c.input;
  }
}

TEST(Driver, AnRErrorInsideTheRunEndsWithItsMessageAndStatusOne) {
  // A single rookery: the first assignment draw refuses one category.
  ProgramRun run = run_driver("2 1\n3 4\n5 6\n0\n0 10 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ncat <= 1"), std::string::npos) << run.err;
}
