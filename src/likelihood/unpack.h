// Unpacking of the likelihood's packed parameter vector into rookery
// frequencies and pool frequencies.
#ifndef BRELMORA_UNPACK_H
#define BRELMORA_UNPACK_H

namespace brelmora {

// How the values of the packed parameter vector are laid out.
struct ParameterLayout {
  bool transformed;  // blocks of m - 1 stored values instead of m proportions
  bool coordinates;  // transformed values are coordinates, not fractions
};

// Reads the contributions and the R rookery rows of H frequencies from par,
// writes the rows into rookfreqval (row stride 100) and the pool
// frequencies sum_r contribution[r] * rookfreqval[r][h] into poolfreq.
// R < 1 writes H zero pool frequencies. R above 100, H above 100, and H < 1
// in the transformed layout (no slot for the remainder) write nothing.
void unpack_parameters(const double *par, int R, int H, ParameterLayout layout,
                       double *poolfreq, double *rookfreqval);

}  // namespace brelmora

#endif
