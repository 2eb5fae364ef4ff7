# Argument checks of msa_bayes() and its methods.

# The samples as the samplers take them: counts as integers, names on
# every margin, one or several pools, and sample totals they can run with.
# One pool is handed on as the named vector that the one-pool fits take,
# whether it came as a vector or a one-column matrix; several pools as the
# matrix of haplotypes by pools. pool_matrix() reads either. Every error
# names the argument 'data'.
check_msa_data <- function(data) {
  if (!inherits(data, "msa_data") || !is.list(data)) abort_not_msa_data()
  pool <- data_counts(data$pool, "data$pool")
  sources <- data_counts(data$sources, "data$sources")
  if (!is.matrix(sources) || (!is.null(dim(pool)) && !is.matrix(pool))) {
    abort_argument(paste("'data' must hold the pool counts (a vector, or a",
                         "matrix with a column per pool) and a matrix",
                         "'sources' of counts"), "data")
  }
  H <- NROW(pool)
  if (nrow(sources) != H) {
    abort_argument("'data$sources' must have one row per haplotype of 'data$pool'",
                   "data")
  }
  if (H < 1L) abort_data("'data' must have at least 1 haplotype", "data")
  if (ncol(sources) < 2L) abort_data("'data' must have at least 2 sources", "data")
  if (NCOL(pool) < 1L) abort_data("'data' must have at least 1 pool", "data")
  if (any(colSums(sources) == 0)) {
    abort_data("every source of 'data' must have a sample with counts", "data")
  }
  if (is.matrix(pool) && ncol(pool) == 1L) {
    pool <- stats::setNames(as.vector(pool), rownames(pool))
  }
  counts <- named_margins(pool, sources)
  data$pool <- counts$pool
  data$sources <- counts$sources
  if (!is.null(data$known)) check_known_part(data$known, H, ncol(sources), NCOL(pool))
  data
}

# The error for data that is no msa_data object, also that of the fits for
# data of no type they take.
abort_not_msa_data <- function() {
  abort_argument("'data' must be an msa_data object, as made by msa_data()",
                 "data")
}

# The names of the pools as the samples gave them: a single pool keeps the
# name of its column when it came as a named one-column matrix, which the
# checked samples (a vector) no longer carry.
given_pool_names <- function(given, checked) {
  names <- if (is.matrix(given$pool)) colnames(given$pool)
  if (is.null(names)) names <- colnames(pool_matrix(checked))
  names
}

# The counts with every margin named: the haplotypes by the rows of the
# sources, else by the pool, else H1, H2, ...; the sources by the columns,
# else S1, S2, ...; several pools by their columns, else P1, P2, ....
named_margins <- function(pool, sources) {
  haplotypes <- rownames(sources)
  if (is.null(haplotypes)) haplotypes <- if (is.matrix(pool)) rownames(pool) else names(pool)
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_len(NROW(pool)))
  source_names <- colnames(sources)
  if (is.null(source_names)) source_names <- paste0("S", seq_len(ncol(sources)))
  H <- length(haplotypes)
  if (is.matrix(pool)) {
    pool_names <- colnames(pool)
    if (is.null(pool_names)) pool_names <- paste0("P", seq_len(ncol(pool)))
    pool <- matrix(pool, H, dimnames = list(haplotype = haplotypes,
                                            pool = pool_names))
  } else {
    pool <- stats::setNames(as.vector(pool), haplotypes)
  }
  list(pool = pool,
       sources = matrix(sources, H, dimnames = list(haplotype = haplotypes,
                                                    source = source_names)))
}

# Counts of an msa_data object; the error of a bad one names 'data'.
data_counts <- function(x, what) {
  tryCatch(check_counts(x, what), brelmora_error_argument = function(e) {
    abort_argument(conditionMessage(e), "data")
  })
}

# The trace file prefix of each chain (NULL entries without trace files).
# The names are made absolute so that cluster workers write where the
# caller expects; the sampler refuses a prefix longer than it holds, which
# is checked here for every chain before any file is written. A chain
# writes its kept sweeps in one sampler call, so they must fit an int.
chain_trace_prefixes <- function(prefix, settings) {
  chains <- settings$chains
  if (is.null(prefix)) return(vector("list", chains))
  prefix <- check_file_prefix(prefix, "trace_prefix")
  sweeps <- as.double(settings$draws) * settings$thin
  if (sweeps > .Machine$integer.max) {
    abort_argument(sprintf(paste("a chain with trace files keeps at most %d",
                                 "sweeps: 'draws' * 'thin' is too large"),
                           .Machine$integer.max), "draws")
  }
  names <- file.path(normalizePath(dirname(prefix)),
                     paste0(basename(prefix), "_chain", seq_len(chains)))
  check_name_bytes(names, "trace_prefix", library_capacity("prefix_bytes"))
  as.list(names)
}

