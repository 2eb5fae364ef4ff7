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

# A fixed number of chains, whatever the number of sources (baselines have
# dozens to hundreds): the first at even contributions, the others each
# from a draw of the contributions' prior on its own stream, which under
# the default Dirichlet(1/R) puts most of every pool on a few sources
# picked at random. The prior is wider than any posterior, so the chains
# start over-dispersed and R-hat can tell whether they met.
default_chain_starts.msa_genotypes <- function(data) {
  c(0L, rep(-1L, genotype_default_chains - 1L))
}

genotype_default_chains <- 4L

data_description.msa_genotypes <- function(data) {
  sprintf("%d animals typed at %d loci", nrow(data$pool_alleles),
          length(data$loci))
}

# The core assigns the pool animals of unknown origin only; the known ones
# enter as fixed counts by source and, under the full model, with their
# alleles in their sources' counts (known_origin.R). The allele prior is
# that of the counts the frequencies are drawn from.
chain_problem.msa_genotypes <- function(data, settings) {
  model <- chain_model_settings(settings, length(data$sources))
  fitted <- genotypes_without_known(data, model$conditional)
  known <- known_by_source(data)
  structure(
    c(list(pool_alleles = fitted$pool_alleles,
           pool_of = as.integer(fitted$pool_of), M = length(data$pools),
           ploidy = data$ploidy, n_alleles = data$n_alleles,
           source_counts = fitted$source_counts,
           allele_prior = allele_prior_values(settings$allele_prior, fitted)),
      model,
      list(threads = as.integer(settings$threads), known = known),
      if (!is.null(known)) {
        list(known_sources = pool_known_sources(data), unknown = fitted$unknown)
      }),
    class = c("chain_problem_genotypes", "chain_problem"))
}

# The genotype sampler writes no trace files. Its assignment sums are
# given for every pool animal, the known ones at their sources.
core_run.chain_problem_genotypes <- function(problem, call, start, state,
                                             trace_prefix = NULL) {
  run <- .Call(C_genotype_run, problem$pool_alleles, problem$pool_of, problem$M,
               problem$ploidy, problem$n_alleles, problem$source_counts,
               problem$allele_prior, problem$prior,
               core_settings(problem, call, start, state, threads = problem$threads,
                             known = problem$known))
  if (!is.null(problem$known)) {
    run$assignment <- assignment_with_known(run$assignment, problem$known_sources,
                                            problem$unknown, run$kept)
  }
  run
}

# The assignment probabilities A are kept by pool animal and source; the
# frequencies C are of the alleles. The working tables L of the native
# path, in numbers of 8 bytes: the likelihood ratios and the sums of the
# assignment probabilities, pool animals x sources; the log-probabilities
# of every distinct genotype that the pool animals carry (at most G, see
# distinct_genotype_bound()) in every source; the logs of the frequencies
# and the counts of assigned alleles, alleles x sources; and the coded
# animals, an int per animal and typed locus and 12 bytes per distinct
# genotype. A fit that needs too much memory is told what to change.
fit_memory_sizes.msa_genotypes <- function(data, M) {
  R <- length(data$sources)
  N <- as.double(nrow(data$pool_alleles))
  S <- as.double(nrow(data$source_counts))
  G <- distinct_genotype_bound(data, N)
  coded <- (4 * N * length(data$loci) + 12 * G + 8 * (N + 1)) / 8
  list(R = R, C = S, M = M, A = N * R,
       L = 2 * N * R + G * R + 2 * S * R + coded, advise = TRUE)
}

# At most as many distinct genotypes as the N pool animals carry at every
# locus: each locus has at most N, and no more than A (A + 1) / 2 pairs of
# its A alleles at a diploid locus, A at a haploid one.
distinct_genotype_bound <- function(data, N) {
  A <- as.double(data$n_alleles)
  pairs <- ifelse(data$ploidy == 2L, A * (A + 1) / 2, A)
  sum(pmin(N, pairs))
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
  probabilities <- normalised_rows(loglik)
  typical <- animal_z(data$source_alleles, data, values, loglik,
                      max.col(probabilities, "first"),
                      leave_out = data$source_of)
  list(probabilities = probabilities, id = data$source_id,
       source = data$sources[data$source_of], groups = data$groups,
       loglik = typical$loglik, z = typical$z)
}

