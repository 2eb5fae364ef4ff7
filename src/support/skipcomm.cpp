// Reading the next line of input that is not a comment.
#include <cstdio>

#include "brelmora.h"

namespace {

int leading_blanks(const char *line) {
  int k = 0;
  while (line[k] == ' ' || line[k] == '\t') ++k;
  return k;
}

}  // namespace

extern "C" int skipcomm(FILE *stream, char *buffer, int size) {
  // A buffer without room for one character and its terminator reads
  // nothing: it is left empty (when it has room for the terminator).
  if (size < 2) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  for (;;) {
    if (std::fgets(buffer, size, stream) == nullptr) {
      buffer[0] = '\0';
      return 0;
    }
    int k = leading_blanks(buffer);
    if (buffer[k] != '#') return k;
  }
}
