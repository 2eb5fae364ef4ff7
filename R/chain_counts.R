# Haplotype counts (class "msa_data") as fits take them: the methods of
# the generics in chain_generics.R.

is_fit_data.msa_data <- function(data) TRUE

bayes_data.msa_data <- function(data, allele_prior, threads, trace_prefix) {
  checked <- check_msa_data(data)
  list(data = checked, pools = given_pool_names(data, checked),
       settings = list())
}

data_sources.msa_data <- function(data) colnames(data$sources)

# The haplotypes.
data_classes.msa_data <- function(data) rownames(data$sources)

# One chain per source, chain k at 0.95 on source k.
default_chain_starts.msa_data <- function(data) {
  seq_len(ncol(data$sources))
}

data_description.msa_data <- function(data) {
  sprintf("%d haplotypes", nrow(data$sources))
}

# The pool counts are of the animals of unknown origin; the known ones
# enter as fixed counts by source and, under the full model, in their
# sources' samples (known_origin.R).
chain_problem.msa_data <- function(data, settings) {
  pools <- pool_matrix(data)
  storage.mode(pools) <- "integer"
  model <- chain_model_settings(settings, ncol(data$sources))
  sources <- if (model$conditional) data$sources else sources_with_known(data)
  structure(
    c(list(pools = pools, sources = sources,
           prior_scale = as.double(settings$prior_scale),
           known = known_by_source(data)),
      model),
    class = c("chain_problem_counts", "chain_problem"))
}

core_run.chain_problem_counts <- function(problem, call, start, state,
                                          trace_prefix = NULL) {
  .Call(C_mixture_run, problem$pools, problem$sources, problem$prior_scale,
        problem$prior,
        core_settings(problem, call, start, state, trace_prefix = trace_prefix,
                      known = problem$known))
}

# The assignment probabilities A are kept by haplotype, source and pool;
# the counts' sampler keeps no likelihood table.
fit_memory_sizes.msa_data <- function(data, M) {
  R <- ncol(data$sources)
  H <- nrow(data$sources)
  list(R = R, C = H, M = M, A = H * R * M, L = 0)
}

checked_fit_data.msa_data <- function(data) check_msa_data(data)

check_type_settings.msa_data <- function(data, settings, not_fit) {
  invisible(settings)
}

chain_sizes.msa_data <- function(data) {
  list(R = ncol(data$sources), H = nrow(data$sources),
       M = ncol(pool_matrix(data)))
}

assignment_dims.msa_data <- function(data) {
  c(nrow(data$sources), ncol(data$sources), ncol(pool_matrix(data)))
}

assignment_summary.msa_data <- function(data, mean, pools) {
  out <- array(mean, c(nrow(data$sources), ncol(data$sources), length(pools)))
  dimnames(out) <- list(haplotype = rownames(data$sources),
                        source = colnames(data$sources),
                        pool = pools)
  out
}

finished_fit.msa_data <- function(data, fit) fit

# Every source individual carries one haplotype; the prior is the count
# path's default.
self_assign_parts.msa_data <- function(data, allele_prior, threads) {
  data <- check_msa_data(data)
  counts <- data$sources
  sizes <- colSums(counts)
  prior <- sqrt(1 / mean(1 / sizes)) * rowMeans(sweep(counts, 2L, sizes, "/"))
  individuals <- which(counts > 0L, arr.ind = TRUE)
  individuals <- individuals[rep(seq_len(nrow(individuals)),
                                 counts[individuals]), , drop = FALSE]
  h <- individuals[, 1L]
  own <- individuals[, 2L]
  beta <- counts[h, , drop = FALSE] + prior[h]
  likelihood <- sweep(beta, 2L, sizes + sum(prior), "/")
  self <- cbind(seq_along(h), own)
  likelihood[self] <- (counts[cbind(h, own)] - 1 + prior[h]) /
    (sizes[own] - 1 + sum(prior))
  colnames(likelihood) <- colnames(counts)
  probabilities <- likelihood / rowSums(likelihood)
  best <- max.col(probabilities, "first")
  # The predictive distribution of the haplotypes at every individual's
  # most probable source, its own taken out where that is its source.
  home <- best == own
  taken <- outer(seq_len(nrow(counts)), h, "==") & rep(home, each = nrow(counts))
  predictive <- (counts[, best, drop = FALSE] - taken + prior) /
    rep(sizes[best] - home + sum(prior), each = nrow(counts))
  observed <- log(likelihood[cbind(seq_along(h), best)])
  list(probabilities = probabilities,
       id = rownames(counts)[h], source = colnames(counts)[own], groups = NULL,
       loglik = observed, z = log_probability_z(observed, predictive))
}

