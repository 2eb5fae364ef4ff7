/*
 * Splits par into a block of R contributions followed by R rows of H frequencies, then mixes the
 * rows by the contributions. read_block and block_length must agree on each block's stored length,
 * or later rows start at the wrong value.
 */
#include "likelihood/unpack.h"

#include <array>

#include "brelmora.h"
#include "transforms/stick.h"

namespace brelmora {
namespace {

// One block of par: m proportions, stored plainly or as m - 1 values.
void read_block(const double *stored, int m, ParameterLayout layout,
                double *out) {
  if (layout.transformed) {
    block_to_proportions(stored, m, layout.coordinates, out);
  } else {
    for (int k = 0; k < m; ++k) out[k] = stored[k];
  }
}

int block_length(ParameterLayout layout, int m) {
  return layout.transformed ? m - 1 : m;
}

}  // namespace

void unpack_parameters(const double *par, int R, int H, ParameterLayout layout,
                       double *poolfreq, double *rookfreqval) {
  if (R > MAXROOK || H > MAXHAP || (layout.transformed && H < 1)) return;
  std::array<double, MAXROOK> fval{};
  read_block(par, R, layout, fval.data());
  // Transformed with R = 3 and H = 4, the rows start at par + 2, + 5 and + 8. With R = 0 the
  // length would be -1, hence the guard.
  const double *block = par + (R > 0 ? block_length(layout, R) : 0);
  for (int r = 0; r < R; ++r) {
    read_block(block, H, layout, rookfreqval + r * MAXHAP);
    block += block_length(layout, H);
  }
  for (int h = 0; h < H; ++h) {
    double sum = 0.0;
    for (int r = 0; r < R; ++r) sum += rookfreqval[r * MAXHAP + h] * fval[r];
    poolfreq[h] = sum;
  }
}

}  // namespace brelmora
