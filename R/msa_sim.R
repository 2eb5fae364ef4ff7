#' Simulate mixed stock samples of known composition
#'
#' Draws a pool sample and a sample of every source from known
#' contributions and haplotype frequencies, for checking how well an
#' analysis recovers them.
#'
#' Each of the \code{pool_size} pool individuals comes from source \eqn{r}
#' with probability \code{contrib[r]} and then carries haplotype \eqn{h}
#' with probability \code{freq[h, r]}; the pool counts are therefore one
#' multinomial draw with the haplotype probabilities \code{freq \%*\%
#' contrib}. The sample of source \eqn{r} is a multinomial draw of
#' \code{source_sizes[r]} individuals with the probabilities
#' \code{freq[, r]}. The draws are made by \code{\link{msa_rmultinom}}.
#'
#' The counts become an \code{msa_data} object through
#' \code{\link{msa_data}}, which drops the haplotypes that no sample shows
#' and treats those seen only in the pool as \code{pool_only} says; the
#' element \code{truth} of the result still holds all haplotypes of
#' \code{freq}.
#'
#' With \code{seed = NULL} the draws come from the session's generator, so
#' \code{set.seed} before the call makes them repeatable. A whole-number
#' \code{seed} draws them from their own stream, that of \code{set.seed(seed,
#' kind = "L'Ecuyer-CMRG")}, and leaves the session's generator, its kinds
#' and its state, as it was.
#'
#' @param contrib Contributions of the sources: 2 to 100 numbers at least
#'   0 that sum to 1 (within \code{1e-8}). Their names, or else the column
#'   names of \code{freq}, name the sources; without either they are
#'   \code{S1}, \code{S2}, ....
#' @param freq Haplotype frequencies of the sources: a matrix with one row
#'   per haplotype (1 to 100) and one column per source, each column
#'   numbers at least 0 that sum to 1 (within \code{1e-8}). Row names name
#'   the haplotypes (else \code{H1}, \code{H2}, ...). When both
#'   \code{contrib} and the columns are named, the columns are matched to
#'   \code{contrib} by name.
#' @param pool_size Number of pool individuals, a whole number at least 1.
#' @param source_sizes Size of the sample of every source: one whole number
#'   at least 1 per source, or one for all.
#' @param nsim Number of data sets, at least 1.
#' @param seed \code{NULL}, or a whole number for a stream of its own.
#' @param pool_only What \code{\link{msa_data}} does with haplotypes seen
#'   only in the pool: \code{"drop"} or \code{"keep"}.
#' @return For \code{nsim = 1}, an \code{msa_data} object with the extra
#'   element \code{truth}, a list of \code{contributions} (named by source)
#'   and \code{frequencies} (the matrix \code{freq}, its columns in the
#'   order of the sources, with the dimnames \code{haplotype} and
#'   \code{source});
#'   for \code{nsim > 1}, a list of \code{nsim} such objects.
#' @seealso \code{\link{msa_sim_study}} to fit many simulated data sets.
#' @examples
#' d <- msa_sim(msa_example$contributions, msa_example$frequencies,
#'              pool_size = 100, source_sizes = 50, seed = 1)
#' d
#' d$truth$contributions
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
# probabilities of the pool.
simulation_design <- function(contrib, freq, pool_size, source_sizes) {
  contrib <- known_contributions(contrib)
  freq <- known_frequencies(freq, contrib)
  R <- length(contrib)
  names(contrib) <- colnames(freq)
  list(contrib = contrib, freq = freq,
       pool_freq = stats::setNames(as.vector(freq %*% contrib), rownames(freq)),
       pool_size = check_whole(pool_size, "pool_size", min = 1),
       source_sizes = sample_sizes(source_sizes, R))
}

# The data hold at most as many sources and haplotypes as the sampler takes.
known_contributions <- function(contrib) {
  contrib <- check_numeric(contrib, "contrib")
  most <- library_capacity("sources")
  if (length(contrib) < 2L || length(contrib) > most) {
    abort_argument(sprintf("'contrib' must hold 2 to %d contributions, not %d",
                           most, length(contrib)), "contrib")
  }
  check_proportions(contrib, "'contrib'", "contrib")
  checked_names(names(contrib), "source", "contrib")
  stats::setNames(as.double(contrib), names(contrib))
}

known_frequencies <- function(freq, contrib) {
  if (!is.matrix(freq) || !is.numeric(freq)) {
    abort_argument(paste("'freq' must be a numeric matrix, one row per",
                         "haplotype and one column per source"), "freq")
  }
  if (ncol(freq) != length(contrib)) {
    abort_argument(sprintf("'freq' must have one column per contribution: %d, not %d",
                           length(contrib), ncol(freq)), "freq")
  }
  most <- library_capacity("haplotypes")
  if (nrow(freq) < 1L || nrow(freq) > most) {
    abort_argument(sprintf("'freq' must have 1 to %d rows (haplotypes), not %d",
                           most, nrow(freq)), "freq")
  }
  for (r in seq_len(ncol(freq))) {
    check_proportions(freq[, r], sprintf("column %d of 'freq'", r), "freq")
  }
  haplotypes <- checked_names(rownames(freq), "haplotype", "freq")
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_len(nrow(freq)))
  freq <- matched_columns(freq, checked_names(colnames(freq), "source", "freq"),
                          names(contrib))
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
  pool <- msa_rmultinom(1, design$pool_size, design$pool_freq)[, 1]
  sources <- vapply(seq_along(design$contrib), function(r) {
    msa_rmultinom(1, design$source_sizes[r], design$freq[, r])[, 1]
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
