// Where the chain records a kept sweep: the rows of its result matrices
// (column-major, one row per recorded sweep). What a path records per
// animal (the sums of the assignment probabilities) is the path's.
#ifndef BRELMORA_SAMPLER_CHAIN_RECORDER_H
#define BRELMORA_SAMPLER_CHAIN_RECORDER_H

#include "sampler/chain_model.h"
#include "sampler/chain_state.h"

namespace brelmora {

struct ChainOutputs {
  long long kept = 0;               // rows of the matrices
  double *contributions = nullptr;  // kept x M*R, pool after pool
  double *frequencies = nullptr;    // kept x R*F, source after source; or null
  double *hyper = nullptr;          // kept x the prior's columns; or null
  // The sums of the assignment probabilities over the recorded sweeps, as
  // the path lays them out.
  double *assignment = nullptr;
};

// Whether sweep `it` is recorded (it >= burnin, (it - burnin) a multiple
// of thin), and into which row; thin must be at least 1.
bool recorded_sweep(int it, int burnin, int thin, long long &row);

// Writes the state's contributions, frequencies (when kept) and prior's
// parameters (when it records any) into that row, if it is one of the
// outputs' rows.
void write_draw_row(const ChainOutputs &outputs, long long row, const ChainState &state,
                    const ChainModel &model);

}  // namespace brelmora

#endif
