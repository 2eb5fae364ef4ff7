// Where the sampler of several pools records: the rows of its result
// matrices (column-major, one row per recorded sweep), the trace files, and
// the sums of the assignment probabilities.
#ifndef BRELMORA_SAMPLER_MIXTURE_RECORDER_H
#define BRELMORA_SAMPLER_MIXTURE_RECORDER_H

#include <vector>

#include "sampler/mixture_model.h"
#include "sampler/trace_files.h"

namespace brelmora {

struct MixtureOutputs {
  long long kept = 0;               // rows of the matrices
  double *contributions = nullptr;  // kept x M*R, pool after pool
  double *frequencies = nullptr;    // kept x R*H, source after source; or null
  double *hyper = nullptr;          // kept x (1 + R): c, then mu; or null
  // H x R x M: for every haplotype h, source r and pool j, the sum over the
  // recorded sweeps of theta_jr q_rh / sum_s theta_js q_sh.
  double *assignment = nullptr;
};

class MixtureRecorder {
 public:
  // Records the sweeps it >= burnin with (it - burnin) a multiple of thin.
  // files is null when there are none.
  MixtureRecorder(const MixtureModel &model, int burnin, int thin,
                  const MixtureOutputs &outputs, TraceFiles *files);

  // Records the state after sweep `it` when that sweep is one to record.
  void after_sweep(int it, const MixtureState &state);

 private:
  void write_row(long long row, const MixtureState &state);
  void add_assignment(const MixtureState &state);

  const MixtureModel &model_;
  int burnin_;
  int thin_;  // at least 1
  MixtureOutputs out_;
  TraceFiles *files_;
  std::vector<double> pool_frequencies_;  // H, of one pool
};

}  // namespace brelmora

#endif
