// Where the recorded draws go: a column-major matrix of draws (rows of
// R * (H + 1) values, contributions first, then the frequencies of rookery
// 0, 1, ...) and/or the trace files.
#ifndef BRELMORA_SAMPLER_ONE_POOL_RECORDER_H
#define BRELMORA_SAMPLER_ONE_POOL_RECORDER_H

#include "sampler/one_pool/one_pool_model.h"
#include "sampler/recorded_sweeps.h"
#include "sampler/trace_files.h"

namespace brelmora {

class OnePoolRecorder {
 public:
  // Sweep q (counted from burnin in steps of thin) goes to row q - q_first
  // of the matrix, when that row is one of its rows.
  OnePoolRecorder(int burnin, int thin, long long rows, long long q_first,
           double *matrix, TraceFiles *files)
      : burnin_(burnin), thin_(thin), rows_(rows), q_first_(q_first),
        matrix_(matrix), files_(files) {}

  // Records the state after sweep `it` when that sweep is one to record.
  void after_sweep(int it, const OnePoolState &state, int H, int R);

 private:
  void write_row(long long row, const OnePoolState &state, int H, int R);

  int burnin_;
  int thin_;  // at least 1
  long long rows_;
  long long q_first_;
  double *matrix_;     // null when no matrix records
  TraceFiles *files_;  // null when no files record
};

}  // namespace brelmora

#endif
