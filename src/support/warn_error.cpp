// The warning message on the standard error stream; the process goes on.
#include <cstdio>

#include "brelmora.h"

extern "C" int WarnError(const char *message, int code) {
  return std::fprintf(stderr, "%d: %s\n", code, message);
}
