// brelmora-gibbs: runs the Gibbs sampler from answers typed on standard
// input and writes the trace files corvalin-out.bot and corvalin-out.frq in
// the working directory.
//
// The sampler draws through R's generator and prints through R's console,
// so the program starts an embedded R of its own. R's home comes from the
// R_HOME environment variable, or else from the R this program was built
// against.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <Rembedded.h>
#include <Rinternals.h>

#include "brelmora.h"

namespace {

// Everything the dialogue asks, and the fixed choices for the rest.
struct Run {
  int H = 0;
  int R = 0;
  int poolsamp[MAXHAP] = {0};
  int rooksamp[MAXROOK * MAXHAP] = {0};
  int startfval = 0;
  int burnin = 0;
  int total = 0;
  int thin = 1;
  // A negative first entry asks the sampler for its default prior 1/R.
  float dprior[MAXROOK] = {-1.0f};
  float fval0[MAXROOK] = {0.0f};
  float rookfreqval0[MAXROOK * MAXHAP] = {0.0f};
};

[[noreturn]] void unreadable(const char *answer) {
  std::fprintf(stderr, "brelmora-gibbs: could not read %s\n", answer);
  std::exit(1);
}

int read_int(const char *answer) {
  int value = 0;
  if (std::scanf("%d", &value) != 1) unreadable(answer);
  return value;
}

// Burn-in and total are read as long integers; the sampler takes ints.
int read_long_as_int(const char *answer) {
  long value = 0;
  if (std::scanf("%ld", &value) != 1 || value < INT_MIN || value > INT_MAX)
    unreadable(answer);
  return static_cast<int>(value);
}

void read_counts(int *row, int H, const char *answer) {
  for (int h = 0; h < H; ++h) row[h] = read_int(answer);
}

void ask(Run &run) {
  std::puts("Enter # haps, # rooks:");
  run.H = read_int("the number of haplotypes");
  run.R = read_int("the number of rookeries");
  // Sizes beyond the arrays are left for the sampler to refuse; no count is
  // read for them.
  bool fits = run.H <= MAXHAP && run.R <= MAXROOK;
  if (fits) {
    std::printf("Enter hap samples from pooled pop (%d)\n", run.H);
    read_counts(run.poolsamp, run.H, "a pool count");
    for (int r = 0; r < run.R; ++r) {
      std::printf("Hap samples from rookery %d:\n", r + 1);
      read_counts(run.rooksamp + r * MAXHAP, run.H, "a rookery count");
    }
  }
  std::puts("startfval (0 for equal contribs, 1<=n<=R for biased contrib):");
  run.startfval = read_int("startfval");
  std::puts("burn-in, total, thinning factor:");
  run.burnin = read_long_as_int("the burn-in");
  run.total = read_long_as_int("the total number of sweeps");
  run.thin = read_int("the thinning factor");
}

void start_r() {
  if (std::getenv("R_HOME") == nullptr) setenv("R_HOME", BRELMORA_R_HOME, 1);
  const char *args[] = {"brelmora-gibbs", "--vanilla", "--silent", "--no-echo"};
  Rf_initEmbeddedR(4, const_cast<char **>(args));
}

void run_sampler(void *data) {
  Run &run = *static_cast<Run *>(data);
  gibbs(run.H, run.R, 1.0f, run.burnin, run.total, run.poolsamp, run.rooksamp,
        run.startfval, run.thin, run.dprior, nullptr, 1, "corvalin-out", 0,
        1000, 0, run.fval0, run.rookfreqval0);
}

}  // namespace

int main() {
  static Run run;
  ask(run);
  std::fflush(stdout);
  start_r();
  // An R error inside the run (R prints it) ends the program with status 1.
  Rboolean completed = R_ToplevelExec(run_sampler, &run);
  std::fflush(stdout);
  std::exit(completed ? 0 : 1);
}
