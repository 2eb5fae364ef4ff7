#' Stock-specific catch: the number of animals from each source in each pool
#'
#' Turns the contributions of a Bayesian fit into the number of animals
#' that each source (and each reporting unit) has in each pool, given the
#' number of animals in the pool: a catch, a harvest, a count of a feeding
#' ground. In every draw of the fit, with \eqn{\theta_{jr}}{theta[j,r]}
#' the contribution of source \eqn{r} to pool \eqn{j} and \eqn{C_j}{C[j]}
#' the catch of pool \eqn{j}, source \eqn{r} has \eqn{C_j \theta_{jr}}{C[j] theta[j,r]}
#' animals in pool \eqn{j}, and a unit the sum over its sources.
#'
#' A catch known exactly (\code{cv = 0}) multiplies the draws of the
#' contributions. A catch known with a coefficient of variation \code{cv}
#' is drawn anew in every draw of the fit from the lognormal distribution
#' with mean \code{catch} and that coefficient of variation
#' (\eqn{\sigma^2 = \log(1 + cv^2)}{sigma^2 = log(1 + cv^2)},
#' \eqn{\mu = \log(catch) - \sigma^2 / 2}{mu = log(catch) - sigma^2 / 2}),
#' independently between pools and draws, so that its uncertainty enters
#' the intervals. The catches are drawn pool after pool; with a whole
#' number \code{seed} they come from the stream of
#' \code{set.seed(seed, kind = "L'Ecuyer-CMRG")} and the session's
#' generator is left as it was, with \code{seed = NULL} from the session's
#' generator.
#'
#' Divided by the total over the pools, a source's numbers are the
#' fractions of its animals in each pool that \code{\link{msa_destinations}}
#' gives for pool sizes equal to the catches.
#'
#' @param fit A result of \code{\link{msa_bayes}}, of haplotype counts or of
#'   genotypes.
#' @param catch The number of animals in each pool: numbers from 0, one per
#'   pool in the order of the pools, or named by pool.
#' @param cv The coefficient of variation of the catch: one number from 0
#'   for all pools, or one per pool (in order, or named by pool).
#' @param groups The reporting units, as for \code{\link{msa_groups}}; by
#'   default the group column of genotypes read by
#'   \code{\link{msa_genotypes}}, and none for haplotype counts.
#' @param level Probability of the central credible intervals.
#' @param seed \code{NULL} or a whole number, for the draws of uncertain
#'   catches.
#' @return An object of class \code{msa_catch}: a list with \code{catch},
#'   the catches given, named by pool; \code{catch_draws}, a matrix of the
#'   catch of every pool (columns) in every draw (rows, all chains in
#'   order, as \code{\link{contribution_draws}} stacks them);
#'   \code{draws}, a list of \code{sources} and \code{units} (\code{NULL}
#'   without reporting units), each a list named by pool of matrices with
#'   one row per draw and one column per source or unit, the numbers of
#'   animals; \code{units}, the named list of the sources of each unit (or
#'   \code{NULL}); \code{summary}, a data frame with one row per pool and
#'   source, then per pool and unit: \code{pool}, \code{by}
#'   (\code{"source"} or \code{"unit"}), \code{name}, and the posterior
#'   mean (\code{estimate}), \code{sd}, \code{median}, \code{lower} and
#'   \code{upper} of the number of animals; \code{cv} and \code{level}.
#' @seealso \code{\link{msa_stratify}} adds strata up into fisheries.
#' @examples
#' pools <- cbind(week1 = msa_example$pool, week2 = rev(msa_example$pool))
#' data <- msa_data(pools, msa_example$sources)
#' fit <- msa_bayes(data, chains = 2, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' msa_catch(fit, c(week1 = 12000, week2 = 8000), cv = 0.1, seed = 1,
#'           groups = list(northern = c("north", "east"),
#'                         southern = c("south", "west")))
#' @export
msa_catch <- function(fit, catch, cv = 0, groups = NULL, level = 0.95,
                      seed = NULL) {
  fit <- check_posterior_fit(fit, "msa_catch()")
  draws <- contribution_draws(fit)
  pools <- names(draws)
  catch <- check_catch(catch, pools)
  cv <- check_catch_cv(cv, pools)
  level <- check_level(level)
  units <- fit_units(fit, groups)
  seed <- check_seed(seed)
  caught <- catch_draws(catch, cv, nrow(draws[[1L]]), seed)
  numbers <- lapply(pools, function(j) draws[[j]] * caught[, j])
  names(numbers) <- pools
  by_unit <- if (!is.null(units)) lapply(numbers, unit_sums, units = units)
  summary <- do.call(rbind, lapply(pools, function(j) {
    cbind(pool = j, count_table(numbers[[j]], by_unit[[j]], level),
          stringsAsFactors = FALSE)
  }))
  attr(summary, "level") <- level
  structure(list(catch = catch, catch_draws = caught, draws = list(sources = numbers, units = by_unit),
                 units = units, summary = summary, cv = cv, level = level),
            class = "msa_catch")
}

