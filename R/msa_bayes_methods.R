#' Posterior summary of a Bayesian fit
#'
#' Summarises the draws of the contributions of every source to every pool
#' over all chains, with the convergence diagnostics of the chains.
#'
#' R-hat is the potential scale reduction factor of Gelman and Rubin
#' (\code{coda::gelman.diag} without its automatic burn-in), which needs at
#' least two chains of two draws and is \code{NA} otherwise; values near 1
#' say that the chains agree. A warning names the contributions whose R-hat
#' exceeds 1.1: their chains have not converged, and should be run longer
#' with \code{\link[=update.msa_bayes]{update}}. The effective sample size
#' is that of \code{coda::effectiveSize}, summed over the chains.
#'
#' A quantity whose draws do not vary, such as a reporting unit that holds
#' every source (its contribution is 1 in every draw), has neither: its
#' R-hat and effective sample size are \code{NA}, and it gives no warning.
#' Draws count as equal when they differ by less than a millionth of their
#' largest magnitude, since the sampler keeps them in single precision. A
#' quantity whose draws vary across the chains but stand still within a
#' chain gets a warning of its own, which says that running longer cannot
#' help.
#'
#' @param object,x A result of \code{\link{msa_bayes}}, or for
#'   \code{print} its summary.
#' @param level Probability of the central credible intervals, between 0
#'   and 1.
#' @param digits Significant digits printed.
#' @param ... Not used.
#' @return A data frame of class \code{summary.msa_bayes}, one row per
#'   source (per pool and source with several pools, pool after pool):
#'   \code{pool} (only with several pools), \code{source}, the posterior
#'   mean (\code{estimate}), \code{sd} and \code{median} of the
#'   contribution, the ends \code{lower} and \code{upper} of its credible
#'   interval, \code{rhat} and \code{ess}; the attribute \code{level} holds
#'   the level, the attribute \code{frequencies} what the sources'
#'   frequencies were: \code{"shared"} by the pools, \code{"separate"}
#'   for every pool (see \code{\link{msa_bayes}}'s argument
#'   \code{frequencies}) or \code{"fixed"} (the conditional model), which
#'   \code{print} says in words, and the attribute \code{pools} the names
#'   of the fit's pools. A fit of genotypes with reporting units adds the attribute
#'   \code{groups}: the same table for the units' contributions, with a
#'   column \code{group} for \code{source}; \code{print} shows both.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' summary(fit, level = 0.9)
#' @export
summary.msa_bayes <- function(object, level = 0.95, ...) {
  check_bayes_fit(object)
  out <- contribution_table(object$contributions, level, fit_pools(object),
                            fit_sources(object))
  labels <- contribution_names(fit_pools(object), fit_sources(object))
  rhat <- out$rhat
  stuck <- stuck_columns(object$contributions)
  if (!is.null(object$groups)) {
    units <- unit_table(object, level)
    attr(out, "groups") <- units
    labels <- c(labels, colnames(object$groups[[1L]]))
    rhat <- c(rhat, units$rhat)
    stuck <- c(stuck, stuck_columns(object$groups))
  }
  hyper <- if (!is.null(object$hyper)) {
    prior_hyper_summary(object$settings$contrib_prior, object$hyper, level)
  }
  if (!is.null(hyper)) {
    attr(out, "hyper") <- hyper
    labels <- c(labels, hyper$parameter)
    rhat <- c(rhat, hyper$rhat)
    stuck <- c(stuck, stuck_columns(object$hyper))
  }
  attr(out, "frequencies") <- fit_frequencies(object$settings)
  attr(out, "pools") <- fit_pools(object)
  warn_unconverged(labels, rhat, stuck)
  out
}

# Warns of the quantities `labels` whose chains have not converged: those
# that stand still within some chain, which running longer cannot move,
# and apart from them those whose R-hat exceeds 1.1.
warn_unconverged <- function(labels, rhat, stuck) {
  slow <- !stuck & !is.na(rhat) & rhat > 1.1
  if (any(stuck)) {
    warn_convergence(sprintf(paste(
      "the draws of %s do not move within some chain while the chains",
      "disagree: those chains cannot move, and running them longer will",
      "not help"), paste(labels[stuck], collapse = ", ")),
      sources = labels[stuck], stuck = TRUE)
  }
  if (any(slow)) {
    warn_convergence(sprintf(paste("the chains have not converged for %s",
                                   "(R-hat above 1.1): run them longer with",
                                   "update()"),
                             paste(labels[slow], collapse = ", ")),
                     sources = labels[slow], stuck = FALSE)
  }
}

