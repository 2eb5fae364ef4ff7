# Argument checks of msa_bayes() and its methods.

at_least <- function(x, minimum, name) {
  x <- as_whole_number(x, name)
  if (x < minimum) {
    stop(sprintf("'%s' must be at least %d", name, minimum), call. = FALSE)
  }
  x
}

positive_number <- function(x, name) {
  x <- as_real_scalar(x, name)
  if (!is.finite(x) || x <= 0) {
    stop(sprintf("'%s' must be a positive number", name), call. = FALSE)
  }
  x
}

contrib_prior_values <- function(prior, sources) {
  if (is.null(prior)) return(NULL)
  if (!is.numeric(prior) || length(prior) != length(sources) ||
      !all(is.finite(prior) & prior > 0)) {
    stop(sprintf("'contrib_prior' must be NULL or %d positive numbers, one per source",
                 length(sources)), call. = FALSE)
  }
  stats::setNames(as.double(prior), sources)
}

seed_value <- function(seed) {
  if (is.null(seed)) return(NULL)
  if (!is.numeric(seed) || length(seed) != 1L || !is_whole(seed)) {
    stop("'seed' must be NULL or a single whole number", call. = FALSE)
  }
  as.integer(seed)
}

# The samples as the sampler takes them: counts as integers, names on both
# margins, and sizes and sample totals it can run with.
check_msa_data <- function(data) {
  if (!inherits(data, "msa_data") || !is.list(data)) {
    stop("'data' must be an msa_data object, as made by msa_data()",
         call. = FALSE)
  }
  pool <- as_count_vector(data$pool, "data$pool")
  sources <- as_count_matrix(data$sources, "data$sources")
  H <- length(pool)
  if (nrow(sources) != H) {
    stop("'data$sources' must have one row per haplotype of 'data$pool'",
         call. = FALSE)
  }
  if (H < 1 || H > 100) {
    stop("'data' must have between 1 and 100 haplotypes", call. = FALSE)
  }
  if (ncol(sources) < 2 || ncol(sources) > 100) {
    stop("'data' must have between 2 and 100 sources", call. = FALSE)
  }
  if (any(pool < 0) || any(sources < 0)) {
    stop("the counts of 'data' must not be negative", call. = FALSE)
  }
  if (any(colSums(sources) == 0)) {
    stop("every source of 'data' must have a sample with counts",
         call. = FALSE)
  }
  haplotypes <- rownames(sources)
  if (is.null(haplotypes)) haplotypes <- names(pool)
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_len(H))
  source_names <- colnames(sources)
  if (is.null(source_names)) source_names <- paste0("S", seq_len(ncol(sources)))
  data$pool <- stats::setNames(pool, haplotypes)
  data$sources <- matrix(sources, H, dimnames = list(haplotype = haplotypes,
                                                     source = source_names))
  data
}

# The trace file prefix of each chain (NULL entries without trace files).
# The names are made absolute so that cluster workers write where the
# caller expects; the sampler keeps only the first 100 bytes of a prefix,
# which would let chains write into each other's files.
chain_trace_prefixes <- function(prefix, chains) {
  if (is.null(prefix)) return(vector("list", chains))
  prefix <- trace_prefix_string(prefix)
  directory <- dirname(prefix)
  if (!dir.exists(directory)) {
    stop(sprintf("the directory of 'trace_prefix' does not exist: %s",
                 directory), call. = FALSE)
  }
  names <- file.path(normalizePath(directory), paste0(basename(prefix),
                                                      "_chain", seq_len(chains)))
  if (any(nchar(names, type = "bytes") > 100L)) {
    stop("'trace_prefix' is too long: the file names of the chains, without ",
         "their extension and made absolute, must have at most 100 bytes",
         call. = FALSE)
  }
  as.list(names)
}

check_bayes_fit <- function(object, name = "object") {
  chains <- if (is.list(object)) object$settings$chains
  ok <- inherits(object, "msa_bayes") && is.list(object) &&
    is.numeric(chains) && length(chains) == 1L && isTRUE(chains >= 1) &&
    is.list(object$last) && length(object$last) == chains &&
    inherits(object$contributions, "mcmc.list") &&
    length(object$contributions) == chains
  if (!ok) stop(sprintf("'%s' must be a result of msa_bayes()", name), call. = FALSE)
  invisible(object)
}

# What update() hands back to the sampler: the fit's data, its thinning and
# each chain's last state and random stream. The sampler reads R
# contributions and R * H frequencies from every state, so a state of
# another length would make it read past the values given.
check_chain_states <- function(object) {
  if (!inherits(object$data, "msa_data")) {
    stop("'object' must be a result of msa_bayes(): its data is not an ",
         "msa_data object", call. = FALSE)
  }
  data <- check_msa_data(object$data)
  R <- ncol(data$sources)
  H <- nrow(data$sources)
  thin <- object$settings$thin
  if (!is.numeric(thin) || length(thin) != 1L || !is_whole(thin) || thin < 1) {
    stop("'object' must be a result of msa_bayes(): its thinning is not a ",
         "whole number of at least 1", call. = FALSE)
  }
  for (k in seq_along(object$last)) {
    if (!usable_chain_state(object$last[[k]], R, H)) {
      stop(sprintf(paste("'object' must be a result of msa_bayes(): the last",
                         "state of chain %d does not fit its data"), k),
           call. = FALSE)
    }
  }
  data
}

usable_chain_state <- function(last, R, H) {
  values <- function(x, n) is.numeric(x) && length(x) == n && all(is.finite(x))
  is.list(last) && values(last$fval, R) && values(last$rookfreqval, R * H) &&
    values(last$sweeps, 1L) && last$sweeps >= 0 &&
    is_stream_state(last$seed)
}

# A saved state of the chains' generator: "L'Ecuyer-CMRG" with the normal
# and sample kinds that use_stream() sets, then its six seeds.
is_stream_state <- function(seed) {
  is.integer(seed) && length(seed) == 7L && !anyNA(seed) &&
    seed[1] == 10407L
}
