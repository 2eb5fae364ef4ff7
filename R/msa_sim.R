#' Simulate mixed stock samples of known composition
#'
#' Draws one or several pool samples and a sample of every source from
#' known contributions and haplotype frequencies, for checking how well an
#' analysis recovers them.
#'
#' Each of the \code{pool_size} individuals of a pool comes from source
#' \eqn{r} with probability \code{contrib[r]} and then carries haplotype
#' \eqn{h} with probability \code{freq[h, r]}; the pool counts are
#' therefore one multinomial draw with the haplotype probabilities
#' \code{freq \%*\% contrib}. Several pools have one column of
#' \code{contrib} each and share the sources' frequencies; pool \eqn{j}
#' is drawn with the probabilities \code{freq \%*\% contrib[, j]}, the
#' pools one after another and then the sources. The sample of source
#' \eqn{r} is a multinomial draw of \code{source_sizes[r]} individuals
#' with the probabilities \code{freq[, r]}. The draws are made by
#' \code{\link{msa_rmultinom}}.
#'
#' The counts become an \code{msa_data} object through
#' \code{\link{msa_data}}, which drops the haplotypes that no sample shows
#' and treats those seen only in the pools as \code{pool_only} says; the
#' element \code{truth} of the result still holds all haplotypes of
#' \code{freq}.
#'
#' With \code{seed = NULL} the draws come from the session's generator, so
#' \code{set.seed} before the call makes them repeatable. A whole-number
#' \code{seed} draws them from their own stream, that of \code{set.seed(seed,
#' kind = "L'Ecuyer-CMRG")}, and leaves the session's generator, its kinds
#' and its state, as it was.
#'
#' @param contrib Contributions of the sources to one pool: 2 or more
#'   numbers at least 0 that sum to 1 (within \code{1e-8}); or, for
#'   several pools, a matrix with one row per source and one column of
#'   such numbers per pool. Their names (the row names of a matrix), or else
#'   the column names of \code{freq}, name the sources; without either
#'   they are \code{S1}, \code{S2}, .... The column names of a matrix name
#'   the pools (else \code{P1}, \code{P2}, ...; one column is
#'   \code{"pool"}).
#' @param freq Haplotype frequencies of the sources: a matrix with one row
#'   per haplotype (at least 1) and one column per source, each column
#'   numbers at least 0 that sum to 1 (within \code{1e-8}). Row names name
#'   the haplotypes (else \code{H1}, \code{H2}, ...). When both the
#'   sources of \code{contrib} and the columns are named, the columns are
#'   matched to \code{contrib} by name.
#' @param pool_size Number of individuals of each pool: one whole number at
#'   least 1 per pool, or one for all.
#' @param source_sizes Size of the sample of every source: one whole number
#'   at least 1 per source, or one for all.
#' @param nsim Number of data sets, at least 1.
#' @param seed \code{NULL}, or a whole number for a stream of its own.
#' @param pool_only What \code{\link{msa_data}} does with haplotypes seen
#'   only in the pools: \code{"drop"} or \code{"keep"}.
#' @return For \code{nsim = 1}, an \code{msa_data} object with the extra
#'   element \code{truth}, a list of \code{contributions} (named by source
#'   for a vector \code{contrib}; for a matrix, the matrix with the
#'   dimnames \code{source} and \code{pool}) and \code{frequencies} (the
#'   matrix \code{freq}, its columns in the order of the sources, with the
#'   dimnames \code{haplotype} and \code{source});
#'   for \code{nsim > 1}, a list of \code{nsim} such objects.
#' @seealso \code{\link{msa_sim_study}} to fit many simulated data sets.
#' @examples
#' d <- msa_sim(msa_example$contributions, msa_example$frequencies,
#'              pool_size = 100, source_sizes = 50, seed = 1)
#' d
#' d$truth$contributions
#' # Two pools of the same sources
#' contrib <- cbind(bay = msa_example$contributions,
#'                  reef = rev(msa_example$contributions))
#' msa_sim(contrib, msa_example$frequencies, pool_size = c(100, 60),
#'         source_sizes = 50, seed = 1)
#' @export
msa_sim <- function(contrib, freq, pool_size, source_sizes, nsim = 1,
                    seed = NULL, pool_only = c("drop", "keep")) {
  design <- simulation_design(contrib, freq, pool_size, source_sizes)
  nsim <- check_whole(nsim, "nsim", min = 1)
  pool_only <- check_choice(pool_only, c("drop", "keep"), "pool_only")
  sims <- simulate_data_sets(design, nsim, check_seed(seed), pool_only)
  if (nsim == 1L) sims[[1]] else sims
}

