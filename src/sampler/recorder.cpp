#include "sampler/recorder.h"

#include <cstddef>

namespace brelmora {

RecordedSweeps recorded_sweeps(int burnin, int total, int thin) {
  // 64 bits: it - burnin overflows an int when burnin is very negative.
  long long first = burnin;
  if (first < 0) first += (-first + thin - 1) / thin * thin;
  RecordedSweeps sweeps;
  sweeps.q_first = (first - burnin) / thin;
  if (first < total) sweeps.count = (total - 1 - first) / thin + 1;
  return sweeps;
}

void Recorder::after_sweep(int it, const ChainState &state, int H, int R) {
  if (it < burnin_) return;
  long long since = static_cast<long long>(it) - burnin_;
  if (since % thin_ != 0) return;
  if (files_ != nullptr) files_->write(state, H, R);
  long long row = since / thin_ - q_first_;
  // When thin does not divide total - burnin, the .C path's last recorded
  // draw falls one row past its matrix, which has no room for it.
  if (matrix_ != nullptr && R >= 1 && row >= 0 && row < rows_)
    write_row(row, state, H, R);
}

void Recorder::write_row(long long row, const ChainState &state, int H, int R) {
  const std::ptrdiff_t rows = rows_;
  double *out = matrix_ + row;
  for (int r = 0; r < R; ++r) out[r * rows] = state.fval[r];
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h)
      out[(R + static_cast<std::ptrdiff_t>(r) * H + h) * rows] =
          state.rookfreqval[r * MAXHAP + h];
}

}  // namespace brelmora