# The summary table of the reporting units' contributions, pool after
# pool, as a plain data frame with a `group` column.
unit_table <- function(fit, level) {
  units <- unique(fit$data$groups)
  table <- contribution_table(fit$groups, level, fit_pools(fit), units)
  names(table)[names(table) == "source"] <- "group"
  class(table) <- "data.frame"
  table
}

# The summary table of chains of contributions, pool after pool; the
# `pool` column only for several pools.
contribution_table <- function(chains, level, pools = NULL, sources = NULL) {
  out <- draw_table(pooled_draws(chains), check_level(level))
  if (!is.null(sources)) out$source <- rep(sources, length(pools))
  if (length(pools) > 1L) {
    out <- cbind(pool = rep(pools, each = length(sources)), out,
                 stringsAsFactors = FALSE)
  }
  out$rhat <- chain_rhat(chains)
  out$ess <- chain_ess(chains)
  attr(out, "level") <- level
  class(out) <- c("summary.msa_bayes", "data.frame")
  out
}

# The posterior summary of every column of draws: its name (in a column
# called `label`), mean, standard deviation, median and the equal-tailed
# interval of probability `level`.
draw_table <- function(draws, level, label = "source") {
  tail <- (1 - level) / 2
  quantiles <- function(p) apply(draws, 2, stats::quantile, probs = p,
                                 names = FALSE)
  out <- data.frame(label = colnames(draws),
                    estimate = unname(colMeans(draws)),
                    sd = unname(apply(draws, 2, stats::sd)),
                    median = quantiles(0.5), lower = quantiles(tail),
                    upper = quantiles(1 - tail), row.names = NULL,
                    stringsAsFactors = FALSE)
  names(out)[1] <- label
  attr(out, "level") <- level
  out
}

# The effective sample size of every quantity, NA for one that does not
# vary; coda's estimate needs at least two draws per chain.
chain_ess <- function(chains) {
  out <- rep(NA_real_, coda::nvar(chains))
  varying <- !constant_columns(pooled_draws(chains))
  if (coda::niter(chains) < 2 || !any(varying)) return(out)
  out[varying] <- unname(coda::effectiveSize(chains[, varying, drop = FALSE]))
  out
}

# The R-hat of every quantity, NA for one that does not vary.
chain_rhat <- function(chains) {
  out <- rep(NA_real_, coda::nvar(chains))
  varying <- !constant_columns(pooled_draws(chains))
  if (coda::nchain(chains) < 2 || coda::niter(chains) < 2 || !any(varying)) {
    return(out)
  }
  diag <- coda::gelman.diag(chains[, varying, drop = FALSE],
                            autoburnin = FALSE, multivariate = FALSE)
  out[varying] <- unname(diag$psrf[, 1])
  out
}

# Draws that differ by less than this share of their largest magnitude are
# taken as equal: the sampler keeps draws in single precision, so that a
# quantity that cannot vary, such as the sum of every source's
# contribution, still differs by some 1e-7 from draw to draw.
constant_tolerance <- 1e-6

# For every column of a matrix of draws, whether its draws are all equal.
constant_columns <- function(draws) {
  draws <- unclass(draws)
  if (nrow(draws) == 0L) return(rep(TRUE, ncol(draws)))
  high <- apply(draws, 2, max)
  low <- apply(draws, 2, min)
  high - low <= constant_tolerance * pmax(abs(high), abs(low))
}

# For every quantity of chains of draws, whether it varies across the
# chains but stands still within at least one of them.
stuck_columns <- function(chains) {
  if (coda::niter(chains) < 2) return(rep(FALSE, coda::nvar(chains)))
  still <- vapply(chains, constant_columns, logical(coda::nvar(chains)))
  still <- matrix(still, nrow = coda::nvar(chains))
  !constant_columns(pooled_draws(chains)) & rowSums(still) > 0
}

#' @rdname summary.msa_bayes
#' @export
print.summary.msa_bayes <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions: posterior summary with %g%% credible intervals\n",
              100 * attr(x, "level")))
  print_summary_table(x, digits, whole = "ess")
  kind <- attr(x, "frequencies")
  if (!is.null(kind)) {
    cat(frequencies_description(kind, length(attr(x, "pools"))), "\n",
        sep = "")
  }
  units <- attr(x, "groups")
  if (!is.null(units)) {
    cat(sprintf("\nReporting units: posterior summary with %g%% credible intervals\n",
                100 * attr(x, "level")))
    # The columns kept of the sources' table, the group for the source.
    columns <- sub("^source$", "group", names(x))
    print_summary_table(units[columns[columns %in% names(units)]], digits,
                        whole = "ess")
  }
  hyper <- attr(x, "hyper")
  if (!is.null(hyper)) {
    cat(sprintf("\nParameters of the prior: posterior summary with %g%% credible intervals\n",
                100 * attr(x, "level")))
    columns <- sub("^source$", "parameter", names(x))
    print_summary_table(hyper[columns[columns %in% names(hyper)]], digits,
                        whole = "ess")
  }
  invisible(x)
}

