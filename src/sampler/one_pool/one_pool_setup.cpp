/*
 * Prepares a run: run_gibbs first has the sizes and rookery samples checked, then the priors
 * built, and last the chain's state filled, either fresh or from given values. The order matters,
 * since the fixed-size arrays are indexed by H and R and a fresh start draws from the priors.
 * Refusals are reported to messages and returned as false.
 */
#include "sampler/one_pool/one_pool_setup.h"

#include <cmath>
#include <cstdint>

#include "deviates/dirichlet.h"
#include "sampler/source_prior.h"

namespace brelmora {
namespace {

// Sums in 64 bits, so that large counts cannot overflow to a false 0.
int64_t rookery_size(const int *row, int H) {
  int64_t size = 0;
  for (int h = 0; h < H; ++h) size += row[h];
  return size;
}

}  // namespace

bool check_capacity(int H, int R, RunMessages &messages) {
  if (H > MAXHAP) {
    messages.report("# haplotypes (%d) exceeds maximum (%ld)\n", H,
                    static_cast<long>(MAXHAP));
    return false;
  }
  if (R > MAXROOK) {
    messages.report("# rookeries (%d) exceeds maximum (%ld)\n", R,
                    static_cast<long>(MAXROOK));
    return false;
  }
  return true;
}

// A single rookery whose counts sum to 0 refuses the run, as does H below 1 when there are
// rookeries; R below 1 passes.
bool check_rookery_samples(int H, int R, const int *rooksamp,
                           RunMessages &messages) {
  if (R < 1) return true;
  bool complete = H >= 1;
  for (int r = 0; complete && r < R; ++r)
    complete = rookery_size(rooksamp + r * MAXHAP, H) != 0;
  if (!complete) messages.report("Can't do Gibbs with all-missing loci ...\n");
  return complete;
}

void build_rookery_prior(OnePoolModel &model, float priorscale) {
  const int H = model.H, R = model.R;
  if (R < 1) return;
  default_source_prior(model.rooksamp, MAXHAP, H, R, priorscale, model.rookprior);
  // Every rookery gets a copy of row 0, so all share one prior.
  for (int r = 1; r < R; ++r)
    for (int h = 0; h < H; ++h)
      model.rookprior[r * MAXHAP + h] = model.rookprior[h];
}

// Only dprior[0] is tested, and a negative value there replaces the whole vector: with R = 4, each
// entry becomes 0.25.
void apply_default_contribution_prior(float *dprior, int R) {
  if (R < 1 || !(dprior[0] < 0)) return;
  for (int r = 0; r < R; ++r) dprior[r] = static_cast<float>(1.0 / R);
}

// The frequencies are drawn before startfval is checked, so even a refused start has used random
// deviates.
bool start_fresh(const OnePoolModel &model, int startfval, OnePoolState &state,
                 RunMessages &messages) {
  const int H = model.H, R = model.R;
  for (int r = 0; r < R; ++r)
    draw_dirichlet(model.rookprior + r * MAXHAP, H, state.rookfreqval + r * MAXHAP);
  if (startfval > R) {
    messages.report("startfval must be between 0 and R\n");
    return false;
  }
  if (startfval < 0) {
    draw_dirichlet(model.dprior, R, state.fval);
  } else if (startfval == 0) {
    for (int r = 0; r < R; ++r) state.fval[r] = static_cast<float>(1.0 / R);
  } else {
    // With R = 6 the chosen rookery gets 0.95 and the other five 0.01 each; the test on R avoids
    // dividing by zero. startfval counts rookeries from 1.
    float others = R > 1 ? static_cast<float>(0.05 / (R - 1)) : 0.0f;
    for (int r = 0; r < R; ++r) state.fval[r] = r == startfval - 1 ? 0.95f : others;
  }
  return true;
}

// Takes the given values as they are, drawing nothing.
void start_continued(int H, int R, const float *fval0,
                     const float *rookfreqval0, OnePoolState &state,
                     RunMessages &messages) {
  messages.notice("continuation run\n");
  for (int r = 0; r < R; ++r) {
    state.fval[r] = fval0[r];
    for (int h = 0; h < H; ++h)
      state.rookfreqval[r * MAXHAP + h] = rookfreqval0[r * MAXHAP + h];
  }
}

}  // namespace brelmora
