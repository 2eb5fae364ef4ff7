// The statuses that a sampler run returns.
#ifndef BRELMORA_SAMPLER_STATUS_H
#define BRELMORA_SAMPLER_STATUS_H

namespace brelmora {

enum GibbsStatus {
  kCompleted = 0,
  kOverCapacity = 1,       // H or R above 100
  kMissingData = 2,        // no haplotype, or an empty rookery sample
  kBadStart = 3,           // startfval above R
  kBadThin = 4,            // thin below 1
  kTraceFileFailed = 5,    // a trace file could not be created
  kNoStorage = 6,          // the sampler's own matrix could not be obtained
  kTraceWriteFailed = 7,   // a write to a trace file failed
  kDeviateError = 8        // a deviate's error ended the run (.Call entry)
};

}  // namespace brelmora

#endif