check_bayes_fit <- function(object, name = "object") {
  chains <- if (is.list(object)) object$settings$chains
  ok <- inherits(object, "msa_bayes") && is.list(object) &&
    is.numeric(chains) && length(chains) == 1L && isTRUE(chains >= 1) &&
    is.list(object$last) && length(object$last) == chains &&
    inherits(object$contributions, "mcmc.list") &&
    length(object$contributions) == chains &&
    is_fit_data(object$data)
  if (!ok) abort_argument(sprintf("'%s' must be a result of msa_bayes()", name), name)
  invisible(object)
}

# What update() hands back to the sampler: the fit's data, its settings and
# each chain's last state and random stream, checked so that the sampler's
# entry takes them.
check_chain_states <- function(object) {
  not_fit <- function(why) {
    abort_argument(sprintf("'object' must be a result of msa_bayes(): %s", why),
                   "object")
  }
  data <- checked_fit_data(object$data)
  s <- object$settings
  if (!is.numeric(s$thin) || length(s$thin) != 1L || !is_whole(s$thin) ||
      s$thin < 1) {
    not_fit("its thinning is not a whole number of at least 1")
  }
  if (!is.numeric(s$draws) || length(s$draws) != 1L || !isTRUE(s$draws >= 1)) {
    not_fit("its number of draws is not a whole number of at least 1")
  }
  if (!identical(s$model, "full") && !identical(s$model, "conditional")) {
    not_fit("its model is neither \"full\" nor \"conditional\"")
  }
  check_type_settings(data, s, not_fit)
  sizes <- chain_sizes(data)
  # update() weights the fit's means by its draws.
  if (!is.numeric(object$assignment) || anyNA(object$assignment) ||
      !identical(as.integer(dim(object$assignment)),
                 as.integer(assignment_dims(data)))) {
    not_fit("its assignment probabilities do not fit its data")
  }
  if (!is.numeric(object$acceptance) ||
      !identical(dim(object$acceptance), c(length(object$last), 2L))) {
    not_fit("its acceptance rates are not one row of two per chain")
  }
  if (!is.null(s$frequencies) && !identical(s$frequencies, "shared") &&
      !identical(s$frequencies, "separate")) {
    not_fit("its source frequencies are neither \"shared\" nor \"separate\"")
  }
  usable <- if (is_separate(s)) usable_separate_state else usable_chain_state
  for (k in seq_along(object$last)) {
    if (!usable(object$last[[k]], sizes, s$contrib_prior)) {
      not_fit(sprintf("the last state of chain %d does not fit its data", k))
    }
  }
  data
}

# The settings only a fit of genotypes has.
check_genotype_settings <- function(s, not_fit) {
  if (!inherits(s$allele_prior, "msa_allele_prior")) {
    not_fit("its allele prior is not made by msa_allele_prior()")
  }
  if (!is.numeric(s$threads) || length(s$threads) != 1L ||
      !is_whole(s$threads) || s$threads < 1) {
    not_fit("its number of threads is not a whole number of at least 1")
  }
}

# A chain's last state as the sampler hands it back: the contributions of
# every pool (R x M), the frequencies (H x R), the prior's own parameters
# (see prior_state_fits()), the proposal tuning; with the chain's sweeps
# so far and its random stream.
usable_chain_state <- function(last, sizes, prior) {
  is.list(last) && is_finite_vector(last$theta, sizes$R * sizes$M) &&
    is_finite_vector(last$q, sizes$H * sizes$R) &&
    prior_state_fits(prior, last, sizes) &&
    (is.null(last$tuning) || (is.numeric(last$tuning) && !anyNA(last$tuning))) &&
    is.numeric(last$sweeps) && length(last$sweeps) == 1L &&
    isTRUE(last$sweeps >= 0) && is_stream_state(last$seed)
}

# A saved state of the chains' generator: "L'Ecuyer-CMRG" with the normal
# and sample kinds that use_stream() sets, then its six seeds.
is_stream_state <- function(seed) {
  is.integer(seed) && length(seed) == 7L && !anyNA(seed) &&
    seed[1] == 10407L
}
