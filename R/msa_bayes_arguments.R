# Argument checks of msa_bayes() and its methods.

# The samples as the sampler takes them: counts as integers, names on both
# margins, and sizes and sample totals it can run with. The pools are read
# through pool_matrix(), so one pool may come as a vector or a one-column
# matrix; one pool is handed on as the named vector that the one-pool fits
# take, several pools as the matrix of haplotypes by pools. Every error
# names the argument 'data'.
check_msa_data <- function(data) {
  if (!inherits(data, "msa_data") || !is.list(data)) {
    abort_argument("'data' must be an msa_data object, as made by msa_data()",
                   "data")
  }
  data$pool <- data_counts(data$pool, "data$pool")
  sources <- data_counts(data$sources, "data$sources")
  if (length(dim(data$pool)) > 2L || !is.matrix(sources)) {
    abort_argument(paste("'data' must hold a matrix 'pool' (haplotypes by pools)",
                         "and a matrix 'sources' of counts"), "data")
  }
  pools <- pool_matrix(data)
  H <- nrow(pools)
  if (nrow(sources) != H || ncol(pools) < 1L) {
    abort_argument("'data$sources' must have one row per haplotype of 'data$pool'",
                   "data")
  }
  check_data_size(H, 1L, library_capacity("haplotypes"), "haplotypes")
  check_data_size(ncol(sources), 2L, library_capacity("sources"), "sources")
  if (any(colSums(sources) == 0)) {
    abort_data("every source of 'data' must have a sample with counts", "data")
  }
  counts <- named_margins(pools[, 1L], sources)
  data$sources <- counts$sources
  data$pool <- if (ncol(pools) == 1L) counts$pool else {
    pool_names <- colnames(pools)
    if (is.null(pool_names)) pool_names <- paste0("P", seq_len(ncol(pools)))
    matrix(pools, H, dimnames = list(haplotype = rownames(counts$sources),
                                     pool = pool_names))
  }
  data
}

# The counts with both margins named: the haplotypes by the rows of the
# sources, else by the pool, else H1, H2, ...; the sources by the columns,
# else S1, S2, ....
named_margins <- function(pool, sources) {
  haplotypes <- rownames(sources)
  if (is.null(haplotypes)) haplotypes <- names(pool)
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_along(pool))
  source_names <- colnames(sources)
  if (is.null(source_names)) source_names <- paste0("S", seq_len(ncol(sources)))
  list(pool = stats::setNames(as.vector(pool), haplotypes),
       sources = matrix(sources, length(pool),
                        dimnames = list(haplotype = haplotypes,
                                        source = source_names)))
}

# Counts of an msa_data object; the error of a bad one names 'data'.
data_counts <- function(x, what) {
  tryCatch(check_counts(x, what), brelmora_error_argument = function(e) {
    abort_argument(conditionMessage(e), "data")
  })
}

check_data_size <- function(n, min, max, what) {
  if (n < min || n > max) {
    abort_data(sprintf("'data' must have between %d and %d %s", min, max, what),
               "data")
  }
}

# The trace file prefix of each chain (NULL entries without trace files).
# The names are made absolute so that cluster workers write where the
# caller expects; the sampler refuses a prefix longer than it holds, which
# is checked here for every chain before any file is written. A chain with
# trace files runs in one sampler call, so its sweeps must fit an int.
chain_trace_prefixes <- function(prefix, settings) {
  chains <- settings$chains
  if (is.null(prefix)) return(vector("list", chains))
  prefix <- check_file_prefix(prefix, "trace_prefix")
  sweeps <- as.double(settings$burnin) + as.double(settings$draws) *
    settings$thin
  if (sweeps > .Machine$integer.max) {
    abort_argument(sprintf(paste("a chain with trace files runs at most %d",
                                 "sweeps: 'burnin' + 'draws' * 'thin' is too",
                                 "large"), .Machine$integer.max), "draws")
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
    length(object$contributions) == chains
  if (!ok) abort_argument(sprintf("'%s' must be a result of msa_bayes()", name), name)
  invisible(object)
}

# What update() hands back to the sampler: the fit's data, its thinning and
# each chain's last state and random stream, checked so that the sampler's
# entry takes them.
check_chain_states <- function(object) {
  not_fit <- function(why) {
    abort_argument(sprintf("'object' must be a result of msa_bayes(): %s", why),
                   "object")
  }
  if (!inherits(object$data, "msa_data")) not_fit("its data is not an msa_data object")
  data <- check_msa_data(object$data)
  R <- ncol(data$sources)
  H <- nrow(data$sources)
  thin <- object$settings$thin
  if (!is.numeric(thin) || length(thin) != 1L || !is_whole(thin) || thin < 1) {
    not_fit("its thinning is not a whole number of at least 1")
  }
  for (k in seq_along(object$last)) {
    if (!usable_chain_state(object$last[[k]], R, H)) {
      not_fit(sprintf("the last state of chain %d does not fit its data", k))
    }
  }
  data
}

usable_chain_state <- function(last, R, H) {
  usable_state(last, R, H) && is.numeric(last$sweeps) &&
    length(last$sweeps) == 1L && isTRUE(last$sweeps >= 0) &&
    is_stream_state(last$seed)
}

# A saved state of the chains' generator: "L'Ecuyer-CMRG" with the normal
# and sample kinds that use_stream() sets, then its six seeds.
is_stream_state <- function(seed) {
  is.integer(seed) && length(seed) == 7L && !anyNA(seed) &&
    seed[1] == 10407L
}
