// The entries for R's .Call, registered in init.cpp (R sees them as
// C_<name> without the brelmora_ of the function). Each checks its
// arguments before touching their memory and allocates its result before
// the work; every error reaches R as a classed condition.
#ifndef BRELMORA_CALL_ENTRIES_H
#define BRELMORA_CALL_ENTRIES_H

#include <Rinternals.h>

extern "C" {

SEXP brelmora_capacities();

SEXP brelmora_gibbs_run(SEXP pool, SEXP sources, SEXP prior_scale,
                        SEXP burnin, SEXP total, SEXP thin, SEXP start,
                        SEXP dprior, SEXP fval0, SEXP rookfreqval0,
                        SEXP trace_prefix, SEXP print_every);

// The samplers of several pools take their data, the contributions' prior
// and the run's settings, both named lists (sampler/chain_arguments.h).
SEXP brelmora_mixture_run(SEXP pools, SEXP sources, SEXP prior_scale, SEXP prior,
                          SEXP settings);

SEXP brelmora_genotype_loglik(SEXP alleles, SEXP ploidy, SEXP n_alleles,
                              SEXP source_counts, SEXP allele_prior,
                              SEXP leave_out, SEXP threads);
SEXP brelmora_genotype_moments(SEXP ploidy, SEXP n_alleles, SEXP source_counts,
                               SEXP allele_prior);
SEXP brelmora_genotype_run(SEXP pool_alleles, SEXP pool_of, SEXP M, SEXP ploidy,
                           SEXP n_alleles, SEXP source_counts, SEXP allele_prior,
                           SEXP prior, SEXP settings);

// The loci of a table of genotypes with integer codes in both columns,
// coded as msa_genotypes() codes them (support/integer_loci.h).
SEXP brelmora_integer_loci(SEXP columns, SEXP ploidy, SEXP is_source,
                           SEXP dimnames);

// Pairs of animals whose genotype codes mostly agree (msa_duplicates()).
SEXP brelmora_duplicate_pairs(SEXP codes, SEXP min_loci, SEXP min_match,
                              SEXP threads);

SEXP brelmora_dirichlet_draws(SEXP n, SEXP alpha);
SEXP brelmora_multinomial_draws(SEXP n, SEXP size, SEXP prob);
SEXP brelmora_categorical_draws(SEXP prob, SEXP K, SEXP group);

SEXP brelmora_prop_to_coord(SEXP p);
SEXP brelmora_coord_to_prop(SEXP v, SEXP contin);
SEXP brelmora_remainders(SEXP p);
SEXP brelmora_stick_jacobian(SEXP x, SEXP debug);

SEXP brelmora_nll_packed(SEXP par, SEXP R, SEXP H, SEXP pool, SEXP sources,
                         SEXP contin, SEXP transf, SEXP full, SEXP poolonly,
                         SEXP debug);
SEXP brelmora_nll_plain(SEXP par, SEXP R, SEXP H, SEXP pool, SEXP sources,
                        SEXP debug);

SEXP brelmora_write_coda(SEXP mat, SEXP H, SEXP R, SEXP niter, SEXP base,
                         SEXP names);

}  // extern "C"

#endif
