#include "sampler/one_pool/one_pool_recorder.h"

#include <cstddef>

namespace brelmora {

void OnePoolRecorder::after_sweep(int it, const OnePoolState &state, int H, int R) {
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

void OnePoolRecorder::write_row(long long row, const OnePoolState &state, int H, int R) {
  const std::ptrdiff_t rows = rows_;
  double *out = matrix_ + row;
  for (int r = 0; r < R; ++r) out[r * rows] = state.fval[r];
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h)
      out[(R + static_cast<std::ptrdiff_t>(r) * H + h) * rows] =
          state.rookfreqval[r * MAXHAP + h];
}

}  // namespace brelmora
