#' Simulation study of an estimator of the contributions
#'
#' Simulates \code{nsim} data sets of known composition with
#' \code{\link{msa_sim}}, fits each with \code{fit}, and tells how close
#' the estimates of the contributions came to the truth and how often the
#' intervals held it.
#'
#' All data sets are simulated before the first fit, so they depend on
#' \code{seed} alone (or, with \code{seed = NULL}, on the state of the
#' session's generator at the call), not on what the fits draw. The fits'
#' own random numbers are the business of \code{fit}: give it a seed of
#' its own, as in the example, to make the whole study repeatable. An
#' error in a fit stops the study with the number of the data set it
#' came from: an error of the kind of the fit's error (of kind
#' \code{"argument"} when the fit raised an error of its own) that names
#' the argument \code{fit} and keeps the fit's error as \code{parent}. Haplotypes seen only in the pool are dropped from the data
#' sets (\code{pool_only = "drop"} of \code{\link{msa_data}}).
#'
#' @inheritParams msa_sim
#' @param nsim Number of data sets, at least 1.
#' @param fit The estimator: a function of one \code{msa_data} object
#'   (which also holds the truth, in its element \code{truth}) that returns
#'   a fit with an \code{\link{msa_estimates}} method. The default is the
#'   maximum-likelihood fit of the full model, \code{\link{msa_ml}}, with
#'   its default (profile-likelihood) intervals.
#' @param level Probability of the intervals, between 0 and 1.
#' @param x A result of \code{msa_sim_study}.
#' @param digits Decimals printed.
#' @param ... Not used.
#' @return An object of class \code{msa_sim_study}: a list with
#'   \code{table}, a data frame with one row per source giving its
#'   \code{truth}, the \code{mean} of its estimates, their \code{bias}
#'   (mean minus truth) and root mean square error \code{rmse}, the
#'   \code{coverage} (share of the intervals holding the truth, over the
#'   intervals there are), \code{coverage_all} (share of all data sets
#'   whose interval holds the truth, a missing interval counting as a miss),
#'   the mean \code{width} of the intervals and the number of data sets
#'   that gave an interval (\code{intervals}); \code{estimates}, \code{lower} and
#'   \code{upper}, matrices of one row per data set and one column per
#'   source; and \code{settings}, the design of the study. A missing
#'   estimate makes the mean, bias and RMSE \code{NA}. \code{coverage} and
#'   width are taken over the intervals there are: a maximum-likelihood fit
#'   gives no Wald interval for a contribution estimated at 0, so its
#'   \code{coverage} can look good while \code{coverage_all} shows how often
#'   the user is left without an interval that holds the truth. The print
#'   method gives both over all sources as well.
#' @examples
#' # How well would 100 pool and 50 source individuals resolve the sources?
#' study <- msa_sim_study(msa_example$contributions, msa_example$frequencies,
#'                        pool_size = 100, source_sizes = 50, nsim = 20,
#'                        seed = 1)
#' study
#' # The same with Bayesian fits.
#' fit <- function(d) msa_bayes(d, burnin = 100, draws = 200, seed = 1,
#'                              progress = FALSE)
#' msa_sim_study(msa_example$contributions, msa_example$frequencies,
#'               pool_size = 100, source_sizes = 50, nsim = 3, fit = fit,
#'               seed = 1)
#' @export
msa_sim_study <- function(contrib, freq, pool_size, source_sizes, nsim,
                          fit = msa_ml, level = 0.95, seed = NULL) {
  design <- simulation_design(contrib, freq, pool_size, source_sizes)
  nsim <- check_whole(nsim, "nsim", min = 1)
  if (!is.function(fit)) {
    abort_argument("'fit' must be a function of one msa_data object", "fit")
  }
  level <- check_level(level)
  seed <- check_seed(seed)
  sims <- simulate_data_sets(design, nsim, seed, "drop")
  sources <- names(design$contrib)
  fitted <- lapply(seq_len(nsim), function(i) {
    replicate_estimates(sims[[i]], fit, level, sources, i)
  })
  column <- function(name) {
    matrix(vapply(fitted, `[[`, double(length(sources)), name), nsim,
           byrow = TRUE, dimnames = list(NULL, sources))
  }
  study <- list(estimates = column("estimate"), lower = column("lower"),
                upper = column("upper"))
  structure(c(list(table = study_table(design$contrib, study)), study,
              list(settings = list(contributions = design$contrib,
                                   frequencies = design$freq,
                                   pool_size = design$pool_size,
                                   source_sizes = design$source_sizes,
                                   nsim = nsim, level = level, seed = seed))),
            class = "msa_sim_study")
}

