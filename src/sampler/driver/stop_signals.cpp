/*
 * Routes both signals to a handler that does nothing but set R's pending-interrupt flag, so no
 * other work happens in signal context.
 */
#include "sampler/driver/stop_signals.h"

#include <signal.h>

#include <cstring>

#include <Rinternals.h>
#include <R_ext/GraphicsEngine.h>  // declares R_interrupts_pending

namespace brelmora {
namespace driver {
namespace {

extern "C" void mark_interrupt_pending(int) { R_interrupts_pending = 1; }

void mark_interrupt_on(int signal_number) {
  struct sigaction current;
  // A signal already set to SIG_IGN is left alone; if the query fails, the handler is installed
  // anyway.
  if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
    return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = mark_interrupt_pending;
  sigemptyset(&action.sa_mask);
  // Lets a restartable system call, such as a blocking read, resume after the handler.
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void treat_stop_signals_as_interrupts() {
  mark_interrupt_on(SIGTERM);
  mark_interrupt_on(SIGHUP);
}

}  // namespace driver
}  // namespace brelmora
