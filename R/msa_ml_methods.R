#' Methods for maximum-likelihood fits
#'
#' \code{coef} gives the estimated contributions, \code{vcov} their
#' covariance matrix, \code{logLik} the maximised log-likelihood (with
#' \code{df} the number of free parameters, so that \code{AIC} works),
#' \code{nobs} the number of individuals modelled, and \code{confint}
#' intervals of the contributions. \code{summary} puts estimates, standard
#' errors and intervals in one table, and names the contributions estimated
#' on the boundary of the parameter space (at 0 or 1); \code{as.data.frame}
#' gives that table as a plain data frame.
#'
#' Two kinds of interval are offered:
#' \describe{
#'   \item{\code{"profile"}}{(the default) the profile-likelihood interval:
#'     the contributions \eqn{c} at which the log-likelihood, maximised
#'     with the contribution held at \eqn{c} (the pool's other contributions
#'     sharing \eqn{1 - c}), lies within
#'     \eqn{\chi^2_1(level) / 2}{qchisq(level, 1) / 2} of its
#'     maximum. It exists on the boundary too: an estimate of 0 gets an
#'     interval \eqn{[0, u]}.}
#'   \item{\code{"wald"}}{estimate \eqn{\pm z}{+/- z} standard errors, clipped to
#'     \eqn{[0, 1]}. There is none for a contribution estimated at 0, and
#'     near the boundary it holds its level poorly.}
#' }
#' In a simulation study of 100 data sets of 20 haplotypes and 10 sources
#' (50 individuals per source sample, 200 in the pool; see the package's
#' \code{bench/bench_ml.R}), 90\% profile intervals of the full model
#' covered the true contributions far more often than Wald intervals,
#' counting a missing interval as a miss; hence the default.
#'
#' @param object,x A result of \code{\link{msa_ml}}, or for \code{print} its
#'   summary.
#' @param parm Contributions to give intervals for, by name or number; all
#'   by default.
#' @param level Probability of the intervals, between 0 and 1.
#' @param type The kind of interval, \code{"profile"} or \code{"wald"}.
#' @param cores The number of forked processes among which the profile
#'   intervals of \code{confint} are shared out (not on Windows); the
#'   intervals are the same on any number.
#' @param digits Decimals printed.
#' @param row.names,optional Not used.
#' @param ... Not used.
#' @return \code{summary}: a data frame of class \code{summary.msa_ml}, one
#'   row per contribution, with \code{pool} (several pools only),
#'   \code{source}, \code{estimate}, \code{se}, \code{lower} and
#'   \code{upper}, and the attributes \code{level}, \code{type} and
#'   \code{boundary} (the names of the contributions on the boundary).
#'   \code{confint}: a matrix with one row per contribution and the columns
#'   of the lower and upper ends.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_ml(data)
#' summary(fit)
#' confint(fit, level = 0.9)
#' confint(fit, "north", type = "wald")
#' as.data.frame(fit)
#' AIC(fit, msa_ml(data, model = "conditional"))
#' @name msa_ml_methods
#' @importFrom stats coef confint logLik nobs vcov
NULL

ml_interval_types <- c("profile", "wald")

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
confint.msa_ml <- function(object, parm, level = 0.95,
                           type = c("profile", "wald"), cores = 1, ...) {
  object <- check_ml_fit(object)
  level <- check_level(level)
  type <- check_choice(type, ml_interval_types, "type")
  cores <- check_cores(cores)
  which <- if (missing(parm)) seq_along(object$contributions) else {
    chosen_contributions(parm, names(object$contributions))
  }
  table <- ml_table(object, level, type, which, cores)
  labelled_intervals(table, names(object$contributions)[which], level)
}

#' @rdname msa_ml_methods
#' @export
summary.msa_ml <- function(object, level = 0.95, type = c("profile", "wald"),
                           ...) {
  object <- check_ml_fit(object)
  level <- check_level(level)
  type <- check_choice(type, ml_interval_types, "type")
  out <- ml_table(object, level, type)
  attr(out, "model") <- object$model
  attr(out, "loglik") <- object$loglik
  attr(out, "converged") <- object$converged
  attr(out, "boundary") <- names(object$contributions)[on_boundary(object)]
  class(out) <- c("summary.msa_ml", "data.frame")
  out
}

#' @rdname msa_ml_methods
#' @export
print.summary.msa_ml <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions: maximum likelihood, %s model, %g%% %s intervals\n",
              attr(x, "model"), 100 * attr(x, "level"),
              if (identical(attr(x, "type"), "wald")) "Wald" else "profile-likelihood"))
  print_summary_table(x, digits)
  cat(sprintf("log-likelihood %.3f\n", attr(x, "loglik")))
  if (!isTRUE(attr(x, "converged"))) {
    cat("The fit did not converge: these estimates are not the maximum.\n")
  }
  boundary <- attr(x, "boundary")
  if (length(boundary) > 0L) {
    cat(strwrap(sprintf(paste(
      "On the boundary of the parameter space (estimated at 0 or 1): %s.",
      "Their standard errors and Wald intervals are not available or not",
      "reliable there, and the Wald intervals of the others are less",
      "reliable too. Profile-likelihood intervals (confint(fit, type =",
      "\"profile\")), bootstrap intervals (msa_boot()) and Bayesian",
      "intervals (msa_bayes()) hold there."),
      paste(boundary, collapse = ", "))), sep = "\n")
  }
  invisible(x)
}

