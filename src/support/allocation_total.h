// The running total of salloc, for the library's own tests; not part of the
// public header.
#ifndef BRELMORA_SUPPORT_ALLOCATION_TOTAL_H
#define BRELMORA_SUPPORT_ALLOCATION_TOTAL_H

namespace brelmora {

// Bytes handed out by successful salloc calls since the library was loaded.
float allocation_total();

}  // namespace brelmora

#endif
