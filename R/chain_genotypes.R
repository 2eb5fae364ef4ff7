# Multi-locus genotypes (class "msa_genotypes") as fits take them: the
# methods of the generics in chain_generics.R. The checks and the
# preparation of the data are in msa_bayes_genotypes.R.

is_fit_data.msa_genotypes <- function(data) TRUE

bayes_data.msa_genotypes <- function(data, allele_prior, threads,
                                     trace_prefix) {
  allele_prior <- check_allele_prior(allele_prior)
  if (!is.null(trace_prefix)) {
    abort_argument("trace files are written for fits of haplotype counts only",
                   "trace_prefix")
  }
  data <- genotype_fit_data(data, allele_prior)
  list(data = data, pools = data$pools,
       settings = list(allele_prior = allele_prior, threads = threads))
}

data_sources.msa_genotypes <- function(data) data$sources

# The alleles, "<locus>:<allele>", locus after locus.
data_classes.msa_genotypes <- function(data) allele_names(data)

data_description.msa_genotypes <- function(data) {
  sprintf("%d animals typed at %d loci", nrow(data$pool_alleles),
          length(data$loci))
}

chain_problem.msa_genotypes <- function(data, settings) {
  structure(
    c(list(pool_alleles = data$pool_alleles,
           pool_of = as.integer(data$pool_of), M = length(data$pools),
           ploidy = data$ploidy, n_alleles = data$n_alleles,
           source_counts = data$source_counts,
           allele_prior = allele_prior_values(settings$allele_prior, data)),
      chain_model_settings(settings, length(data$sources)),
      list(threads = as.integer(settings$threads))),
    class = c("chain_problem_genotypes", "chain_problem"))
}

# The genotype sampler writes no trace files.
core_run.chain_problem_genotypes <- function(problem, call, start, state,
                                             trace_prefix = NULL) {
  .Call(C_genotype_run, problem$pool_alleles, problem$pool_of, problem$M,
        problem$ploidy, problem$n_alleles, problem$source_counts,
        problem$allele_prior, problem$prior,
        core_settings(problem, call, start, state, threads = problem$threads))
}

# The assignment probabilities A and the likelihood table L are kept by
# pool animal and source; the frequencies C are of the alleles.
fit_memory_sizes.msa_genotypes <- function(data, M) {
  R <- length(data$sources)
  N <- nrow(data$pool_alleles)
  list(R = R, C = nrow(data$source_counts), M = M, A = N * R, L = N * R)
}

checked_fit_data.msa_genotypes <- function(data) {
  check_genotype_data(data, "object")
}

check_type_settings.msa_genotypes <- function(data, settings, not_fit) {
  check_genotype_settings(settings, not_fit)
}

chain_sizes.msa_genotypes <- function(data) {
  list(R = length(data$sources), H = nrow(data$source_counts),
       M = length(data$pools))
}

assignment_dims.msa_genotypes <- function(data) {
  c(nrow(data$pool_alleles), length(data$sources))
}

assignment_summary.msa_genotypes <- function(data, mean, pools) {
  matrix(mean, nrow(data$pool_alleles),
         dimnames = list(id = data$pool_id, source = data$sources))
}

# A fit of genotypes whose sources have groups adds the draws of the
# reporting units' contributions.
finished_fit.msa_genotypes <- function(data, fit) {
  groups <- data$groups
  if (!is.null(groups)) {
    sources <- data$sources
    members <- split(sources, factor(groups, levels = unique(groups)))
    fit$groups <- group_chains(fit$contributions, fit_pools(fit), sources,
                               members)
  }
  class(fit) <- c("msa_bayes_genotypes", "msa_bayes")
  fit
}

# The source animals' predictive probabilities under the allele prior,
# each left out of its own source's counts. Alleles that no source sample
# shows get no weight under the empirical prior and are left out first.
self_assign_parts.msa_genotypes <- function(data, allele_prior, threads) {
  data <- check_genotype_data(data)
  values <- allele_prior_values(check_allele_prior(allele_prior), data)
  if (any(values == 0)) {
    data$pool_alleles <- data$pool_alleles[0L, , drop = FALSE]
    data[c("pool_of", "pool_id")] <- list(integer(), character())
    data <- without_alleles(data, values > 0)
    values <- values[values > 0]
  }
  loglik <- genotype_loglik(data$source_alleles, data, values,
                            leave_out = data$source_of, threads = threads)
  list(probabilities = normalised_rows(loglik), id = data$source_id,
       source = data$sources[data$source_of], groups = data$groups)
}

baseline_animals.msa_genotypes <- function(data) {
  data <- check_genotype_data(data)
  list(data = data, sources = data$sources, source_of = data$source_of,
       groups = data$groups)
}

assess_fit_args.msa_genotypes <- function(data, allele_prior) {
  list(allele_prior = check_allele_prior(allele_prior))
}

assess_data.msa_genotypes <- function(b, mixture) {
  data <- b$data
  keep <- setdiff(seq_along(b$source_of), mixture)
  data$pool_alleles <- data$source_alleles[mixture, , drop = FALSE]
  data$pool_of <- rep(1L, length(mixture))
  data$pool_id <- data$source_id[mixture]
  data$pools <- "pool"
  data$source_alleles <- data$source_alleles[keep, , drop = FALSE]
  data$source_of <- data$source_of[keep]
  data$source_id <- data$source_id[keep]
  data$source_counts <- allele_counts(data$source_alleles, data$source_of, data)
  data
}

pool_data.msa_genotypes <- function(data, j) {
  mine <- data$pool_of == j
  data$pool_alleles <- data$pool_alleles[mine, , drop = FALSE]
  data$pool_of <- rep(1L, sum(mine))
  data$pool_id <- data$pool_id[mine]
  data$pools <- data$pools[j]
  data
}

# By pool animal and source, the animals in the data's order.
merged_assignment.msa_genotypes <- function(data, sums) {
  total <- matrix(0, nrow(data$pool_alleles), length(data$sources))
  for (j in seq_along(sums)) total[data$pool_of == j, ] <- sums[[j]]
  total
}
