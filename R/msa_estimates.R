#' Estimates of the contributions of a fit
#'
#' Gives, for every source, the point estimate of its contribution and an
#' interval around it, in one form for every kind of fit, so that fits can
#' be compared and simulation studies (\code{\link{msa_sim_study}}) can
#' use any of them.
#'
#' For a Bayesian fit (\code{\link{msa_bayes}}) the estimate is the
#' posterior mean and the interval the central (equal-tailed) credible
#' interval, both over the draws of all chains.
#'
#' @param fit A fit, such as a result of \code{\link{msa_bayes}}.
#' @param level Probability of the intervals, between 0 and 1.
#' @param ... Passed to the methods.
#' @return A data frame with one row per source (per pool and source for
#'   a fit of several pools, with the column \code{pool} first) and the
#'   columns \code{source} (character), \code{estimate}, \code{median}
#'   (for fits with draws or replicates: Bayesian fits and bootstraps),
#'   \code{lower} and \code{upper}; the attribute \code{level} holds the
#'   level.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 200, seed = 1,
#'                  progress = FALSE)
#' msa_estimates(fit, level = 0.9)
#' @export
msa_estimates <- function(fit, level = 0.95, ...) {
  check_level(level)
  UseMethod("msa_estimates")
}

#' @rdname msa_estimates
#' @export
msa_estimates.msa_bayes <- function(fit, level = 0.95, ...) {
  level <- check_level(level)
  draws <- contribution_draws(fit)
  tables <- lapply(draws, draw_table, level = level)
  table <- do.call(rbind, tables)
  pool <- if (length(draws) > 1L) rep(names(draws), vapply(tables, nrow, 1L))
  estimates_frame(table$source, table$estimate, table$lower, table$upper,
                  level, pool, median = table$median)
}

#' @export
msa_estimates.default <- function(fit, level = 0.95, ...) {
  abort_argument(sprintf("msa_estimates() has no method for an object of class '%s'",
                         class(fit)[1]), "fit")
}

# The form every method of msa_estimates() returns; a fit of several pools
# adds the column pool in front, a fit with draws or replicates their median.
estimates_frame <- function(source, estimate, lower, upper, level, pool = NULL,
                            median = NULL) {
  out <- data.frame(source = as.character(source),
                    estimate = as.double(estimate), lower = as.double(lower),
                    upper = as.double(upper), stringsAsFactors = FALSE)
  if (!is.null(median)) {
    out <- cbind(out[1:2], median = as.double(median), out[3:4])
  }
  if (!is.null(pool)) out <- cbind(pool = as.character(pool), out, stringsAsFactors = FALSE)
  attr(out, "level") <- level
  out
}
