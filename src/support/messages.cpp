// Messages on the standard error stream: a warning that lets the process go
// on, and a fatal message that ends it.
#include <cstdio>
#include <cstdlib>

#include "brelmora.h"

extern "C" int WarnError(const char *message, int code) {
  return std::fprintf(stderr, "%d: %s\n", code, message);
}

extern "C" void FatalError(const char *message, int exit_status) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(exit_status);
}
