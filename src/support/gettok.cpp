// Reading up to max_values numbers from a line of blank-, comma- or
// tab-separated tokens.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brelmora.h"

namespace {

const char *skip_space(const char *text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
    ++text;
  return text;
}

}  // namespace

extern "C" unsigned int gettok(char *string, unsigned int max_values,
                               float *values) {
  unsigned int count = 0;
  if (max_values == 0) return 0;  // no slot to fill; the string is not split
  for (char *token = std::strtok(string, " ,\t"); token != nullptr;
       token = std::strtok(nullptr, " ,\t")) {
    // A token of white space only (the line end) gives no value.
    const char *start = skip_space(token);
    if (*start == '\0') continue;
    // "%f" decides whether the token holds a number: a prefix such as "0x"
    // that strtof would take as 0 is refused by it, and ends the scan. The
    // conversion is not stored, so a number beyond the float range is no
    // undefined behaviour; strtof then gives the same value, infinity for
    // such a number.
    int matched = -1;
    std::sscanf(start, "%*f%n", &matched);
    if (matched < 0) return count;  // not a number: the scan ends here
    values[count++] = std::strtof(start, nullptr);
    if (count == max_values) return count;
  }
  return count;
}
