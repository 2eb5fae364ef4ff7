// Sweeps per second of the Gibbs sampler against its floor: the very same
// sequence of Rf_rgamma and Rf_rbinom calls (same parameters, same order),
// replayed in a plain loop with R's generator state held open.
//
// The program defines Rf_rgamma and Rf_rbinom itself, so that the
// sampler's calls come here; a recording pass logs each call's parameters,
// and otherwise they pass straight on to R's functions. The floor's loop
// calls the same two functions, so both sides pay that pass-through.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <R_ext/Random.h>
#include <Rembedded.h>
#include <Rinternals.h>
#define R_INTERFACE_PTRS 1
#define CSTACK_DEFNS 1
#include <Rinterface.h>

#include "brelmora.h"
#include "r_boundary.h"

namespace {

using Deviate = double (*)(double, double);
Deviate r_gamma = nullptr;
Deviate r_binom = nullptr;

struct Call {
  bool binom;
  double a, b;
};
bool recording = false;
std::vector<Call> calls;

}  // namespace

extern "C" double Rf_rgamma(double shape, double scale) {
  if (recording) calls.push_back({false, shape, scale});
  return r_gamma(shape, scale);
}

extern "C" double Rf_rbinom(double size, double prob) {
  if (recording) calls.push_back({true, size, prob});
  return r_binom(size, prob);
}

namespace {

void start_r() {
  setenv("R_HOME", BRELMORA_R_HOME, 0);
  const char *args[] = {"R", "--vanilla", "--silent", "--no-echo"};
  Rf_initEmbeddedR(4, const_cast<char **>(args));
  R_CStackLimit = static_cast<uintptr_t>(-1);
  r_gamma = reinterpret_cast<Deviate>(dlsym(RTLD_NEXT, "Rf_rgamma"));
  r_binom = reinterpret_cast<Deviate>(dlsym(RTLD_NEXT, "Rf_rbinom"));
  if (r_gamma == nullptr || r_binom == nullptr) {
    std::fprintf(stderr, "cannot find R's deviates\n");
    std::exit(1);
  }
}

void set_seed(int seed) {
  SEXP call = PROTECT(Rf_lang2(Rf_install("set.seed"), Rf_ScalarInteger(seed)));
  R_tryEval(call, R_GlobalEnv, nullptr);
  UNPROTECT(1);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A data set of H haplotypes and R rookeries: rookery samples of
// rook_size individuals and a pool of pool_size, spread by a fixed rule.
struct Problem {
  int H, R;
  std::vector<int> pool;
  std::vector<int> rooksamp;  // R rows of stride MAXHAP
};

Problem make_problem(int H, int R, int pool_size, int rook_size) {
  Problem p{H, R, std::vector<int>(H, 0), std::vector<int>(MAXROOK * MAXHAP, 0)};
  for (int i = 0; i < pool_size; ++i) p.pool[(i * 7 + i / H) % H] += 1;
  for (int r = 0; r < R; ++r)
    for (int i = 0; i < rook_size; ++i) p.rooksamp[r * MAXHAP + (r * 3 + i * i) % H] += 1;
  return p;
}

double time_sampler(const Problem &p, int sweeps, std::vector<double> &outmat) {
  std::vector<float> dprior(MAXROOK, -1.0f), fval0(MAXROOK), freq0(MAXROOK * MAXHAP);
  auto start = std::chrono::steady_clock::now();
  int status = gibbs(p.H, p.R, 1.0f, 0, sweeps, p.pool.data(), p.rooksamp.data(), -1, 1,
                     dprior.data(), outmat.data(), 0, "", 1, 0, 0, fval0.data(), freq0.data());
  double elapsed = seconds_since(start);
  if (status != 0) {
    std::fprintf(stderr, "sampler status %d\n", status);
    std::exit(1);
  }
  return elapsed;
}

double time_floor() {
  auto start = std::chrono::steady_clock::now();
  GetRNGstate();
  double sink = 0;
  for (const Call &c : calls) sink += c.binom ? Rf_rbinom(c.a, c.b) : Rf_rgamma(c.a, c.b);
  PutRNGstate();
  double elapsed = seconds_since(start);
  if (sink == -1) std::puts("");  // keeps the draws alive
  return elapsed;
}

// Returns the sampler's time over the floor's, each the best of 9 runs.
double bench(int H, int R, int pool_size, int rook_size, int sweeps) {
  Problem p = make_problem(H, R, pool_size, rook_size);
  std::vector<double> outmat(static_cast<size_t>(sweeps) * R * (H + 1));
  calls.clear();
  set_seed(1);
  recording = true;
  time_sampler(p, sweeps, outmat);
  recording = false;
  size_t binoms = std::count_if(calls.begin(), calls.end(), [](const Call &c) { return c.binom; });
  double best_sampler = 1e300, best_floor = 1e300;
  for (int rep = 0; rep < 9; ++rep) {
    set_seed(1);
    best_sampler = std::min(best_sampler, time_sampler(p, sweeps, outmat));
    set_seed(1);
    best_floor = std::min(best_floor, time_floor());
  }
  std::printf("H = %3d, R = %3d, pool %4d: %zu gamma and %zu binomial draws in %d sweeps\n", H,
              R, pool_size, calls.size() - binoms, binoms, sweeps);
  std::printf("  sampler %10.1f sweeps/s   floor %10.1f sweeps/s   ratio %.3f\n",
              sweeps / best_sampler, sweeps / best_floor, best_sampler / best_floor);
  return best_sampler / best_floor;
}

void call_interrupt_check(void *) {
  try {
    for (int i = 0; i < 1000000; ++i) brelmora::check_user_interrupt();
  } catch (...) {
  }
}

void bench_interrupt_check() {
  auto start = std::chrono::steady_clock::now();
  call_interrupt_check(nullptr);
  std::printf("one look for a user interrupt: %.0f ns\n", seconds_since(start) * 1e3);
}

}  // namespace

int main() {
  start_r();
  double small = bench(20, 10, 200, 50, 20000);
  bench(100, 100, 1000, 100, 200);
  bench_interrupt_check();
  std::printf("target: ratio at most 1.15 at H = 20, R = 10: %s\n",
              small <= 1.15 ? "met" : "NOT met");
  return 0;
}
