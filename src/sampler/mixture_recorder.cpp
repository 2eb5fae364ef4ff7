/*
 * Turns the chain's state after a sweep into output: a trace record, a row of the result matrices
 * and an addition to the running assignment sums. The burn-in and thinning rule decides first
 * whether the sweep counts and which row it gets, and a sweep it rejects leaves no mark anywhere.
 * The sums are only ever added to, so their memory must hold zeros before the first sweep.
 */
#include "sampler/mixture_recorder.h"

#include <algorithm>
#include <cstddef>

#include "sampler/contribution_draw.h"

namespace brelmora {
namespace {

// Writes count floats as doubles into one row of a column-major matrix.
void write_matrix_row(double *matrix, long long rows, long long row,
                      const float *values, long long count) {
  // Neighbours in a row lie rows elements apart: with 100 rows, row 3 fills elements 3, 103, 203
  // and so on.
  double *out = matrix + row;
  for (long long c = 0; c < count; ++c) out[c * rows] = values[c];
}

}  // namespace

MixtureRecorder::MixtureRecorder(const MixtureModel &model, int burnin,
                                 int thin, const MixtureOutputs &outputs,
                                 TraceFiles *files)
    : model_(model), burnin_(burnin), thin_(thin), out_(outputs),
      files_(files), pool_frequencies_(static_cast<size_t>(model.H)) {}

bool recorded_sweep(int it, int burnin, int thin, long long &row) {
  if (it < burnin) return false;
  const long long since = static_cast<long long>(it) - burnin;
  // With burnin 10 and thin 5, sweeps 10, 15 and 20 go to rows 0, 1 and 2, and sweep 12 is
  // skipped.
  if (since % thin != 0) return false;
  row = since / thin;
  return true;
}

void write_draw_row(const MixtureOutputs &o, long long row, const MixtureState &s,
                    const ContributionModel &model) {
  // This bound guards the matrices alone; the trace record and the assignment sums do not depend
  // on it.
  if (row >= o.kept) return;
  const long long rows = o.kept;
  write_matrix_row(o.contributions, rows, row, s.theta.data(),
                   static_cast<long long>(s.theta.size()));
  if (o.frequencies != nullptr)
    write_matrix_row(o.frequencies, rows, row, s.q.data(),
                     static_cast<long long>(s.q.size()));
  if (o.hyper != nullptr) record_prior(model, s, o.hyper + row, rows);
}

void MixtureRecorder::after_sweep(int it, const MixtureState &state) {
  long long row = 0;
  if (!recorded_sweep(it, burnin_, thin_, row)) return;
  if (files_ != nullptr)
    files_->write(state.theta.data(), static_cast<long long>(state.theta.size()),
                  state.q.data(), static_cast<long long>(state.q.size()));
  write_draw_row(out_, row, state, model_);
  add_assignment(state);
}

// Sources in the outer loop, haplotypes inside, so that every pass runs
// along a source's frequencies and a column of the sums.
void MixtureRecorder::add_assignment(const MixtureState &s) {
  const int H = model_.H, R = model_.R;
  const std::ptrdiff_t hr = static_cast<std::ptrdiff_t>(H) * R;
  double *pool_frequency = pool_frequencies_.data();
  for (int j = 0; j < model_.M; ++j) {
    const float *theta = s.theta.data() + static_cast<std::ptrdiff_t>(j) * R;
    std::fill(pool_frequencies_.begin(), pool_frequencies_.end(), 0.0);
    for (int r = 0; r < R; ++r) {
      const float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * H;
      for (int h = 0; h < H; ++h)
        pool_frequency[h] += static_cast<double>(theta[r]) * q[h];
    }
    double *sums = out_.assignment + j * hr;
    for (int r = 0; r < R; ++r) {
      const float *q = s.q.data() + static_cast<std::ptrdiff_t>(r) * H;
      const double share = theta[r];
      double *column = sums + static_cast<std::ptrdiff_t>(r) * H;
      // With contributions 0.75 and 0.25 and frequencies 0.2 and 0.4, the pool frequency is 0.25
      // and the sources gain 0.6 and 0.4.
      for (int h = 0; h < H; ++h) column[h] += share * q[h] / pool_frequency[h];
    }
  }
}

}  // namespace brelmora
