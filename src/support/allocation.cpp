// Allocation that ends the process when memory runs out. salloc keeps a
// running total of what it handed out, for its failure message.
#include <cstdio>
#include <cstdlib>

#include "brelmora.h"
#include "support/allocation_total.h"

namespace {

// Single precision: exact up to 2^24 bytes, rounded steps above. Nothing is
// subtracted when storage is released.
float total_allocated = 0.0f;

void report_out_of_memory() {
  std::fputs("Sorry: out of memory\n", stderr);
  std::fflush(stderr);
}

}  // namespace

namespace brelmora {

float allocation_total() { return total_allocated; }

}  // namespace brelmora

extern "C" void *scalloc(unsigned int count, unsigned int size) {
  if (count == 0 || size == 0) return nullptr;
  // calloc multiplies in size_t and refuses a product that overflows.
  void *storage = std::calloc(count, size);
  if (storage == nullptr) {
    report_out_of_memory();
    std::exit(12);
  }
  return storage;
}

extern "C" void *salloc(unsigned int size) {
  if (size == 0) return nullptr;
  void *storage = std::malloc(size);
  if (storage == nullptr) {
    report_out_of_memory();
    // %u: a request above 2^31 bytes is shown as the size it was.
    std::fprintf(stderr,
                 "(tried to allocate %u bytes, total allocation so far=%1.0f)\n",
                 size, static_cast<double>(total_allocated));
    std::fflush(stderr);
    std::exit(12);
  }
  total_allocated += static_cast<float>(size);
  return storage;
}
