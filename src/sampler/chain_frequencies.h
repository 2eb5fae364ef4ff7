// The source frequencies that every path of the chain floors, and their
// posterior means given the source samples alone, which the conditional
// model keeps fixed.
#ifndef BRELMORA_SAMPLER_CHAIN_FREQUENCIES_H
#define BRELMORA_SAMPLER_CHAIN_FREQUENCIES_H

namespace brelmora {

// The floor of drawn proportions, which the fixed frequencies keep too: a
// class that neither a source's sample nor its prior holds (a prior of 0,
// or one that underflows) would otherwise have frequency 0 in every
// source, and a pool individual that carries it a likelihood of 0; with
// the floor its origin follows the contributions alone.
constexpr float kFrequencyFloor = 1e-30f;

// Writes the posterior means (counts[i] + prior[i]) / total of one block of
// `size` frequencies that sum to 1 (a source's haplotypes, or one locus's
// alleles), computed in double and stored as float, floored. total is
// the block's sum of counts and prior, which each path forms as it always
// has.
template <class Weight>
void write_posterior_means(const int *counts, const Weight *prior, int size, double total,
                           float *q) {
  for (int i = 0; i < size; ++i) {
    q[i] = static_cast<float>((counts[i] + static_cast<double>(prior[i])) / total);
    if (q[i] < kFrequencyFloor) q[i] = kFrequencyFloor;
  }
}

}  // namespace brelmora

#endif
