// The checked arguments of the .Call entry genotype_run, the genotypes
// path's, and the state an earlier call handed back. Every check throws
// RError of kind argument naming the argument, before any memory of it is
// read that its type and length do not vouch for.
#ifndef BRELMORA_SAMPLER_GENOTYPES_ARGUMENTS_H
#define BRELMORA_SAMPLER_GENOTYPES_ARGUMENTS_H

#include <Rinternals.h>

#include "likelihood/genotype_layout.h"
#include "sampler/chain_arguments.h"
#include "sampler/chain_state.h"

namespace brelmora {

struct GenotypesCall : ChainArguments {
  GenotypeLayout layout;
  int Np = 0;
  const int *pool_alleles = nullptr;   // Np x 2L, column-major
  const int *pool_of = nullptr;        // Np, 1..M
  const int *source_counts = nullptr;  // S x R, column-major
  const double *allele_prior = nullptr;  // S
  int print_every = 0;
  int threads = 1;
};

// The entry's data (pool_alleles, pool_of, M, ploidy, n_alleles,
// source_counts, allele_prior in this order), its prior and its settings,
// which hold threads besides the shared ones.
GenotypesCall read_genotypes_arguments(const SEXP *data, SEXP prior, SEXP settings);

// The state a call handed back as `last` (sampler/chain_last.h), q S x R:
// source r's allele frequencies in column r, each locus's block positive
// and summing to 1.
void read_genotypes_state(SEXP state, const GenotypesCall &call, ChainState &s);

}  // namespace brelmora

#endif
