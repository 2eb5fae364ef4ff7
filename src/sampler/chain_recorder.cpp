/*
 * Picks the sweeps to keep and spreads the state of a kept sweep over one row of the result
 * matrices. run_chain asks recorded_sweep for the row before it calls write_draw_row.
 */
#include "sampler/chain_recorder.h"

#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

// Writes count floats as doubles into one row of a column-major matrix.
void write_matrix_row(double *matrix, long long rows, long long row,
                      const float *values, long long count) {
  // Neighbours in a row lie `rows` elements apart: with 100 rows, row 3 of column 2 is element
  // 203.
  double *out = matrix + row;
  for (long long c = 0; c < count; ++c) out[c * rows] = values[c];
}

}  // namespace

// With burnin 10 and thin 5, sweeps 10, 15 and 20 give rows 0, 1 and 2. On false, row keeps its
// old value.
bool recorded_sweep(int it, int burnin, int thin, long long &row) {
  if (it < burnin) return false;
  const long long since = static_cast<long long>(it) - burnin;
  if (since % thin != 0) return false;
  row = since / thin;
  return true;
}

void write_draw_row(const ChainOutputs &o, long long row, const ChainState &s,
                    const ChainModel &model) {
  if (row >= o.kept) return;
  const long long rows = o.kept;
  write_matrix_row(o.contributions, rows, row, s.theta.data(),
                   static_cast<long long>(s.theta.size()));
  if (o.frequencies != nullptr)
    write_matrix_row(o.frequencies, rows, row, s.q.data(),
                     static_cast<long long>(s.q.size()));
  if (o.hyper != nullptr) record_prior(model.prior, s.prior, model.R, o.hyper + row, rows);
}

}  // namespace brelmora