# The checked truth and sample sizes of a simulation, with the haplotype
# probabilities of every pool (haplotypes by pools). `contrib` stays a
# named vector for one pool given as a vector, else a sources by pools
# matrix.
simulation_design <- function(contrib, freq, pool_size, source_sizes) {
  shares <- known_contributions(contrib)
  freq <- known_frequencies(freq, rownames(shares), nrow(shares))
  rownames(shares) <- colnames(freq)
  contrib <- if (is.matrix(contrib)) shares else {
    stats::setNames(shares[, 1], colnames(freq))
  }
  pool_freq <- freq %*% shares
  dimnames(pool_freq) <- list(rownames(freq), colnames(shares))
  list(contrib = contrib, freq = freq, pool_freq = pool_freq,
       pool_size = pool_sizes(pool_size, ncol(shares)),
       source_sizes = sample_sizes(source_sizes, nrow(shares)))
}

# The contributions as a sources by pools matrix, each column proportions;
# a vector is one pool. Sources and pools keep their names.
known_contributions <- function(contrib) {
  if (is.matrix(contrib)) {
    if (!is.numeric(contrib)) {
      abort_argument("'contrib' must be a numeric vector or matrix", "contrib")
    }
    shares <- contrib
  } else {
    contrib <- check_numeric(contrib, "contrib")
    shares <- matrix(contrib, ncol = 1L, dimnames = list(names(contrib), "pool"))
  }
  if (nrow(shares) < 2L || ncol(shares) < 1L) {
    abort_argument(sprintf("'contrib' must hold 2 or more contributions per pool, not %d",
                           nrow(shares)), "contrib")
  }
  for (j in seq_len(ncol(shares))) {
    what <- if (ncol(shares) == 1L) "'contrib'" else sprintf("column %d of 'contrib'", j)
    check_proportions(shares[, j], what, "contrib")
  }
  sources <- checked_names(rownames(shares), "source", "contrib")
  pools <- checked_names(colnames(shares), "pool", "contrib")
  if (is.null(pools)) {
    pools <- if (ncol(shares) == 1L) "pool" else paste0("P", seq_len(ncol(shares)))
  }
  storage.mode(shares) <- "double"
  dimnames(shares) <- list(source = sources, pool = pools)
  shares
}

# The frequencies, one column per source (R of them, named `sources` or
# unnamed), in the order of the sources.
known_frequencies <- function(freq, sources, R) {
  if (!is.matrix(freq) || !is.numeric(freq)) {
    abort_argument(paste("'freq' must be a numeric matrix, one row per",
                         "haplotype and one column per source"), "freq")
  }
  if (ncol(freq) != R) {
    abort_argument(sprintf("'freq' must have one column per source of 'contrib': %d, not %d",
                           R, ncol(freq)), "freq")
  }
  if (nrow(freq) < 1L) {
    abort_argument("'freq' must have at least 1 row (haplotype), not 0", "freq")
  }
  for (r in seq_len(ncol(freq))) {
    check_proportions(freq[, r], sprintf("column %d of 'freq'", r), "freq")
  }
  haplotypes <- checked_names(rownames(freq), "haplotype", "freq")
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_len(nrow(freq)))
  freq <- matched_columns(freq, checked_names(colnames(freq), "source", "freq"),
                          sources)
  storage.mode(freq) <- "double"
  dimnames(freq) <- list(haplotype = haplotypes, source = colnames(freq))
  freq
}