#' @rdname msa_ml_methods
#' @export
print.msa_ml <- function(x, ...) {
  x <- check_ml_fit(x, "x")
  pools <- if (length(x$pools) > 1L) sprintf(", %d pools", length(x$pools)) else ""
  cat(sprintf("Maximum-likelihood mixed stock analysis: %d haplotypes, %d sources%s\n\n",
              nrow(x$frequencies), length(x$sources), pools))
  print(summary(x))
  invisible(x)
}

#' @rdname msa_ml_methods
#' @export
as.data.frame.msa_ml <- function(x, row.names = NULL, optional = FALSE,
                                 level = 0.95, type = c("profile", "wald"), ...) {
  out <- summary.msa_ml(check_ml_fit(x, "x"), level = level, type = type)
  keep <- c("level", "type")
  attributes_kept <- attributes(out)[keep]
  out <- as.data.frame(unclass(out)[names(out)], stringsAsFactors = FALSE)
  attributes(out)[keep] <- attributes_kept
  out
}

# Contributions estimated on the boundary of the parameter space.
on_boundary <- function(fit) fit$contributions == 0 | fit$contributions == 1

# The table of estimates, standard errors and intervals of the
# contributions numbered `which`: pool (several pools only), source,
# estimate, se, lower, upper.
ml_table <- function(fit, level, type, which = seq_along(fit$contributions),
                     cores = 1L) {
  estimate <- unname(fit$contributions)[which]
  se <- if (is.null(fit$se)) rep(NA_real_, length(which)) else unname(fit$se)[which]
  ends <- if (type == "wald") wald_ends(estimate, se, level) else {
    profile_ends(fit, level, which, cores)
  }
  R <- length(fit$sources)
  out <- data.frame(source = fit$sources[(which - 1L) %% R + 1L],
                    estimate = estimate, se = se, lower = ends$lower,
                    upper = ends$upper, stringsAsFactors = FALSE)
  if (length(fit$pools) > 1L) {
    out <- cbind(pool = fit$pools[(which - 1L) %/% R + 1L], out,
                 stringsAsFactors = FALSE)
  }
  attr(out, "level") <- level
  attr(out, "type") <- type
  out
}

# Estimate +- z standard errors, clipped to [0, 1].
wald_ends <- function(estimate, se, level) {
  z <- stats::qnorm(1 - (1 - level) / 2)
  list(lower = pmax(0, estimate - z * se), upper = pmin(1, estimate + z * se))
}

# The numbers of the contributions chosen by name or number.
chosen_contributions <- function(parm, labels) {
  if (is.character(parm) && all(parm %in% labels)) return(match(parm, labels))
  if (is.numeric(parm) && length(parm) > 0L &&
      all(is_whole(parm) & parm >= 1 & parm <= length(labels))) {
    return(as.integer(parm))
  }
  abort_argument("'parm' must name contributions of the fit, or give their numbers",
                 "parm")
}

# confint()'s matrix from a table of sources and interval ends.
interval_matrix <- function(table, parm, level) {
  if (missing(parm)) return(labelled_intervals(table, table$source, level))
  labelled_intervals(table, table$source, level, parm)
}

# confint()'s matrix from a table of interval ends, one row per label; parm
# picks rows by label or number.
labelled_intervals <- function(table, labels, level, parm) {
  tail <- (1 - level) / 2
  out <- cbind(table$lower, table$upper)
  dimnames(out) <- list(labels,
                        sprintf("%s %%", format(100 * c(tail, 1 - tail),
                                                trim = TRUE, digits = 3)))
  if (missing(parm)) return(out)
  out[chosen_contributions(parm, labels), , drop = FALSE]
}

# `name` says where the fit was found ("object", "x$fit"); the error
# names the argument it came in.
check_ml_fit <- function(object, name = "object") {
  if (!inherits(object, "msa_ml") || !is.list(object) ||
      !is.numeric(object$contributions) || is.null(names(object$contributions)) ||
      !is.character(object$sources) || !is.character(object$pools)) {
    abort_argument(sprintf("'%s' must be a fit made by msa_ml()", name),
                   argument_root(name))
  }
  object
}

#' @describeIn msa_ml_methods The estimates and intervals in the form of
#'   \code{\link{msa_estimates}}, for comparisons and simulation studies.
#' @param fit As \code{object}.
#' @export
msa_estimates.msa_ml <- function(fit, level = 0.95, type = c("profile", "wald"),
                                 ...) {
  fit <- check_ml_fit(fit, "fit")
  type <- check_choice(type, ml_interval_types, "type")
  table <- ml_table(fit, check_level(level), type)
  estimates_frame(table$source, table$estimate, table$lower, table$upper,
                  level, table$pool)
}

# The argument a description such as "x$fit" starts with.
argument_root <- function(name) sub("[$[].*$", "", name)
