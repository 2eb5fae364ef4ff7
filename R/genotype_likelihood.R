# The compiled likelihood of multi-locus genotypes: the log predictive
# probability of every animal's typed loci under every source given its
# sample, and the mean and variance of that log probability per locus.

# Log predictive probabilities, animals x sources, of the genotypes
# `codes` (rows of 2L allele codes). leave_out[i] = r takes animal i's own
# alleles out of source r's sample first (0: none).
genotype_loglik <- function(codes, data, prior_values,
                            leave_out = integer(nrow(codes)), threads = 1L) {
  storage.mode(codes) <- "integer"
  out <- .Call(C_genotype_loglik, codes, data$ploidy, data$n_alleles,
               data$source_counts, as.double(prior_values),
               as.integer(leave_out), as.integer(threads))
  dimnames(out) <- list(NULL, data$sources)
  out
}

# The mean and the variance, loci x sources, of the log probability of a
# genotype drawn from each source's predictive distribution at each locus.
genotype_moments <- function(data, prior_values) {
  .Call(C_genotype_moments, data$ploidy, data$n_alleles, data$source_counts,
        as.double(prior_values))
}

# Posterior probabilities of the sources from log likelihoods (rows) under
# equal prior weights.
normalised_rows <- function(loglik) {
  top <- loglik[cbind(seq_len(nrow(loglik)), max.col(loglik, "first"))]
  weight <- exp(loglik - top)
  weight / rowSums(weight)
}
