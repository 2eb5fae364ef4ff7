// SIGTERM and SIGHUP end a run as SIGINT (Ctrl-C) does.
#ifndef BRELMORA_DRIVER_STOP_SIGNALS_H
#define BRELMORA_DRIVER_STOP_SIGNALS_H

namespace brelmora {
namespace driver {

// From here on SIGTERM and SIGHUP mark a user interrupt as pending, as R's
// own SIGINT handler does, instead of ending the process at once: the
// sampler, which looks for an interrupt between two sweeps, then stops with
// its trace files' lines complete and the files closed, and the program
// exits with status 3. A signal that the program was started ignoring (as
// nohup starts it for SIGHUP) stays ignored. Call once R has started.
void treat_stop_signals_as_interrupts();

}  // namespace driver
}  // namespace brelmora

#endif
