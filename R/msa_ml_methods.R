#' Methods for maximum-likelihood fits
#'
#' \code{coef} gives the estimated contributions, \code{vcov} their
#' delta-method covariance matrix, \code{logLik} the maximised
#' log-likelihood (with \code{df} the number of free parameters, so that
#' \code{AIC} works), \code{nobs} the number of individuals modelled, and
#' \code{confint} Wald intervals, estimate \eqn{\pm z}{+/- z} standard errors,
#' clipped to \eqn{[0, 1]}. \code{summary} puts estimates, standard errors and
#' intervals in one table.
#'
#' @param object,x A result of \code{\link{msa_ml}}, or for \code{print} its
#'   summary.
#' @param parm Sources to give intervals for, by name or number; all by
#'   default.
#' @param level Probability of the intervals, between 0 and 1.
#' @param digits Decimals printed.
#' @param ... Not used.
#' @return \code{summary}: a data frame of class \code{summary.msa_ml}, one
#'   row per source, with \code{source}, \code{estimate}, \code{se},
#'   \code{lower} and \code{upper}. \code{confint}: a matrix with one row per
#'   source and the columns of the lower and upper ends.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_ml(data)
#' summary(fit)
#' confint(fit, level = 0.9)
#' AIC(fit, msa_ml(data, model = "conditional"))
#' @name msa_ml_methods
#' @importFrom stats coef confint logLik nobs vcov
NULL

#' @rdname msa_ml_methods
#' @export
coef.msa_ml <- function(object, ...) {
  check_ml_fit(object)$contributions
}

#' @rdname msa_ml_methods
#' @export
vcov.msa_ml <- function(object, ...) {
  object <- check_ml_fit(object)
  if (is.null(object$vcov)) {
    abort_argument("the fit has no standard errors: fit it with se = TRUE",
                   "object")
  }
  object$vcov
}

#' @rdname msa_ml_methods
#' @export
logLik.msa_ml <- function(object, ...) {
  object <- check_ml_fit(object)
  structure(object$loglik, df = object$df, nobs = object$nobs,
            class = "logLik")
}

#' @rdname msa_ml_methods
#' @export
nobs.msa_ml <- function(object, ...) check_ml_fit(object)$nobs

#' @rdname msa_ml_methods
#' @export
confint.msa_ml <- function(object, parm, level = 0.95, ...) {
  table <- wald_table(check_ml_fit(object), level)
  interval_matrix(table, parm, level)
}

#' @rdname msa_ml_methods
#' @export
summary.msa_ml <- function(object, level = 0.95, ...) {
  object <- check_ml_fit(object)
  out <- wald_table(object, level)
  attr(out, "level") <- level
  attr(out, "model") <- object$model
  attr(out, "loglik") <- object$loglik
  attr(out, "converged") <- object$converged
  class(out) <- c("summary.msa_ml", "data.frame")
  out
}

#' @rdname msa_ml_methods
#' @export
print.summary.msa_ml <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions: maximum likelihood, %s model, %g%% Wald intervals\n",
              attr(x, "model"), 100 * attr(x, "level")))
  print(fixed_decimals(as.data.frame(unclass(x), stringsAsFactors = FALSE),
                       digits), row.names = FALSE)
  cat(sprintf("log-likelihood %.3f\n", attr(x, "loglik")))
  if (!isTRUE(attr(x, "converged"))) cat("The optimiser did not converge.\n")
  invisible(x)
}

#' @rdname msa_ml_methods
#' @export
print.msa_ml <- function(x, ...) {
  x <- check_ml_fit(x, "x")
  cat(sprintf("Maximum-likelihood mixed stock analysis: %d haplotypes, %d sources\n\n",
              nrow(x$data$sources), ncol(x$data$sources)))
  print(summary(x))
  invisible(x)
}

# Estimates, standard errors and Wald intervals clipped to [0, 1].
wald_table <- function(fit, level) {
  z <- stats::qnorm(1 - (1 - check_level(level)) / 2)
  estimate <- fit$contributions
  se <- if (is.null(fit$se)) rep(NA_real_, length(estimate)) else fit$se
  data.frame(source = names(estimate), estimate = unname(estimate),
             se = unname(se), lower = pmax(0, unname(estimate - z * se)),
             upper = pmin(1, unname(estimate + z * se)),
             row.names = NULL, stringsAsFactors = FALSE)
}

# confint()'s matrix from a table of sources and interval ends.
interval_matrix <- function(table, parm, level) {
  tail <- (1 - level) / 2
  out <- cbind(table$lower, table$upper)
  dimnames(out) <- list(table$source,
                        sprintf("%s %%", format(100 * c(tail, 1 - tail),
                                                trim = TRUE, digits = 3)))
  if (missing(parm)) return(out)
  if (is.character(parm) && all(parm %in% table$source) ||
      is.numeric(parm) && all(is_whole(parm) & parm >= 1 & parm <= nrow(out))) {
    return(out[parm, , drop = FALSE])
  }
  abort_argument("'parm' must name sources of the fit, or give their numbers",
                 "parm")
}

# `name` says where the fit was found ("object", "x$fit"); the error
# names the argument it came in.
check_ml_fit <- function(object, name = "object") {
  if (!inherits(object, "msa_ml") || !is.list(object) ||
      !is.numeric(object$contributions) || is.null(names(object$contributions))) {
    abort_argument(sprintf("'%s' must be a fit made by msa_ml()", name),
                   argument_root(name))
  }
  object
}

#' @describeIn msa_ml_methods The estimates and Wald intervals in the form
#'   of \code{\link{msa_estimates}}, for comparisons and simulation studies.
#' @param fit As \code{object}.
#' @export
msa_estimates.msa_ml <- function(fit, level = 0.95, ...) {
  table <- wald_table(check_ml_fit(fit, "fit"), level)
  estimates_frame(table$source, table$estimate, table$lower, table$upper, level)
}

# The argument a description such as "x$fit" starts with.
argument_root <- function(name) sub("[$[].*$", "", name)
