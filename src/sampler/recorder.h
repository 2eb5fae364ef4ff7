// Where the recorded draws go: the column-major matrix of draws (nrec rows
// of R * (H + 1) values, contributions first, then the frequencies of
// rookery 0, 1, ...) or the trace files.
#ifndef BRELMORA_SAMPLER_RECORDER_H
#define BRELMORA_SAMPLER_RECORDER_H

#include "sampler/model.h"
#include "sampler/trace_files.h"

namespace brelmora {

class Recorder {
 public:
  Recorder(int burnin, int thin, long long nrec, double *matrix, TraceFiles *files)
      : burnin_(burnin), thin_(thin), nrec_(nrec), matrix_(matrix), files_(files) {}

  // Records the state after sweep `it` when that sweep is one to record.
  void after_sweep(int it, const ChainState &state, int H, int R);

 private:
  void write_row(long long q, const ChainState &state, int H, int R);

  int burnin_;
  int thin_;  // at least 1
  long long nrec_;
  double *matrix_;     // null when recording into the files
  TraceFiles *files_;  // null when recording into the matrix
};

}  // namespace brelmora

#endif
