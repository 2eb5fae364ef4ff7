#' Compare the estimates of several fits
#'
#' Puts the estimated contributions of several fits of the same sources side
#' by side: Bayesian fits (\code{\link{msa_bayes}}), maximum-likelihood fits
#' (\code{\link{msa_ml}}), bootstraps (\code{\link{msa_boot}}), or any fit
#' with an \code{\link{msa_estimates}} method. Each fit gives its estimate
#' and interval as \code{msa_estimates} defines them: posterior mean and
#' credible interval, maximum-likelihood estimate and Wald interval,
#' maximum-likelihood estimate and percentile interval.
#'
#' @param ... The fits, best named (\code{Bayes = fit1, ML = fit2}); unnamed
#'   ones are named after their kind (\code{"Bayes"}, \code{"ML full"},
#'   \code{"ML conditional"}, \code{"Bootstrap"}).
#' @param level Probability of the intervals, between 0 and 1.
#' @param x A result of \code{msa_compare}.
#' @param digits Decimals printed.
#' @param truth Known contributions to mark with crosses, named by source or
#'   one per source in their order; \code{NULL} marks none.
#' @param main,xlab Title and axis label of the plot.
#' @return A data frame of class \code{msa_comparison} with one row per fit
#'   and source: \code{fit}, \code{source}, \code{estimate}, \code{lower}
#'   and \code{upper}; the attribute \code{level} holds the level. Printing
#'   shows one row per source and one column of
#'   \code{"estimate (lower, upper)"} per fit; \code{plot} draws every fit's
#'   estimates and intervals source by source, and returns \code{x}
#'   invisibly.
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
    estimates <- msa_estimates(fits[[i]], level = level)
    data.frame(fit = labels[i], estimates, stringsAsFactors = FALSE)
  })
  sources <- tables[[1]]$source
  for (i in seq_along(tables)) {
    if (!setequal(tables[[i]]$source, sources) ||
        anyDuplicated(tables[[i]]$source)) {
      abort_argument(sprintf("fit '%s' does not have the sources of fit '%s'",
                             labels[i], labels[1]), "...")
    }
  }
  out <- do.call(rbind, tables)
  rownames(out) <- NULL
  out$fit <- factor(out$fit, levels = labels)
  out$source <- factor(out$source, levels = sources)
  out <- out[order(out$source, out$fit), ]
  rownames(out) <- NULL
  attr(out, "level") <- level
  class(out) <- c("msa_comparison", "data.frame")
  out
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
  x <- check_comparison(x)
  cat(sprintf("Contributions: estimates with %g%% intervals\n",
              100 * attr(x, "level")))
  number <- function(v) formatC(v, format = "f", digits = digits)
  cells <- sprintf("%s (%s, %s)", number(x$estimate), number(x$lower),
                   number(x$upper))
  wide <- tapply(cells, list(x$source, x$fit), identity)
  shown <- data.frame(source = rownames(wide), unclass(wide),
                      check.names = FALSE, stringsAsFactors = FALSE)
  print(shown, row.names = FALSE, right = FALSE)
  invisible(x)
}

check_comparison <- function(x) {
  columns <- c("fit", "source", "estimate", "lower", "upper")
  if (!inherits(x, "msa_comparison") || !is.data.frame(x) ||
      !all(columns %in% names(x)) || !is.factor(x$fit) || !is.factor(x$source)) {
    abort_argument("'x' must be a comparison made by msa_compare()", "x")
  }
  x
}
