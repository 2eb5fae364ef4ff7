// Opening a file named by a base name and an extension, ending the process
// when it cannot be opened.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brelmora.h"

namespace {

// The joined name in storage of its own length, so that no base name is too
// long for it; null when that storage cannot be had.
char *join_name(const char *base, const char *ext) {
  size_t base_length = std::strlen(base);
  size_t ext_length = std::strlen(ext);
  char *name = static_cast<char *>(std::malloc(base_length + ext_length + 1));
  if (name == nullptr) return nullptr;
  std::memcpy(name, base, base_length);
  std::memcpy(name + base_length, ext, ext_length + 1);
  return name;
}

}  // namespace

extern "C" FILE *tryfile(const char *base, const char *ext, int for_writing,
                         int exit_status) {
  const char *word = for_writing ? "output" : "input";
  FILE *stream = nullptr;
  char *name = join_name(base, ext);
  if (name != nullptr) {
    stream = std::fopen(name, for_writing ? "w" : "r");
    std::free(name);
  }
  if (stream == nullptr) {
    // The message ends in its own line end and is followed by an empty line.
    // It is printed from the parts, so it holds the whole name.
    std::fprintf(stderr, "Can't open %s file %s%s\n\n", word, base, ext);
    std::exit(exit_status);
  }
  return stream;
}
