// The console program brelmora-gibbs, run as a child process on answers
// written to a file, in a fresh directory per run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_files.h"

using brelmora_test::file_exists;
using brelmora_test::lines_of;
using brelmora_test::read_file;
using brelmora_test::TempDir;
using brelmora_test::write_file;

namespace {

// How the program is started: its arguments, the shell redirections of its
// standard streams (the files answers, stdout and stderr of the run's
// directory stand for $A, $O and $E), shell commands run beforehand in the
// run's directory (they may change the directory the program runs in), and
// environment settings.
struct Launch {
  std::string arguments;
  std::string streams = "< $A > $O 2> $E";
  std::string prepare = "true";
  std::string environment;
};

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  std::string dir;

  // A trace file written in the run's directory.
  std::string trace(const char *extension) const {
    return dir + "/corvalin-out" + extension;
  }
};

std::string quoted(const std::string &text) { return "'" + text + "'"; }

std::string replace_all(std::string text, const std::string &from,
                        const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string read_if_there(const std::string &name) {
  return file_exists(name) ? read_file(name) : "";
}

ProgramRun run_driver(const TempDir &dir, const std::string &input,
                      const Launch &launch = Launch()) {
  write_file(dir.file("answers"), input);
  std::string streams = launch.streams;
  streams = replace_all(streams, "$A", quoted(dir.file("answers")));
  streams = replace_all(streams, "$O", quoted(dir.file("stdout")));
  streams = replace_all(streams, "$E", quoted(dir.file("stderr")));
  // The program is a command of its own, so that $! in the redirections
  // names it.
  std::string command = "cd " + quoted(dir.path()) + " && " + launch.prepare +
                        " || exit 99; " + launch.environment +
                        " " BRELMORA_GIBBS_PROGRAM " " + launch.arguments + " " +
                        streams;
  int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_if_there(dir.file("stdout"));
  run.err = read_if_there(dir.file("stderr"));
  run.dir = dir.path();
  return run;
}

// The prompts of a dialogue with H haplotypes and R rookeries that reads
// every answer.
std::string prompts(int H, int R) {
  std::string text = "Enter # haps, # rooks:\n";
  if (H <= 100 && R <= 100) {
    text += "Enter hap samples from pooled pop (" + std::to_string(H) + ")\n";
    for (int r = 1; r <= R; ++r)
      text += "Hap samples from rookery " + std::to_string(r) + ":\n";
  }
  return text +
         "startfval (0 for equal contribs, 1<=n<=R for biased contrib):\n"
         "burn-in, total, thinning factor:\n";
}

// The number of values on a trace line (each followed by one blank), or -1
// when the line holds anything else.
int draws_in(const std::string &line) {
  int values = 0;
  const char *at = line.c_str();
  while (*at != '\0') {
    char *end = nullptr;
    std::strtod(at, &end);
    if (end == at || *end != ' ') return -1;
    ++values;
    at = end + 1;
  }
  return values;
}

// Every line of the file holds exactly the given number of values.
void expect_only_draws(const std::string &name, size_t lines, int values) {
  std::vector<std::string> all = lines_of(read_if_there(name));
  EXPECT_EQ(all.size(), lines) << name;
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(draws_in(all[i]), values) << name << " line " << i << ": " << all[i];
}

// Two rookeries of three haplotypes; sweeps 100, 110, ..., 1090 recorded.
const char kExample[] = "3 2\n5 0 1\n2 2 2\n1 4 4\n0\n100 1100 10\n";
const char kShortRun[] = "3 2\n5 0 1\n2 2 2\n1 4 4\n0\n0 10 1\n";

}  // namespace

TEST(Driver, CompletedRunsWritePromptsProgressAndDraws) {
  struct Case {
    const char *input;
    size_t recorded;
    const char *progress;
  };
  const Case cases[] = {
      {kExample, 100, "it. 0\nit. 1000\n"},
      // Tabs, carriage returns, signs and no final newline.
      {"+3\t2\r\n5 0 1\r\n2 2 2\r\n1 4 4\r\n0\r\n0 10 +1", 10, "it. 0\n"},
      // The smallest int asks for a random start.
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n-2147483648\n0 10 2\n", 5, "it. 0\n"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n2\n0 10 1\n", 10, "it. 0\n"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ProgramRun run = run_driver(dir, c.input);
    EXPECT_EQ(run.status, 0) << c.input << run.err;
    EXPECT_EQ(run.out, prompts(3, 2)) << c.input;
    EXPECT_EQ(run.err, c.progress) << c.input;
    expect_only_draws(run.trace(".bot"), c.recorded, 2);
    expect_only_draws(run.trace(".frq"), c.recorded, 6);
    for (const std::string &line : lines_of(read_if_there(run.trace(".bot")))) {
      double a = 0, b = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &a, &b), 2);
      EXPECT_NEAR(a + b, 1.0, 1e-6) << line;
    }
  }
}

