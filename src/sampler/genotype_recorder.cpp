#include "sampler/genotype_recorder.h"

#include <cstddef>

namespace brelmora {

void GenotypeRecorder::after_sweep(int it, const MixtureState &state,
                                   const GenotypeWork &work) {
  long long row = 0;
  if (!recorded_sweep(it, burnin_, thin_, row)) return;
  write_draw_row(out_, row, state, model_.R);
  add_assignment(state, work);
}

void GenotypeRecorder::add_assignment(const MixtureState &s, const GenotypeWork &work) {
  const int R = model_.R;
  const std::ptrdiff_t N = model_.animals.N;
  for (int j = 0; j < model_.M; ++j) {
    const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    for (int k = model_.pool_start[j]; k < model_.pool_start[j + 1]; ++k) {
      const int i = model_.members[k];
      const double *ratio = work.ratios.data() + static_cast<std::ptrdiff_t>(i) * R;
      double total = 0.0;
      for (int r = 0; r < R; ++r) total += static_cast<double>(theta[r]) * ratio[r];
      double *sums = out_.assignment + i;
      for (int r = 0; r < R; ++r) sums[r * N] += static_cast<double>(theta[r]) * ratio[r] / total;
    }
  }
}

}  // namespace brelmora
