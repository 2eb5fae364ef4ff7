#include "sampler/driver/dialogue.h"

#include <cstdio>

#include "sampler/driver/int_answer.h"

namespace brelmora {
namespace driver {
namespace {

int read_answer(const char *answer) {
  int value = 0;
  if (!read_int_answer(stdin, value)) throw UnreadableAnswer(answer);
  return value;
}

void read_counts(int *values, int count, const char *answer) {
  for (int i = 0; i < count; ++i) values[i] = read_answer(answer);
}

// The counts of the pool and of every rookery. Sizes beyond the arrays are
// left for the sampler to refuse; no count is read for them.
void ask_counts(Answers &a) {
  if (a.H > MAXHAP || a.R > MAXROOK) return;
  std::printf("Enter hap samples from pooled pop (%d)\n", a.H);
  read_counts(a.poolsamp, a.H, "a pool count");
  for (int r = 0; r < a.R; ++r) {
    std::printf("Hap samples from rookery %d:\n", r + 1);
    read_counts(a.rooksamp + r * MAXHAP, a.H, "a rookery count");
  }
}

}  // namespace

void ask(Answers &a) {
  std::puts("Enter # haps, # rooks:");
  a.H = read_answer("the number of haplotypes");
  a.R = read_answer("the number of rookeries");
  ask_counts(a);
  std::puts("startfval (0 for equal contribs, 1<=n<=R for biased contrib):");
  a.startfval = read_answer("startfval");
  std::puts("burn-in, total, thinning factor:");
  a.burnin = read_answer("the burn-in");
  a.total = read_answer("the total number of sweeps");
  a.thin = read_answer("the thinning factor");
}

}  // namespace driver
}  // namespace brelmora
