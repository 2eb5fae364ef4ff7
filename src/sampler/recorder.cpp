#include "sampler/recorder.h"

#include <cstddef>

namespace brelmora {

void Recorder::after_sweep(int it, const ChainState &state, int H, int R) {
  if (it < burnin_) return;
  // 64 bits: it - burnin overflows an int when burnin is very negative.
  long long since = static_cast<long long>(it) - burnin_;
  if (since % thin_ != 0) return;
  if (files_ != nullptr) files_->write(state, H, R);
  long long q = since / thin_;
  // When thin does not divide total - burnin, the last recorded draw falls
  // one row past the matrix; the matrix has no room for it.
  if (matrix_ != nullptr && R >= 1 && q < nrec_) write_row(q, state, H, R);
}

void Recorder::write_row(long long q, const ChainState &state, int H, int R) {
  const std::ptrdiff_t rows = nrec_;
  double *row = matrix_ + q;
  for (int r = 0; r < R; ++r) row[r * rows] = state.fval[r];
  for (int r = 0; r < R; ++r)
    for (int h = 0; h < H; ++h)
      row[(R + static_cast<std::ptrdiff_t>(r) * H + h) * rows] =
          state.rookfreqval[r * MAXHAP + h];
}

}  // namespace brelmora
