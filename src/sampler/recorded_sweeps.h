// Which sweeps of a run are recorded, shared by the one-pool sampler and
// the chain of several pools.
#ifndef BRELMORA_SAMPLER_RECORDED_SWEEPS_H
#define BRELMORA_SAMPLER_RECORDED_SWEEPS_H

namespace brelmora {

// The sweeps a run records: it >= burnin, 0 <= it < total and
// (it - burnin) a multiple of thin. The q-th of them, counted from
// burnin in steps of thin, is q_first + k for the k-th recorded sweep.
struct RecordedSweeps {
  long long q_first = 0;
  long long count = 0;
};

// thin must be at least 1.
RecordedSweeps recorded_sweeps(int burnin, int total, int thin);

}  // namespace brelmora

#endif