# The columns of freq in the order of the contributions, named as sources.
matched_columns <- function(freq, columns, sources) {
  if (is.null(sources)) sources <- columns
  if (is.null(sources)) sources <- paste0("S", seq_len(ncol(freq)))
  if (!is.null(columns)) {
    if (!setequal(columns, sources)) {
      abort_argument("the names of 'contrib' must be the column names of 'freq'",
                     "freq")
    }
    freq <- freq[, match(sources, columns), drop = FALSE]
  }
  colnames(freq) <- sources
  freq
}

# Proportions (`what` says which, for the message) of argument `arg`.
check_proportions <- function(x, what, arg) {
  if (!all(is.finite(x) & x >= 0)) {
    abort_argument(sprintf("%s must hold finite numbers at least 0", what),
                   arg)
  }
  if (abs(sum(x) - 1) > 1e-8) {
    abort_argument(sprintf("%s must sum to 1, not %.10g", what, sum(x)), arg)
  }
}

sample_sizes <- function(sizes, R) {
  if (!is.numeric(sizes) || !(length(sizes) %in% c(1L, R)) ||
      !all(is_whole(sizes)) || any(sizes < 1)) {
    abort_argument(sprintf(paste("'source_sizes' must be one whole number at",
                                 "least 1 per source (%d), or one for all"), R),
                   "source_sizes")
  }
  rep_len(as.integer(sizes), R)
}

# The size of every pool: one per pool, or one for all.
pool_sizes <- function(sizes, M) {
  if (!is.numeric(sizes) || !(length(sizes) %in% c(1L, M)) ||
      !all(is_whole(sizes)) || any(sizes < 1)) {
    abort_argument(sprintf(paste("'pool_size' must be one whole number at",
                                 "least 1 per pool (%d), or one for all"), M),
                   "pool_size")
  }
  rep_len(as.integer(sizes), M)
}

# The data sets of a simulation, on the stream of `seed` when it is given.
simulate_data_sets <- function(design, nsim, seed, pool_only) {
  if (!is.null(seed)) {
    saved <- save_rng()
    on.exit(restore_rng(saved))
    set.seed(seed, kind = rng_kinds[1], normal.kind = rng_kinds[2],
             sample.kind = rng_kinds[3])
  }
  lapply(seq_len(nsim), function(i) simulated_data(design, pool_only, i))
}

simulated_data <- function(design, pool_only, i) {
  draw <- function(size, prob) as.vector(msa_rmultinom(1, size, prob))
  pool <- vapply(seq_len(ncol(design$pool_freq)), function(j) {
    draw(design$pool_size[j], design$pool_freq[, j])
  }, integer(nrow(design$freq)))
  pool <- matrix(pool, nrow(design$freq), dimnames = dimnames(design$pool_freq))
  sources <- vapply(seq_len(ncol(design$freq)), function(r) {
    draw(design$source_sizes[r], design$freq[, r])
  }, integer(nrow(design$freq)))
  sources <- matrix(sources, nrow(design$freq), dimnames = dimnames(design$freq))
  # A pool made only of haplotypes that no source sample shows leaves
  # nothing to analyse once they are dropped. The data were drawn, not
  # given, so the error names no argument.
  data <- tryCatch(msa_data(pool, sources, pool_only = pool_only, quiet = TRUE),
                   brelmora_error_data = function(e) {
                     abort_data(sprintf("simulated data set %d: %s", i,
                                        conditionMessage(e)), parent = e)
                   })
  data$truth <- list(contributions = design$contrib,
                     frequencies = design$freq)
  data
}
