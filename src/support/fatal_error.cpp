// The fatal message: printed on the standard error stream, then the process
// ends with the caller's status.
#include <cstdio>
#include <cstdlib>

#include "brelmora.h"

extern "C" void FatalError(const char *message, int exit_status) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(exit_status);
}
