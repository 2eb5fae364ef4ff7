/*
 * Turns each recorded sweep into a row of draws and a running sum of assignment probabilities.
 * After a sweep that passes the burnin and thin test, the state goes to the output matrices and
 * each pool animal's normalised theta-times-ratio values are added to a private animal-by-animal
 * buffer. The buffer reaches the caller's matrix only in finish, so an interrupted run leaves that
 * matrix without these sums.
 */
#include "sampler/genotype_recorder.h"

#include <cstddef>

namespace brelmora {
namespace {

// products = theta * ratio and their sum, and then sums += products / sum;
// four values at a time, so that the compiler's vectorisation of
// straight-line code takes them in vector registers.
void add_probabilities(const float *theta, const double *__restrict ratio, int R,
                       double *__restrict products, double *__restrict sums) {
  // Each lane keeps its own partial sum; the leftovers join lane 0. With R = 6, sources 0 to 3
  // fill the four lanes and sources 4 and 5 are added to partial[0].
  double partial[4] = {0.0, 0.0, 0.0, 0.0};
  int r = 0;
  for (; r + 4 <= R; r += 4)
    for (int k = 0; k < 4; ++k) {
      products[r + k] = static_cast<double>(theta[r + k]) * ratio[r + k];
      partial[k] += products[r + k];
    }
  for (; r < R; ++r) {
    products[r] = static_cast<double>(theta[r]) * ratio[r];
    partial[0] += products[r];
  }
  // One division serves all R values; it needs at least one positive product.
  const double scale = 1.0 / ((partial[0] + partial[1]) + (partial[2] + partial[3]));
  for (r = 0; r + 4 <= R; r += 4)
    for (int k = 0; k < 4; ++k) sums[r + k] += products[r + k] * scale;
  for (; r < R; ++r) sums[r] += products[r] * scale;
}

}  // namespace

GenotypeRecorder::GenotypeRecorder(const GenotypeModel &model, int burnin, int thin,
                                   const MixtureOutputs &outputs)
    : model_(model), burnin_(burnin), thin_(thin), out_(outputs),
      sums_(static_cast<size_t>(model.animals.N) * model.R),
      products_(static_cast<size_t>(model.R)) {}

void GenotypeRecorder::after_sweep(int it, const MixtureState &state,
                                   const GenotypeWork &work) {
  long long row = 0;
  if (!recorded_sweep(it, burnin_, thin_, row)) return;
  write_draw_row(out_, row, state, model_);
  add_assignment(state, work);
}

void GenotypeRecorder::add_assignment(const MixtureState &s, const GenotypeWork &work) {
  const int R = model_.R;
  double *products = products_.data();
  for (int j = 0; j < model_.M; ++j) {
    const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    for (int k = model_.pool_start[j]; k < model_.pool_start[j + 1]; ++k) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(model_.members[k]) * R;
      add_probabilities(theta, work.ratios.data() + at, R, products, sums_.data() + at);
    }
  }
}

void GenotypeRecorder::finish() {
  const int R = model_.R;
  const std::ptrdiff_t N = model_.animals.N;
  // Transposes while adding: animal i's value for source r moves from i * R + r to i + r * N. A
  // second call would add the sums twice.
  for (std::ptrdiff_t i = 0; i < N; ++i)
    for (int r = 0; r < R; ++r) out_.assignment[i + r * N] += sums_[i * R + r];
}

}  // namespace brelmora