# The estimates of one fit as columns in the order of the sources.
replicate_estimates <- function(data, fit, level, sources, i) {
  in_replicate <- function(message, kind = "argument", parent = NULL) {
    brelmora_abort(kind, sprintf("simulated data set %d: %s", i, message),
                   "fit", parent = parent)
  }
  estimates <- tryCatch(msa_estimates(fit(data), level = level),
                        error = function(e) {
                          in_replicate(conditionMessage(e), error_kind(e), e)
                        })
  columns <- c("source", "estimate", "lower", "upper")
  if (!is.data.frame(estimates) || !all(columns %in% names(estimates)) ||
      !all(vapply(estimates[columns[-1]], is.numeric, logical(1)))) {
    in_replicate(paste("msa_estimates() of the fit must give a data frame",
                       "with the columns source, estimate, lower and upper"))
  }
  source <- as.character(estimates$source)
  if (length(source) != length(sources) || !setequal(source, sources)) {
    in_replicate(sprintf("the estimates must name each source once (%s)",
                         paste(sources, collapse = ", ")))
  }
  estimates[match(sources, source), columns[-1]]
}

# The kind of a package error; "argument" for any other error, which the
# fit function raised itself.
error_kind <- function(e) {
  kinds <- c("argument", "data", "sampler", "file")
  hit <- kinds[inherits(e, paste0("brelmora_error_", kinds), which = TRUE) > 0]
  if (length(hit) == 0L) "argument" else hit[1]
}

study_table <- function(truth, study) {
  error <- sweep(study$estimates, 2, truth)
  held <- sweep(study$lower, 2, truth, "<=") & sweep(study$upper, 2, truth, ">=")
  data.frame(source = names(truth), truth = unname(truth),
             mean = unname(colMeans(study$estimates)),
             bias = unname(colMeans(error)),
             rmse = unname(sqrt(colMeans(error^2))),
             coverage = unname(colMeans(held, na.rm = TRUE)),
             coverage_all = unname(colMeans(held & !is.na(held), na.rm = FALSE)),
             width = unname(colMeans(study$upper - study$lower, na.rm = TRUE)),
             intervals = unname(colSums(!is.na(held))),
             row.names = NULL, stringsAsFactors = FALSE)
}

#' @rdname msa_sim_study
#' @export
print.msa_sim_study <- function(x, digits = 3, ...) {
  s <- x$settings
  cat(sprintf("Simulation study: %d data sets, pool of %d, source samples of %s\n",
              s$nsim, s$pool_size, paste(s$source_sizes, collapse = ", ")))
  cat(sprintf("Contributions: estimates against the truth, %g%% intervals\n",
              100 * s$level))
  print_summary_table(x$table, digits, whole = "intervals")
  held <- sweep(x$lower, 2, s$contributions, "<=") &
    sweep(x$upper, 2, s$contributions, ">=")
  cat(sprintf(paste("Coverage over all sources: %.1f%% of the %d intervals there are,",
                    "%.1f%% of all %d counting a missing interval as a miss\n"),
              100 * mean(held, na.rm = TRUE), sum(!is.na(held)),
              100 * mean(held & !is.na(held)), length(held)))
  invisible(x)
}
