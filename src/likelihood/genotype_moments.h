// The mean and the variance of log P(G) for a genotype G drawn from a
// source's predictive distribution at one locus (the conditional model's
// probabilities, factor 2 of heterozygotes included). Summed over an
// animal's typed loci they standardise its log-likelihood under a source.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_MOMENTS_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_MOMENTS_H

#include "likelihood/genotype_layout.h"
#include "likelihood/genotype_tables.h"

namespace brelmora {

// mean and variance: L x R column-major (locus l, source r at l + r * L),
// by enumeration of the locus's A_l (haploid) or A_l (A_l + 1) / 2
// (diploid) genotypes.
void genotype_log_moments(const GenotypeLayout &layout, const PredictiveLogs &logs,
                          double *mean, double *variance);

}  // namespace brelmora

#endif
