/*
 * Gets the zeroed block for the draws from calloc and leaves its release to the unique_ptr.
 */
#include "sampler/one_pool/draw_storage.h"

#include <cstddef>
#include <cstdint>

namespace brelmora {

bool DrawStorage::obtain(long long nrec, long long columns) {
  if (nrec <= 0 || columns <= 0) return true;
  // Dividing keeps the test itself from wrapping; past it, the byte count fits in size_t.
  if (static_cast<unsigned long long>(nrec) > SIZE_MAX / sizeof(double) / columns)
    return false;
  block_.reset(static_cast<double *>(
      std::calloc(static_cast<size_t>(nrec) * static_cast<size_t>(columns), sizeof(double))));
  return block_ != nullptr;
}

}  // namespace brelmora
