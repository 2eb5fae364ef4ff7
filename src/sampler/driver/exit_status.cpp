#include "sampler/driver/exit_status.h"

#include "sampler/status.h"

namespace brelmora {
namespace driver {

ExitStatus exit_status_of(int gibbs_status) {
  switch (gibbs_status) {
    case kCompleted:
      return kExitCompleted;
    case kTraceFileFailed:
    case kTraceWriteFailed:
      return kExitTraceFile;
    default:
      // Capacity, missing data, startfval and thin; the sampler's own matrix
      // (status 6) is never asked for when the draws go to files.
      return kExitRejected;
  }
}

}  // namespace driver
}  // namespace brelmora
