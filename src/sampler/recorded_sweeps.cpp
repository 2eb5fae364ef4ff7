#include "sampler/recorded_sweeps.h"

namespace brelmora {

RecordedSweeps recorded_sweeps(int burnin, int total, int thin) {
  // 64 bits: it - burnin overflows an int when burnin is very negative.
  long long first = burnin;
  if (first < 0) first += (-first + thin - 1) / thin * thin;
  RecordedSweeps sweeps;
  sweeps.q_first = (first - burnin) / thin;
  if (first < total) sweeps.count = (total - 1 - first) / thin + 1;
  return sweeps;
}

}  // namespace brelmora