# The reporting units of a fit's sources as a named list, from `groups` as
# msa_groups() takes them or else from the group column of genotypes;
# NULL for a fit with neither.
fit_units <- function(fit, groups) {
  sources <- fit_sources(fit)
  if (is.null(groups)) groups <- fit$data$groups
  if (is.null(groups)) return(NULL)
  group_list(groups, sources)
}

# The draws of every unit's sum over its sources: `draws` has a column per
# source, named by source.
unit_sums <- function(draws, units) {
  sums <- draws %*% group_sums_matrix("pool", colnames(draws), units)
  dimnames(sums) <- list(NULL, names(units))
  sums
}

# The catch of every pool in `n` draws: the catch itself where its
# coefficient of variation is 0, else lognormal draws with the catch as
# their mean, pool after pool, on the stream of `seed` when one is given.
catch_draws <- function(catch, cv, n, seed) {
  out <- matrix(catch, n, length(catch), byrow = TRUE,
                dimnames = list(NULL, names(catch)))
  uncertain <- which(cv > 0 & catch > 0)
  if (length(uncertain) == 0L) return(out)
  if (!is.null(seed)) {
    saved <- save_rng()
    on.exit(restore_rng(saved))
    set.seed(seed, kind = rng_kinds[1], normal.kind = rng_kinds[2],
             sample.kind = rng_kinds[3])
  }
  for (j in uncertain) {
    sdlog <- sqrt(log1p(cv[[j]]^2))
    out[, j] <- stats::rlnorm(n, log(catch[[j]]) - sdlog^2 / 2, sdlog)
  }
  out
}

# The summary rows of draws by source, then by unit (when there are
# units): `by`, `name` and the columns of draw_table().
count_table <- function(sources, units, level) {
  part <- function(draws, by) {
    table <- draw_table(draws, level, "name")
    cbind(by = rep(by, nrow(table)), table, stringsAsFactors = FALSE)
  }
  out <- part(sources, "source")
  if (!is.null(units)) out <- rbind(out, part(units, "unit"))
  out
}

# Prints a summary with a `by` column as one table per kind of row,
# without the columns named in `drop`.
print_by_tables <- function(summary, digits, drop, titles, ...) {
  for (by in intersect(names(titles), unique(summary$by))) {
    cat(titles[[by]], "\n", sep = "")
    rows <- summary[summary$by == by, setdiff(names(summary), c("by", drop)),
                    drop = FALSE]
    names(rows)[names(rows) == "name"] <- by
    print_summary_table(rows, digits, ...)
  }
}

#' @export
print.msa_catch <- function(x, digits = 1, ...) {
  catches <- x$catch
  cat(sprintf(paste("Stock-specific catch of %d pool(s): posterior summary of",
                    "the numbers of animals, %g%% credible intervals\n"),
              length(catches), 100 * x$level))
  cat(sprintf("  %s: catch %s%s\n", names(catches),
              format(catches, big.mark = ",", trim = TRUE),
              ifelse(x$cv > 0, sprintf(" (cv %g)", x$cv), "")), sep = "")
  print_by_tables(x$summary, digits, character(),
                  c(source = "By source:", unit = "By reporting unit:"), ...)
  invisible(x)
}