TEST(Driver, RefusedRunsExitThreeWithTheSamplersMessageOnStderr) {
  struct Case {
    const char *input;
    int H, R;
    const char *message;
  };
  const Case cases[] = {
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n3\n0 10 1\n", 3, 2,
       "startfval must be between 0 and R\n"},
      // The largest int is read as it is, not wrapped.
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n2147483647\n0 10 1\n", 3, 2,
       "startfval must be between 0 and R\n"},
      {"3 2\n5 0 1\n0 0 0\n1 4 4\n0\n0 10 1\n", 3, 2,
       "Can't do Gibbs with all-missing loci ...\n"},
      // No pool count is read; every heading is printed all the same.
      {"0 2\n0\n0 10 1\n", 0, 2, "Can't do Gibbs with all-missing loci ...\n"},
      // Sizes beyond capacity read no counts.
      {"101 2\n0\n0 10 1\n", 101, 2, "# haplotypes (101) exceeds maximum (100)\n"},
      {"2 150\n0\n0 10 1\n", 2, 150, "# rookeries (150) exceeds maximum (100)\n"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n0\n0 10 0\n", 3, 2, "thin (0) must be at least 1\n"},
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n0\n0 10 -3\n", 3, 2, "thin (-3) must be at least 1\n"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ProgramRun run = run_driver(dir, c.input);
    EXPECT_EQ(run.status, 3) << c.input;
    EXPECT_EQ(run.out, prompts(c.H, c.R)) << c.input;
    EXPECT_EQ(run.err, c.message) << c.input;
    EXPECT_TRUE(file_exists(run.trace(".bot"))) << c.input;
    EXPECT_EQ(read_if_there(run.trace(".bot")), "") << c.input;
    EXPECT_EQ(read_if_there(run.trace(".frq")), "") << c.input;
  }
}