baseline_animals.msa_genotypes <- function(data) {
  data <- check_genotype_data(data)
  list(data = data, sources = data$sources, source_of = data$source_of,
       groups = data$groups)
}

assess_fit_args.msa_genotypes <- function(data, allele_prior) {
  list(allele_prior = check_allele_prior(allele_prior))
}

assess_data.msa_genotypes <- function(b, mixture, removed = mixture) {
  data <- b$data
  keep <- setdiff(seq_along(b$source_of), removed)
  data$pool_alleles <- data$source_alleles[mixture, , drop = FALSE]
  data$pool_of <- rep(1L, length(mixture))
  data$pool_id <- data$source_id[mixture]
  data$pools <- "pool"
  data$pool_known <- NULL
  data$source_alleles <- data$source_alleles[keep, , drop = FALSE]
  data$source_of <- data$source_of[keep]
  data$source_id <- data$source_id[keep]
  data$source_counts <- allele_counts(data$source_alleles, data$source_of, data)
  data
}

# The posterior means of every source's allele frequencies given its
# baseline sample and the fit's allele prior: one matrix alleles x
# sources per locus.
baseline_frequencies.msa_genotypes <- function(fit) {
  data <- fit$data
  prior <- allele_prior_values(fit$settings$allele_prior, data)
  locus <- rep(seq_along(data$loci), data$n_alleles)
  lapply(seq_along(data$loci), function(l) {
    rows <- which(locus == l)
    shares <- data$source_counts[rows, , drop = FALSE] + prior[rows]
    sweep(shares, 2L, colSums(shares), "/")
  })
}

# Every pool animal replaced by one of a source drawn at its pool's
# proportions, with genotypes drawn from that source's frequencies; a
# call missing in the animal it replaces stays missing. Draws: the
# origins pool by pool, then the loci in order, first alleles before
# second ones.
simulated_mixtures.msa_genotypes <- function(data, simulated, frequencies) {
  R <- nrow(simulated)
  origin <- integer(length(data$pool_of))
  for (j in seq_len(ncol(simulated))) {
    animals <- which(data$pool_of == j)
    origin[animals] <- sample.int(R, length(animals), replace = TRUE,
                                  prob = simulated[, j])
  }
  from <- split(seq_along(origin), factor(origin, seq_len(R)))
  draw <- function(f) {
    allele <- integer(length(origin))
    for (r in which(lengths(from) > 0L)) {
      allele[from[[r]]] <- sample.int(nrow(f), length(from[[r]]),
                                      replace = TRUE, prob = f[, r])
    }
    allele
  }
  calls <- data$pool_alleles
  for (l in seq_along(data$loci)) {
    columns <- 2L * l - c(1L, 0L)
    drawn <- cbind(draw(frequencies[[l]]),
                   if (data$ploidy[l] == 2L) draw(frequencies[[l]]) else NA_integer_)
    drawn[is.na(calls[, columns[1L]]), ] <- NA_integer_
    calls[, columns] <- drawn
  }
  data$pool_alleles <- calls
  data
}

pool_data.msa_genotypes <- function(data, j) {
  mine <- data$pool_of == j
  data$pool_alleles <- data$pool_alleles[mine, , drop = FALSE]
  data$pool_of <- rep(1L, sum(mine))
  data$pool_id <- data$pool_id[mine]
  data$pools <- data$pools[j]
  if (!is.null(data$pool_known)) data$pool_known <- data$pool_known[mine]
  data
}

# By pool animal and source, the animals in the data's order.
merged_assignment.msa_genotypes <- function(data, sums) {
  total <- matrix(0, nrow(data$pool_alleles), length(data$sources))
  for (j in seq_along(sums)) total[data$pool_of == j, ] <- sums[[j]]
  total
}
