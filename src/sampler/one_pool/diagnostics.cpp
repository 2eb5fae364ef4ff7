/*
 * Writes the sampler's arrays to R's console with Rprintf, one line per matrix row, and changes
 * none of them.
 */
#include "sampler/one_pool/diagnostics.h"

#include <R_ext/Print.h>

namespace brelmora {
namespace {

void print_floats(const float *values, int count) {
  for (int i = 0; i < count; ++i) Rprintf("%f ", static_cast<double>(values[i]));
}

void print_ints(const int *values, int count) {
  for (int i = 0; i < count; ++i) Rprintf("%d ", values[i]);
}

}  // namespace

void print_flagged_dump(const OnePoolModel &m, const OnePoolState &s, const OnePoolWork &work) {
  Rprintf("\npoolsamp: ");
  print_ints(m.poolsamp, m.H);
  Rprintf("\nw:\n");
  // Rows of w and tmpmat start MAXROOK apart however small R is, so only each row's first R
  // entries are printed; rookfreqval is laid out the other way, by rookery with stride MAXHAP.
  for (int j = 0; j < m.H; ++j) {
    print_floats(work.w + j * MAXROOK, m.R);
    Rprintf("\n");
  }
  Rprintf("\ntmpmat:\n");
  for (int j = 0; j < m.H; ++j) {
    print_ints(work.tmpmat + j * MAXROOK, m.R);
    Rprintf("\n");
  }
  Rprintf("\nrookfreqval:\n");
  for (int r = 0; r < m.R; ++r) {
    print_floats(s.rookfreqval + r * MAXHAP, m.H);
    Rprintf("\n");
  }
  Rprintf("\nfval:\n");
  print_floats(s.fval, m.R);
  Rprintf("\npoolfreq:\n");
  print_floats(work.poolfreq, m.H);
  Rprintf("\n");
}

}  // namespace brelmora