# The z-score of log probabilities `observed`, each of an outcome drawn
# from the distribution in the matching column of `p`: less the mean of
# the log probability over that distribution, divided by its standard
# deviation; NA where it has none. Outcomes of probability 0 add nothing.
log_probability_z <- function(observed, p) {
  logs <- ifelse(p > 0, log(p), 0)
  expected <- colSums(p * logs)
  spread <- colSums(p * logs^2) - expected^2
  z <- (observed - expected) / sqrt(pmax(spread, 0))
  z[spread <= 0] <- NA_real_
  z
}

# One animal per counted source individual, with its haplotype in
# `data$haplotype_of`.
baseline_animals.msa_data <- function(data) {
  data <- check_msa_data(data)
  cells <- which(data$sources > 0L, arr.ind = TRUE)
  cells <- cells[rep(seq_len(nrow(cells)), data$sources[cells]), , drop = FALSE]
  data$haplotype_of <- unname(cells[, 1L])
  list(data = data, sources = colnames(data$sources),
       source_of = unname(cells[, 2L]), groups = NULL)
}

assess_fit_args.msa_data <- function(data, allele_prior) list()

assess_data.msa_data <- function(b, mixture, removed = mixture) {
  data <- b$data
  keep <- setdiff(seq_along(b$source_of), removed)
  H <- nrow(data$sources)
  sources <- tabulate_cells(cbind(data$haplotype_of[keep], b$source_of[keep]),
                            c(H, length(b$sources)))
  dimnames(sources) <- dimnames(data$sources)
  pool <- stats::setNames(tabulate(data$haplotype_of[mixture], H),
                          rownames(data$sources))
  msa_data(pool, sources, quiet = TRUE)
}

# The posterior means of the haplotype frequencies of every source sample
# under the default prior the sampler gives them (see source_prior.cpp),
# as a matrix haplotypes x sources.
baseline_frequencies.msa_data <- function(fit) {
  counts <- fit$data$sources
  sizes <- colSums(counts)
  prior <- fit$settings$prior_scale * sqrt(1 / mean(1 / sizes)) *
    rowMeans(sweep(counts, 2L, sizes, "/"))
  sweep(counts + prior, 2L, sizes + sum(prior), "/")
}

# Every pool's haplotypes drawn at once from the mixture of the sources'
# frequencies.
simulated_mixtures.msa_data <- function(data, simulated, frequencies) {
  pools <- pool_matrix(data)
  sizes <- colSums(pools)
  for (j in seq_len(ncol(pools))) {
    pools[, j] <- stats::rmultinom(1L, sizes[[j]], frequencies %*% simulated[, j])
  }
  msa_data(pools, data$sources, quiet = TRUE)
}

pool_data.msa_data <- function(data, j) {
  pools <- pool_matrix(data)
  data$pool <- stats::setNames(pools[, j], rownames(pools))
  if (!is.null(data$known)) data$known <- data$known[, , j, drop = FALSE]
  data
}

# By haplotype, source and pool: pool after pool.
merged_assignment.msa_data <- function(data, sums) unlist(sums, use.names = FALSE)
