#' Summaries and intervals of a bootstrap
#'
#' \code{confint} gives percentile intervals of the contributions: the
#' quantiles of the refitted contributions over the replicates that
#' converged. They need at least two such replicates (an error of class
#' \code{brelmora_error_data} otherwise), and fewer than 100 give a warning
#' of class \code{brelmora_warning_data}: the ends of such intervals are
#' rough. \code{summary} gives per contribution the estimate of the fit
#' to the data, the standard deviation of the replicates (the bootstrap
#' standard error), their median and the interval. \code{as.data.frame}
#' gives the replicates in long form.
#'
#' @param object,x A result of \code{\link{msa_boot}}, or for \code{print}
#'   its summary.
#' @param parm Contributions to give intervals for, by name or number; all
#'   by default.
#' @param level Probability of the intervals, between 0 and 1.
#' @param digits Decimals printed.
#' @param row.names,optional Not used.
#' @param ... Not used.
#' @return \code{confint}: a matrix with one row per contribution and the
#'   columns of the lower and upper ends. \code{summary}: a data frame of
#'   class \code{summary.msa_boot} with \code{pool} (several pools only),
#'   \code{source}, \code{estimate}, \code{se} (the bootstrap standard
#'   error), \code{median} (of the replicates), \code{lower} and
#'   \code{upper}. \code{as.data.frame}: a data frame with one row per
#'   replicate and contribution: \code{replicate}, \code{pool} (several
#'   pools only), \code{source} and \code{value} (\code{NA} for a
#'   replicate whose fit failed).
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' boot <- msa_boot(data, nboot = 100, model = "conditional", seed = 1)
#' summary(boot, level = 0.9)
#' confint(boot, "north")
#' head(as.data.frame(boot))
#' @name msa_boot_methods
NULL

#' @rdname msa_boot_methods
#' @export
confint.msa_boot <- function(object, parm, level = 0.95, ...) {
  object <- check_boot(object)
  # A bad parm is refused before the table warns of too few replicates.
  if (!missing(parm)) chosen_contributions(parm, colnames(object$replicates))
  table <- percentile_table(object, level)
  labelled_intervals(table, colnames(object$replicates), level, parm)
}

#' @rdname msa_boot_methods
#' @export
summary.msa_boot <- function(object, level = 0.95, ...) {
  object <- check_boot(object)
  out <- percentile_table(object, level)
  attr(out, "level") <- level
  attr(out, "model") <- object$settings$model
  attr(out, "used") <- sum(object$converged)
  attr(out, "nboot") <- object$settings$nboot
  class(out) <- c("summary.msa_boot", "data.frame")
  out
}

#' @rdname msa_boot_methods
#' @export
print.summary.msa_boot <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions: maximum likelihood, %s model, %g%% bootstrap percentile intervals\n",
              attr(x, "model"), 100 * attr(x, "level")))
  cat(sprintf("%d of %d replicates used\n", attr(x, "used"), attr(x, "nboot")))
  print_summary_table(x, digits)
  invisible(x)
}

#' @rdname msa_boot_methods
#' @export
print.msa_boot <- function(x, ...) {
  x <- check_boot(x, "x")
  cat(sprintf("Bootstrap of a mixed stock analysis: %d replicates (seed %d)\n\n",
              x$settings$nboot, x$settings$seed))
  print(summary(x))
  invisible(x)
}

# Fewer replicates than this give percentile intervals whose ends are
# rough: at the 95% level the lower end of 50 replicates lies between the
# second and the third smallest.
useful_replicates <- 100L

# The table of percentile intervals over the replicates that converged;
# `name` is the argument that holds the bootstrap. Fewer than two
# replicates have no spread to give; fewer than useful_replicates give a
# warning.
percentile_table <- function(boot, level, name = "object") {
  level <- check_level(level)
  used <- boot$replicates[boot$converged, , drop = FALSE]
  if (nrow(used) == 0L) {
    abort_data("no bootstrap replicate converged: there is nothing to summarise",
               name)
  }
  if (nrow(used) < 2L) {
    abort_data(sprintf(paste("intervals and standard errors need at least 2 bootstrap",
                             "replicates that converged; '%s' has 1 (of %d): run",
                             "msa_boot() with a larger nboot"),
                       name, nrow(boot$replicates)), name)
  }
  if (nrow(used) < useful_replicates) {
    warn_data(sprintf(paste("the percentile intervals rest on %d bootstrap replicates;",
                            "below %d their ends are rough: run msa_boot() with a",
                            "larger nboot (1000 by default)"),
                      nrow(used), useful_replicates), replicates = nrow(used))
  }
  tail <- (1 - level) / 2
  ends <- apply(used, 2L, stats::quantile, probs = c(tail, 1 - tail, 0.5),
                names = FALSE)
  fit <- boot$fit
  R <- length(fit$sources)
  index <- seq_along(fit$contributions)
  out <- data.frame(source = fit$sources[(index - 1L) %% R + 1L],
                    estimate = unname(fit$contributions),
                    se = unname(apply(used, 2L, stats::sd)),
                    median = ends[3, ], lower = ends[1, ], upper = ends[2, ],
                    row.names = NULL, stringsAsFactors = FALSE)
  if (length(fit$pools) > 1L) {
    out <- cbind(pool = fit$pools[(index - 1L) %/% R + 1L], out,
                 stringsAsFactors = FALSE)
  }
  out
}

#' @rdname msa_boot_methods
#' @export
as.data.frame.msa_boot <- function(x, row.names = NULL, optional = FALSE, ...) {
  x <- check_boot(x, "x")
  fit <- x$fit
  R <- length(fit$sources)
  n <- nrow(x$replicates)
  index <- rep(seq_along(fit$contributions), each = n)
  out <- data.frame(replicate = rep(seq_len(n), times = length(fit$contributions)),
                    source = fit$sources[(index - 1L) %% R + 1L],
                    value = as.vector(x$replicates), stringsAsFactors = FALSE)
  if (length(fit$pools) > 1L) {
    out <- cbind(out[1L], pool = fit$pools[(index - 1L) %/% R + 1L], out[-1L],
                 stringsAsFactors = FALSE)
  }
  out
}

check_boot <- function(object, name = "object") {
  if (!inherits(object, "msa_boot") || !is.list(object) ||
      !is.matrix(object$replicates) || !is.numeric(object$replicates) ||
      length(object$converged) != nrow(object$replicates)) {
    abort_argument(sprintf("'%s' must be a result of msa_boot()", name),
                   argument_root(name))
  }
  check_ml_fit(object$fit, paste0(name, "$fit"))
  object
}

#' @describeIn msa_boot_methods The estimates of the fit to the data and the
#'   percentile intervals, in the form of \code{\link{msa_estimates}}.
#' @param fit As \code{object}.
#' @export
msa_estimates.msa_boot <- function(fit, level = 0.95, ...) {
  table <- percentile_table(check_boot(fit, "fit"), level, "fit")
  estimates_frame(table$source, table$estimate, table$lower, table$upper, level,
                  table$pool, median = table$median)
}
