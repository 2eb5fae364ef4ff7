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
  // recorded sweeps of theta_jr q_rh / sum_s theta_js q_sh. (The sampler of
  // genotypes writes its own sums, one row per pool animal.)
  double *assignment = nullptr;
};

// Whether sweep `it` is recorded (it >= burnin, (it - burnin) a multiple
// of thin), and into which row; thin must be at least 1.
bool recorded_sweep(int it, int burnin, int thin, long long &row);

// Writes the state's contributions, frequencies (when kept) and
// prior's parameters (when it records any) into that row, if it is one of
// the outputs' rows. Shared with the sampler of genotypes.
void write_draw_row(const MixtureOutputs &outputs, long long row,
                    const MixtureState &state, const ContributionModel &model);

class MixtureRecorder {
 public:
  // Records the sweeps it >= burnin with (it - burnin) a multiple of thin.
  // files is null when there are none.
  MixtureRecorder(const MixtureModel &model, int burnin, int thin,
                  const MixtureOutputs &outputs, TraceFiles *files);

  // Records the state after sweep `it` when that sweep is one to record.
  void after_sweep(int it, const MixtureState &state);

 private:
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
