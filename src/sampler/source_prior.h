// The default Dirichlet prior of every source's haplotype frequencies:
// sqrt(harmonic mean of the source sample sizes) * priorscale * the mean
// over sources of each haplotype's sample frequency, the same row for every
// source. Shared by the one-pool sampler and the sampler of several pools,
// so that both build the same floats.
#ifndef BRELMORA_SAMPLER_SOURCE_PRIOR_H
#define BRELMORA_SAMPLER_SOURCE_PRIOR_H

#include <cstddef>

namespace brelmora {

// counts holds R rows of H source counts, row r at r * stride; every row
// must have a positive total. Writes the H prior parameters into row.
void default_source_prior(const int *counts, std::ptrdiff_t stride, int H,
                          int R, float priorscale, float *row);

}  // namespace brelmora

#endif
