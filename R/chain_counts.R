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

data_description.msa_data <- function(data) {
  sprintf("%d haplotypes", nrow(data$sources))
}

chain_problem.msa_data <- function(data, settings) {
  pools <- pool_matrix(data)
  storage.mode(pools) <- "integer"
  structure(
    c(list(pools = pools, sources = data$sources,
           prior_scale = as.double(settings$prior_scale)),
      chain_model_settings(settings, ncol(data$sources))),
    class = c("chain_problem_counts", "chain_problem"))
}

core_run.chain_problem_counts <- function(problem, call, start, state,
                                          trace_prefix = NULL) {
  .Call(C_mixture_run, problem$pools, problem$sources, problem$prior_scale,
        problem$prior,
        core_settings(problem, call, start, state, trace_prefix = trace_prefix))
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
  list(probabilities = likelihood / rowSums(likelihood),
       id = rownames(counts)[h], source = colnames(counts)[own], groups = NULL)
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

assess_data.msa_data <- function(b, mixture) {
  data <- b$data
  keep <- setdiff(seq_along(b$source_of), mixture)
  H <- nrow(data$sources)
  sources <- tabulate_cells(cbind(data$haplotype_of[keep], b$source_of[keep]),
                            c(H, length(b$sources)))
  dimnames(sources) <- dimnames(data$sources)
  pool <- stats::setNames(tabulate(data$haplotype_of[mixture], H),
                          rownames(data$sources))
  msa_data(pool, sources, quiet = TRUE)
}

pool_data.msa_data <- function(data, j) {
  pools <- pool_matrix(data)
  data$pool <- stats::setNames(pools[, j], rownames(pools))
  data
}

# By haplotype, source and pool: pool after pool.
merged_assignment.msa_data <- function(data, sums) unlist(sums, use.names = FALSE)
