#' Compare the estimates of several fits
#'
#' Puts the estimated contributions of several fits of the same sources
#' (and pools) side by side: Bayesian fits (\code{\link{msa_bayes}}), maximum-likelihood fits
#' (\code{\link{msa_ml}}), bootstraps (\code{\link{msa_boot}}), or any fit
#' with an \code{\link{msa_estimates}} method. Each fit gives its estimate
#' and interval as \code{msa_estimates} defines them: posterior mean and
#' credible interval, maximum-likelihood estimate and Wald interval,
#' maximum-likelihood estimate and percentile interval.
#'
#' @param ... For \code{msa_compare}, the fits, best named (\code{Bayes =
#'   fit1, ML = fit2}); unnamed ones are named after their kind
#'   (\code{"Bayes"}, \code{"ML full"}, \code{"ML conditional"},
#'   \code{"Bootstrap"}). For \code{plot}, further graphical parameters for
#'   \code{graphics::plot} of every panel; not used by \code{print}.
#' @param level Probability of the intervals, between 0 and 1.
#' @param x A result of \code{msa_compare}.
#' @param digits Decimals printed.
#' @param truth Known contributions to mark with crosses. One pool: a
#'   numeric vector with one number per source, by name when named, else in
#'   the order of the sources. Several pools: a matrix with one row per
#'   source and one column per pool, matched by its dimnames when it has
#'   them. \code{NULL} marks none.
#' @param point Point estimate drawn: \code{"mean"} draws every fit's
#'   estimate (posterior mean, maximum-likelihood estimate); \code{"median"}
#'   draws the median of the draws or replicates of the fits that have one,
#'   and the estimate of the others.
#' @param main,xlab Title and axis label of the plot.
#' @return A data frame of class \code{msa_comparison} with one row per fit,
#'   pool and source: \code{pool} (only when the fits have several pools),
#'   \code{fit}, \code{source}, \code{estimate}, \code{median} (\code{NA}
#'   for fits without one), \code{lower} and \code{upper}; the attribute
#'   \code{level} holds the level. Printing shows one row per pool and source
#'   and one column of \code{"estimate (lower, upper)"} per fit. \code{plot}
#'   draws, one panel per pool, every fit's estimates and intervals source by
#'   source, one colour and symbol per fit, with a legend at the right; it
#'   returns \code{x} invisibly.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' bayes <- msa_bayes(data, burnin = 200, draws = 500, seed = 1,
#'                    progress = FALSE)
#' comparison <- msa_compare(Bayes = bayes, ML = msa_ml(data),
#'                           Conditional = msa_ml(data, model = "conditional"))
#' comparison
#' plot(comparison, truth = msa_example$contributions)
#' @export
msa_compare <- function(..., level = 0.95) {
  fits <- list(...)
  if (length(fits) == 0L) abort_argument("give at least one fit to compare", "...")
  level <- check_level(level)
  labels <- fit_labels(fits)
  tables <- lapply(seq_along(fits), function(i) {
    comparison_rows(msa_estimates(fits[[i]], level = level), labels[i])
  })
  check_same_cells(tables, labels)
  out <- do.call(rbind, tables)
  pools <- unique(tables[[1]]$pool)
  out$pool <- factor(out$pool, levels = pools)
  out$fit <- factor(out$fit, levels = labels)
  out$source <- factor(out$source, levels = unique(tables[[1]]$source))
  out <- out[order(out$pool, out$source, out$fit), ]
  if (length(pools) == 1L) out$pool <- NULL
  rownames(out) <- NULL
  attr(out, "level") <- level
  class(out) <- c("msa_comparison", "data.frame")
  out
}

# One fit's estimates in the comparison's columns. A table without pools
# is that of one pool; one without medians (maximum likelihood) has none.
comparison_rows <- function(estimates, label) {
  pool <- if (is.null(estimates$pool)) "pool" else as.character(estimates$pool)
  median <- if (is.null(estimates$median)) NA_real_ else estimates$median
  data.frame(pool = pool, fit = label,
             source = as.character(estimates$source),
             estimate = estimates$estimate, median = median,
             lower = estimates$lower, upper = estimates$upper,
             stringsAsFactors = FALSE)
}

# Every fit must estimate the same pools and sources, each once.
check_same_cells <- function(tables, labels) {
  cells <- lapply(tables, cell_ids)
  what <- if (length(unique(tables[[1]]$pool)) > 1L) "pools and sources" else "sources"
  for (i in seq_along(tables)) {
    if (!setequal(cells[[i]], cells[[1]]) || anyDuplicated(cells[[i]])) {
      abort_argument(sprintf("fit '%s' does not have the %s of fit '%s'",
                             labels[i], what, labels[1]), "...")
    }
  }
}

# One string per row that tells its pool and source apart from every other
# pair, whatever characters the names hold: the pool's length leads.
cell_ids <- function(table) {
  pool <- if (is.null(table$pool)) "" else as.character(table$pool)
  paste0(nchar(pool), ":", pool, as.character(table$source))
}

# The names the fits were given, or names after their kind, made unique.
fit_labels <- function(fits) {
  given <- names(fits)
  if (is.null(given)) given <- rep("", length(fits))
  kinds <- vapply(fits, fit_kind, character(1))
  make.unique(ifelse(is.na(given) | given == "", kinds, given), sep = " ")
}

fit_kind <- function(fit) {
  if (inherits(fit, "msa_bayes")) return("Bayes")
  if (inherits(fit, "msa_boot")) return("Bootstrap")
  if (inherits(fit, "msa_ml") && is.character(fit$model)) {
    return(paste("ML", fit$model[1]))
  }
  class(fit)[1]
}

#' @rdname msa_compare
#' @export
print.msa_comparison <- function(x, digits = 3, ...) {
  whole <- is_comparison(x)
  # A subset of a comparison keeps its level; one without the columns of
  # the cells prints as the table it is.
  if (!whole && !(is.data.frame(x) && is.numeric(attr(x, "level")))) {
    check_comparison(x)
  }
  cat(sprintf("Contributions: estimates with %g%% intervals\n",
              100 * attr(x, "level")))
  if (!whole) {
    print_summary_table(x, digits)
    return(invisible(x))
  }
  number <- function(v) formatC(v, format = "f", digits = digits)
  cells <- sprintf("%s (%s, %s)", number(x$estimate), number(x$lower),
                   number(x$upper))
  # One row per pool and source, in the comparison's order.
  id <- cell_ids(x)
  first <- !duplicated(id)
  shown <- data.frame(source = as.character(x$source[first]),
                      stringsAsFactors = FALSE)
  if (!is.null(x$pool)) shown <- data.frame(pool = as.character(x$pool[first]),
                                            shown, stringsAsFactors = FALSE)
  for (fit in levels(x$fit)) {
    mine <- x$fit == fit
    shown[[fit]] <- cells[mine][match(id[first], id[mine])]
  }
  print(shown, row.names = FALSE, right = FALSE)
  invisible(x)
}

check_comparison <- function(x) {
  if (!is_comparison(x)) {
    abort_argument("'x' must be a comparison made by msa_compare()", "x")
  }
  x
}

# Whether `x` holds every column of a comparison made by msa_compare().
is_comparison <- function(x) {
  columns <- c("fit", "source", "estimate", "lower", "upper")
  inherits(x, "msa_comparison") && is.data.frame(x) &&
    all(columns %in% names(x)) && is.factor(x$fit) && is.factor(x$source) &&
    (is.null(x$pool) || is.factor(x$pool))
}
