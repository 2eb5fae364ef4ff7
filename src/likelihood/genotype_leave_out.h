// Leave-one-out genotype likelihoods: an animal of a source sample scored
// under its own source once its own alleles are taken out of that source's
// counts, so that it does not vouch for itself.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_LEAVE_OUT_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_LEAVE_OUT_H

#include "likelihood/genotype_layout.h"
#include "likelihood/genotype_tables.h"

namespace brelmora {

// The predictive log-probability of animal i's typed loci under source r
// (0-based) from r's counts (S x R column-major) less the animal's own
// gene copies (two per diploid locus, one per haploid one) and the prior.
// Throws RError naming `name` when a count would go below 0: the animal
// cannot be part of that source's sample.
double leave_one_out_log_likelihood(const GenotypeLayout &layout,
                                    const CodedAnimals &animals, int i,
                                    const int *counts, const double *prior,
                                    const PredictiveLogs &logs, int r,
                                    const char *name);

}  // namespace brelmora

#endif