TEST(Driver, AnRErrorInsideTheRunExitsThreeWithRsMessageOnStderr) {
  struct Case {
    const char *input;
    int H, R;
    const char *message;
  };
  const Case cases[] = {
      // A single rookery: the first assignment draw refuses one category.
      {"2 1\n3 4\n5 6\n0\n0 10 1\n", 2, 1, "ncat <= 1"},
      {"2 2\n-1 3\n1 1\n1 1\n0\n0 10 1\n", 2, 2, "n < 0"},
      {"3 2\n5 0 1\n2 -2 2\n1 4 4\n0\n0 10 1\n", 3, 2, "shape parameter"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ProgramRun run = run_driver(dir, c.input);
    EXPECT_EQ(run.status, 3) << c.input;
    EXPECT_EQ(run.out, prompts(c.H, c.R)) << c.input;
    EXPECT_NE(run.err.find("Error"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// Gives the stop signals their default actions while it lives, so that the
// program started meanwhile inherits no ignored one (under nohup the
// program rightly keeps ignoring SIGHUP, and the run would never stop).
class DefaultStopSignals {
 public:
  DefaultStopSignals() {
    for (int k = 0; k < kCount; ++k) old_[k] = ::signal(kSignals[k], SIG_DFL);
  }
  ~DefaultStopSignals() {
    for (int k = 0; k < kCount; ++k) ::signal(kSignals[k], old_[k]);
  }
  DefaultStopSignals(const DefaultStopSignals &) = delete;
  DefaultStopSignals &operator=(const DefaultStopSignals &) = delete;

 private:
  static constexpr int kCount = 3;
  static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
  sighandler_t old_[kCount];
};

TEST(Driver, AnInterruptedRunExitsThreeWithCompleteLines) {
  // Ctrl-C, a kill and a hang-up all stop the run between two sweeps.
  DefaultStopSignals defaults;
  for (const char *signal : {"INT", "TERM", "HUP"}) {
    TempDir dir;
    Launch launch;
    // Signal once the run has flushed lines to its trace file, most likely
    // with a line cut short in its buffer (or after a minute at most). A
    // watchdog kills a run that the signal did not stop, so that the test
    // fails (exit 137) instead of writing its endless trace files forever.
    launch.streams =
        "< $A > $O 2> $E & pid=$!; i=0; "
        "while [ $i -lt 1200 ] && ! [ -s corvalin-out.bot ]; do sleep 0.05; i=$((i+1)); done; "
        "kill -" + std::string(signal) + " $pid; "
        "( sleep 60; kill -KILL $pid ) > /dev/null 2>&1 & dog=$!; "
        "wait $pid; status=$?; kill $dog 2> /dev/null; exit $status";
    ProgramRun run = run_driver(dir, "3 2\n5 0 1\n2 2 2\n1 4 4\n0\n0 2000000000 1\n", launch);
    EXPECT_EQ(run.status, 3) << signal << ": " << run.err;
    std::vector<std::string> bot = lines_of(read_if_there(run.trace(".bot")));
    EXPECT_GT(bot.size(), 0u) << signal;
    expect_only_draws(run.trace(".bot"), bot.size(), 2);
    expect_only_draws(run.trace(".frq"), bot.size(), 6);
  }
}

TEST(Driver, UnreadableOrMissingAnswersExitOneBeforeAnyFile) {
  struct Case {
    std::string input;
    const char *answer;
  };
  const std::string settings = "3 2\n5 0 1\n2 2 2\n1 4 4\n";
  const Case cases[] = {
      {"", "the number of haplotypes"},
      {"x 2\n", "the number of haplotypes"},
      {"99999999999 2\n", "the number of haplotypes"},
      {std::string("3\0 2\n", 5), "the number of haplotypes"},
      {"3\n", "the number of rookeries"},
      {"3 2147483648\n", "the number of rookeries"},
      {"3 2\n5 0\n", "a pool count"},
      {"3 2\n5 0 3000000000\n", "a pool count"},
      {"3 2\n5 0 1\n2 2 2\n1 4 oops\n", "a rookery count"},
      {"3 2\n5 0 1\n2 2 2\n1 4 -2147483649\n", "a rookery count"},
      {settings, "startfval"},
      {settings + "5x\n0 10 1\n", "startfval"},
      {settings + "1e3\n0 10 1\n", "startfval"},
      {settings + "0x1\n0 10 1\n", "startfval"},
      {settings + "2147483648\n0 10 1\n", "startfval"},
      {settings + std::string(40, '1') + "\n0 10 1\n", "startfval"},
      {settings + "0\n99999999999 1100 10\n", "the burn-in"},
      {settings + "0\n100\n", "the total number of sweeps"},
      {settings + "0\n100 9223372036854775808 10\n", "the total number of sweeps"},
      {settings + "0\n100 1100\n", "the thinning factor"},
      // Cut to 32 bits this would be 1.
      {settings + "0\n100 1100 4294967297\n", "the thinning factor"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ProgramRun run = run_driver(dir, c.input);
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(run.err, std::string("brelmora-gibbs: could not read ") + c.answer + "\n")
        << c.input;
    EXPECT_FALSE(file_exists(run.trace(".bot"))) << c.input;
    EXPECT_FALSE(file_exists(run.trace(".frq"))) << c.input;
  }
}

TEST(Driver, ATraceFileThatCannotBeCreatedOrWrittenExitsTwo) {
  struct Case {
    const char *what;
    Launch launch;
    const char *message;
  };
  Launch missing_directory;
  missing_directory.prepare = "mkdir gone && cd gone && rmdir ../gone";
  Launch unwritable_directory;
  // Not writable even by root.
  unwritable_directory.prepare = "cd /proc";
  Launch bot_is_a_directory;
  bot_is_a_directory.prepare = "mkdir corvalin-out.bot";
  Launch frq_is_a_directory;
  frq_is_a_directory.prepare = "mkdir corvalin-out.frq";
  Launch full_disk;
  full_disk.prepare = "ln -s /dev/full corvalin-out.bot";
  const Case cases[] = {
      {"missing directory", missing_directory,
       "cannot create trace file corvalin-out.bot\n"},
      {"unwritable directory", unwritable_directory,
       "cannot create trace file corvalin-out.bot\n"},
      {".bot a directory", bot_is_a_directory,
       "cannot create trace file corvalin-out.bot\n"},
      {".frq a directory", frq_is_a_directory,
       "cannot create trace file corvalin-out.frq\n"},
      {"full disk", full_disk, "it. 0\nerror writing trace file corvalin-out.bot\n"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    ProgramRun run = run_driver(dir, kShortRun, c.launch);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.out, prompts(3, 2)) << c.what;
    // The shells R starts complain of a missing working directory too.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
}

TEST(Driver, ClosedStandardStreamsNeverReachTheTraceFiles) {
  struct Case {
    const char *what;
    const char *streams;
    const char *input;
    int status;
    size_t recorded;
  };
  const Case cases[] = {
      {"stdout closed", "< $A >&- 2> $E", kExample, 0, 100},
      {"stderr closed", "< $A > $O 2>&-", kExample, 0, 100},
      {"stderr closed, refused run", "< $A > $O 2>&-",
       "3 2\n5 0 1\n2 2 2\n1 4 4\n3\n0 10 1\n", 3, 0},
      {"stdout and stderr closed", "< $A >&- 2>&-", kExample, 0, 100},
  };
  for (const Case &c : cases) {
    TempDir dir;
    Launch launch;
    launch.streams = c.streams;
    ProgramRun run = run_driver(dir, c.input, launch);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_TRUE(file_exists(run.trace(".bot"))) << c.what;
    expect_only_draws(run.trace(".bot"), c.recorded, 2);
    expect_only_draws(run.trace(".frq"), c.recorded, 6);
  }
}

TEST(Driver, AClosedStandardInputIsAnInputError) {
  TempDir dir;
  Launch launch;
  launch.streams = "<&- > $O 2> $E";
  ProgramRun run = run_driver(dir, "", launch);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Enter # haps, # rooks:\n");
  EXPECT_EQ(run.err, "brelmora-gibbs: could not read the number of haplotypes\n");
}

TEST(Driver, EveryRunRemovesRsTemporaryDirectory) {
  struct Case {
    const char *input;
    int status;
  };
  const Case cases[] = {
      {kShortRun, 0},
      {"2 1\n3 4\n5 6\n0\n0 10 1\n", 3},  // an R error
      {"3 2\n5 0 1\n2 2 2\n1 4 4\n3\n0 10 1\n", 3},
  };
  for (const Case &c : cases) {
    TempDir dir;
    Launch launch;
    launch.prepare = "mkdir tmp";
    launch.environment = "TMPDIR=" + quoted(dir.file("tmp"));
    ProgramRun run = run_driver(dir, c.input, launch);
    EXPECT_EQ(run.status, c.status) << c.input << run.err;
    // rmdir removes only an empty directory.
    EXPECT_EQ(std::system(("rmdir " + quoted(dir.file("tmp"))).c_str()), 0)
        << c.input << ": R's temporary directory is left behind";
  }
}

TEST(Driver, HelpDescribesAnswersFilesAndStatusesOnStdout) {
  for (const char *option : {"--help", "-h"}) {
    TempDir dir;
    Launch launch;
    launch.arguments = option;
    ProgramRun run = run_driver(dir, kShortRun, launch);
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.err, "") << option;
    EXPECT_EQ(run.out.rfind("Usage: brelmora-gibbs", 0), 0u) << run.out;
    for (const char *topic : {"startfval", "burnin total thin", "corvalin-out.bot",
                              "corvalin-out.frq", "Exit status", "\n  0  ", "\n  1  ",
                              "\n  2  ", "\n  3  "})
      EXPECT_NE(run.out.find(topic), std::string::npos) << option << ": " << topic;
    // Help runs nothing.
    EXPECT_FALSE(file_exists(run.trace(".bot"))) << option;
  }
}

TEST(Driver, AnUnknownArgumentPrintsTheUsageOnStderrAndExitsOne) {
  TempDir help_dir;
  Launch help;
  help.arguments = "--help";
  const std::string usage = run_driver(help_dir, "", help).out;
  ASSERT_EQ(usage.rfind("Usage: brelmora-gibbs", 0), 0u) << usage;
  for (const char *arguments : {"--bogus", "--help --bogus", "extra"}) {
    TempDir dir;
    Launch launch;
    launch.arguments = arguments;
    ProgramRun run = run_driver(dir, kShortRun, launch);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_NE(run.err.find("brelmora-gibbs: unknown argument '"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(usage), std::string::npos) << arguments;
    EXPECT_FALSE(file_exists(run.trace(".bot"))) << arguments;
  }
}