#' @rdname summary.msa_bayes
#' @export
print.msa_bayes <- function(x, ...) {
  check_bayes_fit(x, "x")
  s <- x$settings
  pools <- fit_pools(x)
  sources <- fit_sources(x)
  cat(sprintf("Bayesian mixed stock analysis: %s, %d sources, %d %s\n",
              data_description(x$data), length(sources), length(pools),
              if (length(pools) == 1L) "pool" else "pools"))
  cat(sprintf("%s model, %s%s\n", if (identical(s$model, "conditional"))
    "conditional" else "full", prior_description(s$contrib_prior),
    if (isTRUE(s$moves)) ", with moves of the contributions" else ""))
  cat(sprintf(paste("%d chains of %d draws (burn-in %d, thinning %d,",
                    "seed %d)\n"),
              s$chains, s$draws, s$burnin, s$thin, s$seed))
  if (is.numeric(s$starts)) cat(start_description(s$starts), "\n", sep = "")
  cat("\n")
  print(summary(x))
  note <- if (!is.null(x$hyper)) prior_hyper_note(s$contrib_prior, x$hyper)
  if (!is.null(note)) cat(sprintf("\n%s\n", note))
  invisible(x)
}

# Where the chains of a fit started, from their start rules (-1 a draw of
# the contributions' prior, 0 even contributions, k 0.95 on source k).
start_description <- function(starts) {
  kind <- ifelse(starts < 0, 3L, ifelse(starts == 0, 1L, 2L))
  words <- c("at even contributions", "at 0.95 on one source each",
             "at draws of the contributions' prior")
  parts <- vapply(sort(unique(kind)), function(k) {
    chains <- which(kind == k)
    one <- length(chains) == 1L
    if (one) words[k] <- sub(" each$", "", sub("^at draws", "at a draw", words[k]))
    sprintf("%s %s", chain_numbers(chains), words[k])
  }, "")
  sprintf("Starts: %s", paste(parts, collapse = "; "))
}

# "chain 2", "chains 2-4" or "chains 1, 3, 4".
chain_numbers <- function(k) {
  if (length(k) == 1L) return(sprintf("chain %d", k))
  run <- length(k) > 2L && all(diff(k) == 1L)
  sprintf("chains %s", if (run) sprintf("%d-%d", k[1], k[length(k)]) else
    paste(k, collapse = ", "))
}

#' Point estimates and credible intervals of a Bayesian fit
#'
#' \code{coef} gives the posterior mean of the contribution of every source
#' (to every pool) and \code{confint} its central (equal-tailed) credible
#' interval, both over the draws of all chains: the ends are the \code{(1 - level) / 2}
#' and \code{(1 + level) / 2} quantiles of the pooled draws, as in
#' \code{\link[=summary.msa_bayes]{summary}}.
#'
#' @param object A result of \code{\link{msa_bayes}}.
#' @param parm Contributions to give intervals for, by name (the source,
#'   or \code{"<pool>:<source>"} with several pools) or number; all by
#'   default.
#' @param level Probability of the intervals, between 0 and 1.
#' @param ... Not used.
#' @return \code{coef}: a numeric vector named by source, or by
#'   \code{"<pool>:<source>"}, pool after pool, with several pools.
#'   \code{confint}: a matrix with one row per contribution (named as by
#'   \code{coef}) and two columns, the lower
#'   and upper ends, labelled by their probabilities in percent (such as
#'   \code{"2.5 \%"} and \code{"97.5 \%"}).
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' coef(fit)
#' confint(fit, level = 0.9)
#' confint(fit, "north")
#' @importFrom stats coef confint
#' @export
coef.msa_bayes <- function(object, ...) {
  check_bayes_fit(object)
  estimates <- colMeans(pooled_draws(object$contributions))
  stats::setNames(estimates, contribution_names(fit_pools(object),
                                                fit_sources(object)))
}

#' @rdname coef.msa_bayes
#' @export
confint.msa_bayes <- function(object, parm, level = 0.95, ...) {
  check_bayes_fit(object)
  level <- check_level(level)
  table <- draw_table(pooled_draws(object$contributions), level)
  table$source <- contribution_names(fit_pools(object), fit_sources(object))
  interval_matrix(table, parm, level)
}
