#include "sampler/one_pool/one_pool_sweep.h"

#include <cstdint>

#include <R_ext/Print.h>

#include "deviates/dirichlet.h"
#include "deviates/multinomial.h"
#include "sampler/one_pool/diagnostics.h"

namespace brelmora {
namespace {

// The sums over rookeries run for all haplotypes side by side (each in its
// own order, rookery 0 first), so that they do not wait on one another.
void compute_pool_frequencies(const OnePoolModel &m, const OnePoolState &s, OnePoolWork &work) {
  double sum[MAXHAP];
  for (int j = 0; j < m.H; ++j) sum[j] = 0.0;
  for (int r = 0; r < m.R; ++r) {
    const float *freq = s.rookfreqval + r * MAXHAP;
    const double share = s.fval[r];
    for (int j = 0; j < m.H; ++j) sum[j] += static_cast<double>(freq[j]) * share;
  }
  for (int j = 0; j < m.H; ++j) work.poolfreq[j] = static_cast<float>(sum[j]);
}

// w[j][r]: the probability that a pool individual of haplotype j comes from
// rookery r. A zero pool frequency with a zero rookery frequency is flagged.
void compute_assignment_probabilities(const OnePoolModel &m, const OnePoolState &s,
                                      OnePoolWork &work) {
  for (int j = 0; j < m.H; ++j) {
    const double pf = work.poolfreq[j];
    float *row = work.w + j * MAXROOK;
    if (pf != 0) {
      for (int r = 0; r < m.R; ++r)
        row[r] = static_cast<float>(
            static_cast<double>(s.rookfreqval[r * MAXHAP + j]) * s.fval[r] / pf);
      continue;
    }
    for (int r = 0; r < m.R; ++r) {
      float freq = s.rookfreqval[r * MAXHAP + j];
      if (freq == 0) {
        Rprintf("flagged w[%d,%d]\n", r, j);
        row[r] = 0.0f;
        work.flagged = true;
      } else {
        row[r] = static_cast<float>(static_cast<double>(freq) * s.fval[r] / pf);
      }
    }
  }
}

void assign_pool(const OnePoolModel &m, OnePoolWork &work) {
  for (int j = 0; j < m.H; ++j)
    draw_multinomial(m.poolsamp[j], work.w + j * MAXROOK, m.R,
                     work.tmpmat + j * MAXROOK, 1);
}

void check_counts(const OnePoolModel &m, OnePoolWork &work) {
  for (int j = 0; j < m.H; ++j)
    for (int r = 0; r < m.R; ++r)
      if (work.tmpmat[j * MAXROOK + r] < 0) {
        Rprintf("flagged tmpmat[%d,%d]\n", j, r);
        work.flagged = true;
      }
}

// Each rookery's total adds the haplotypes' counts in order, every partial
// sum stored as float; the rookeries' totals grow side by side.
void draw_contributions(const OnePoolModel &m, OnePoolState &s, OnePoolWork &work) {
  for (int r = 0; r < m.R; ++r) work.rooktot[r] = 0.0f;
  for (int j = 0; j < m.H; ++j) {
    const int *counts = work.tmpmat + j * MAXROOK;
    for (int r = 0; r < m.R; ++r)
      work.rooktot[r] = static_cast<float>(static_cast<double>(work.rooktot[r]) + counts[r]);
  }
  for (int r = 0; r < m.R; ++r) {
    work.rooktotp[r] = static_cast<float>(static_cast<double>(work.rooktot[r]) + m.dprior[r]);
    if (work.rooktotp[r] < 0) Rprintf("rooktotp<0\n");
  }
  draw_dirichlet(work.rooktotp, m.R, s.fval);
}

void draw_rookery_frequencies(const OnePoolModel &m, OnePoolState &s, OnePoolWork &work) {
  for (int r = 0; r < m.R; ++r) {
    float *post = work.rookpost + r * MAXHAP;
    for (int h = 0; h < m.H; ++h) {
      // Counts are added in 64 bits: the sum of two ints may not fit in one.
      int64_t count = static_cast<int64_t>(m.rooksamp[r * MAXHAP + h]) +
                      work.tmpmat[h * MAXROOK + r];
      post[h] = static_cast<float>(static_cast<double>(count) + m.rookprior[r * MAXHAP + h]);
    }
    draw_dirichlet(post, m.H, s.rookfreqval + r * MAXHAP);
  }
}

}  // namespace

void run_sweep(const OnePoolModel &model, int it, int print_every, OnePoolState &state,
               OnePoolWork &work) {
  if (print_every > 0 && it % print_every == 0) Rprintf("it. %ld\n", static_cast<long>(it));
  if (model.H >= 1) {
    work.flagged = false;
    compute_pool_frequencies(model, state, work);
    compute_assignment_probabilities(model, state, work);
    assign_pool(model, work);
    check_counts(model, work);
    if (work.flagged) print_flagged_dump(model, state, work);
  }
  draw_contributions(model, state, work);
  draw_rookery_frequencies(model, state, work);
}

}  // namespace brelmora
