// The checked arguments that describe genotype data, shared by the .Call
// entries of genotypes. Every check throws RError of kind argument naming
// the argument, before any memory is read that its type and length do not
// vouch for.
#ifndef BRELMORA_LIKELIHOOD_GENOTYPE_ARGUMENTS_H
#define BRELMORA_LIKELIHOOD_GENOTYPE_ARGUMENTS_H

#include <Rinternals.h>

#include "likelihood/genotype_layout.h"

namespace brelmora {

// ploidy (integer, 1 or 2 per locus, at least one locus) and n_alleles
// (integer, one per locus, each >= 1, their sum within an int).
GenotypeLayout read_layout(SEXP ploidy, SEXP n_alleles);

// An integer genotype matrix of 2 L columns; its rows in N. The codes are
// checked as they are coded (code_animals).
const int *genotype_matrix(SEXP x, const char *name, const GenotypeLayout &layout,
                           int &N);

// source_counts: an integer S x R count matrix with R >= 1.
const int *read_source_counts(SEXP x, const GenotypeLayout &layout, int &R);

// allele_prior: S positive, finite doubles.
const double *read_allele_prior(SEXP x, const GenotypeLayout &layout);

// threads: an integer of at least 1.
int read_threads(SEXP x);

}  // namespace brelmora

#endif
