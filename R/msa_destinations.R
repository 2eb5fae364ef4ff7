#' Where the animals of each source go: source-centric estimates
#'
#' Turns the contributions of the sources to several pools into the
#' fraction of each source's animals found in each pool, given the sizes
#' (abundances) of the pools. In every draw of a Bayesian fit, with
#' \eqn{\theta_{jr}}{theta[j,r]} the contribution of source \eqn{r} to pool \eqn{j}
#' and \eqn{P_j}{P[j]} the size of pool \eqn{j}, the fraction of source
#' \eqn{r}'s animals in pool \eqn{j} is
#' \deqn{\phi_{rj} = \theta_{jr} P_j / \sum_k \theta_{kr} P_k.}{phi[r,j] = theta[j,r] P[j] / sum_k theta[k,r] P[k].}
#' Its posterior mean, standard deviation, median and central interval
#' come from those draws.
#'
#' Sizes that are themselves uncertain are given as one row of sizes per
#' draw, for example draws from the posterior of an abundance estimate;
#' their uncertainty then enters the intervals. A draw in which a source
#' contributes nothing to any pool leaves its fractions undefined; such
#' draws are left out of that source's summary, with a warning of class
#' \code{brelmora_warning_data}.
#'
#' @param fit A result of \code{\link{msa_bayes}}.
#' @param pool_sizes The sizes of the pools: a vector of positive numbers,
#'   one per pool (in the order of the pools, or named by pool); or a
#'   matrix with one column per pool (in order, or named by pool) and one
#'   row per draw of the fit, all chains in order (as
#'   \code{\link{contribution_draws}} stacks them).
#' @param level Probability of the central intervals, between 0 and 1.
#' @return An object of class \code{msa_destinations}: a list with
#'   \code{draws}, a list named by source of matrices with one row per
#'   draw and one column per pool (each row summing to 1);
#'   \code{summary}, a data frame with one row per source and pool (pools
#'   varying fastest): \code{source}, \code{pool}, \code{estimate},
#'   \code{sd}, \code{median}, \code{lower}, \code{upper}, with the
#'   attribute \code{level}; and \code{level}.
#' @examples
#' pools <- cbind(north_ground = msa_example$pool,
#'                south_ground = rev(msa_example$pool))
#' data <- msa_data(pools, msa_example$sources)
#' fit <- msa_bayes(data, chains = 2, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' msa_destinations(fit, c(north_ground = 5000, south_ground = 2000))
#' @export
msa_destinations <- function(fit, pool_sizes, level = 0.95) {
  draws <- contribution_draws(fit)
  level <- check_level(level)
  sizes <- check_pool_sizes(pool_sizes, names(draws), nrow(draws[[1L]]))
  sources <- colnames(draws[[1L]])
  phi <- lapply(seq_along(sources), function(r) {
    weighted <- vapply(seq_along(draws), function(j) {
      draws[[j]][, r] * sizes[, j]
    }, numeric(nrow(sizes)))
    weighted <- matrix(weighted, nrow(sizes), dimnames = list(NULL, names(draws)))
    weighted / rowSums(weighted)
  })
  names(phi) <- sources
  out <- list(draws = phi, summary = destination_table(phi, level),
              level = level)
  class(out) <- "msa_destinations"
  out
}

# The pool sizes as a matrix with one row per draw and one column per
# pool, in the order of the pools.
check_pool_sizes <- function(sizes, pools, n) {
  M <- length(pools)
  bad <- function(why) abort_argument(sprintf("'pool_sizes' %s", why), "pool_sizes")
  if (!is.numeric(sizes) || is.object(sizes) || length(dim(sizes)) > 2L) {
    bad("must be a numeric vector or matrix of the sizes of the pools")
  }
  given <- if (is.matrix(sizes)) colnames(sizes) else names(sizes)
  if (!is.matrix(sizes)) {
    if (length(sizes) != M) bad(sprintf("must hold one size per pool, %d", M))
    sizes <- matrix(sizes, n, M, byrow = TRUE)
  } else if (ncol(sizes) != M || nrow(sizes) != n) {
    bad(sprintf(paste("as a matrix must have one column per pool (%d) and one",
                      "row per draw of the fit (%d), not %d x %d"),
                M, n, nrow(sizes), ncol(sizes)))
  }
  if (!is.null(given)) {
    if (!setequal(given, pools) || anyDuplicated(given)) {
      bad(sprintf("must be named by the pools of the fit: %s",
                  paste(pools, collapse = ", ")))
    }
    sizes <- sizes[, match(pools, given), drop = FALSE]
  }
  if (any(!is.finite(sizes)) || any(sizes <= 0)) {
    bad("must hold positive finite numbers")
  }
  dimnames(sizes) <- list(NULL, pools)
  sizes
}

destination_table <- function(phi, level) {
  rows <- lapply(names(phi), function(source) {
    draws <- phi[[source]]
    defined <- stats::complete.cases(draws)
    if (!all(defined)) {
      warn_data(sprintf(paste("source '%s' contributes nothing to any pool in",
                              "%d draw(s); they are left out of its summary"),
                        source, sum(!defined)), source = source)
    }
    table <- draw_table(draws[defined, , drop = FALSE], level, "pool")
    cbind(source = source, table, stringsAsFactors = FALSE)
  })
  out <- do.call(rbind, rows)
  attr(out, "level") <- level
  out
}

#' @export
print.msa_destinations <- function(x, digits = 3, ...) {
  cat(sprintf(paste("Fractions of each source's animals in each pool:",
                    "posterior summary, %g%% credible intervals\n"),
              100 * x$level))
  print_summary_table(x$summary, digits, ...)
  invisible(x)
}
