// The exit statuses of brelmora-gibbs.
#ifndef BRELMORA_DRIVER_EXIT_STATUS_H
#define BRELMORA_DRIVER_EXIT_STATUS_H

namespace brelmora {
namespace driver {

enum ExitStatus {
  kExitCompleted = 0,  // the run completed
  kExitBadInput = 1,   // a bad answer or command-line argument
  kExitTraceFile = 2,  // a trace file could not be created or written
  kExitRejected = 3    // the sampler refused the run, or an R error ended it
};

// The exit status for a run that returned the sampler status gibbs_status.
ExitStatus exit_status_of(int gibbs_status);

}  // namespace driver
}  // namespace brelmora

#endif
