#' Fisheries from strata: totals and proportions by source and unit
#'
#' Combines pools that are strata of one fishery (weeks, areas, gears)
#' into the fishery's numbers of animals and its proportions by source and
#' by reporting unit, each stratum weighted by its catch. The sums are
#' taken draw by draw of the fit, so that every stratum's posterior, not
#' only its mean, enters the fishery's: in draw \eqn{d}, with
#' \eqn{C_{sd}}{C[s,d]} the catch of stratum \eqn{s} and
#' \eqn{\theta_{sr}}{theta[s,r]} the contribution of source \eqn{r} to it,
#' the fishery has \eqn{T_r = \sum_s C_{sd} \theta_{sr}}{T[r] = sum_s C[s,d] theta[s,r]}
#' animals of source \eqn{r}, and the proportion
#' \eqn{T_r / \sum_s C_{sd}}{T[r] / sum_s C[s,d]}. The catches and their
#' uncertainty are drawn as \code{\link{msa_catch}} draws them.
#'
#' The pools of one fit are the strata; their draws are combined in the
#' order the chains kept them. Under the independent prior and the
#' conditional model the pools' posteriors are independent, so this is the
#' same as pairing independent draws.
#'
#' @inheritParams msa_catch
#' @param catch The catch of every stratum: numbers from 0, one per pool of
#'   the fit in order, or named by pool (at least the pools of the
#'   fisheries). A fishery's strata together must have a positive catch.
#' @param cv The coefficient of variation of the catch: one number from 0
#'   for all strata, or one per pool (in order, or named by pool, at least
#'   the pools of the fisheries).
#' @param strata The fisheries: a named list of vectors of pool names (a
#'   pool in at most one fishery; pools in none are left out), or a
#'   character vector giving the fishery of every pool (in the order of the
#'   pools, or named by pool, leaving out the pools it does not name).
#'   \code{NULL} (the default) makes all pools of the fit one fishery,
#'   \code{"total"}.
#' @return An object of class \code{msa_stratify}: a list with
#'   \code{strata}, the named list of the pools of each fishery;
#'   \code{catch} and \code{catch_draws} as for \code{\link{msa_catch}}
#'   (over the pools of the fisheries); \code{totals} and
#'   \code{proportions}, lists named by fishery, each a list of
#'   \code{sources} and \code{units} (\code{NULL} without units), matrices
#'   with one row per draw and one column per source or unit;
#'   \code{units}; \code{summary}, a data frame with one row per fishery,
#'   quantity (\code{"number"}, then \code{"proportion"}), kind (\code{by}:
#'   \code{"source"}, then \code{"unit"}) and \code{name}, with the
#'   posterior mean (\code{estimate}), \code{sd}, \code{median},
#'   \code{lower} and \code{upper}; \code{cv} and \code{level}.
#' @examples
#' pools <- cbind(week1 = msa_example$pool, week2 = rev(msa_example$pool),
#'                week3 = msa_example$pool)
#' data <- msa_data(pools, msa_example$sources)
#' fit <- msa_bayes(data, chains = 2, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' msa_stratify(fit, c(week1 = 12000, week2 = 8000, week3 = 3000), cv = 0.1,
#'              strata = list(spring = c("week1", "week2"), summer = "week3"),
#'              seed = 1)
#' @export
msa_stratify <- function(fit, catch, cv = 0, strata = NULL, groups = NULL,
                         level = 0.95, seed = NULL) {
  fit <- check_posterior_fit(fit, "msa_stratify()")
  draws <- contribution_draws(fit)
  pools <- names(draws)
  strata <- check_strata(strata, pools)
  used <- pools[pools %in% unlist(strata, use.names = FALSE)]
  catch <- check_catch(catch, pools, used)
  cv <- check_catch_cv(cv, pools, used)
  check_fishery_catches(catch, strata)
  level <- check_level(level)
  units <- fit_units(fit, groups)
  seed <- check_seed(seed)
  caught <- catch_draws(catch, cv, nrow(draws[[1L]]), seed)
  totals <- lapply(strata, function(members) {
    sources <- Reduce(`+`, lapply(members, function(s) draws[[s]] * caught[, s]))
    list(sources = sources, units = if (!is.null(units)) unit_sums(sources, units))
  })
  proportions <- Map(function(total, members) {
    weight <- rowSums(caught[, members, drop = FALSE])
    lapply(total, function(part) if (!is.null(part)) part / weight)
  }, totals, strata)
  structure(list(strata = strata, catch = catch, catch_draws = caught,
                 totals = totals, proportions = proportions, units = units,
                 summary = fishery_table(totals, proportions, level),
                 cv = cv, level = level),
            class = "msa_stratify")
}

# Every fishery needs a positive catch for its proportions.
check_fishery_catches <- function(catch, strata) {
  empty <- names(strata)[vapply(strata, function(members) {
    sum(catch[members]) <= 0
  }, logical(1))]
  if (length(empty) > 0L) {
    abort_argument(sprintf(paste("'catch' gives fishery '%s' no animals: its",
                                 "strata need a positive catch"), empty[1]),
                   "catch")
  }
}

fishery_table <- function(totals, proportions, level) {
  rows <- lapply(names(totals), function(f) {
    part <- function(quantity, draws) {
      table <- count_table(draws$sources, draws$units, level)
      cbind(fishery = f, quantity = quantity, table, stringsAsFactors = FALSE)
    }
    rbind(part("number", totals[[f]]), part("proportion", proportions[[f]]))
  })
  out <- do.call(rbind, rows)
  attr(out, "level") <- level
  out
}

#' @export
print.msa_stratify <- function(x, digits = 3, ...) {
  cat(sprintf(paste("%d fisher%s from %d strata: posterior summary, %g%% credible",
                    "intervals\n"), length(x$strata),
              if (length(x$strata) == 1L) "y" else "ies", length(x$catch),
              100 * x$level))
  titles <- c(source = "by source", unit = "by reporting unit")
  for (f in names(x$strata)) {
    members <- x$strata[[f]]
    cat(sprintf("\nFishery '%s': %s animals in %s\n", f,
                format(sum(x$catch[members]), big.mark = ",", trim = TRUE),
                paste(sprintf("%s (%s%s)", members,
                              format(x$catch[members], big.mark = ",", trim = TRUE),
                              ifelse(x$cv[members] > 0,
                                     sprintf(", cv %g", x$cv[members]), "")),
                      collapse = ", ")))
    rows <- x$summary[x$summary$fishery == f, , drop = FALSE]
    numbers <- rows[rows$quantity == "number", , drop = FALSE]
    shares <- rows[rows$quantity == "proportion", , drop = FALSE]
    print_by_tables(numbers, 1L, c("fishery", "quantity"),
                    stats::setNames(paste0("Numbers ", titles, ":"), names(titles)), ...)
    print_by_tables(shares, digits, c("fishery", "quantity"),
                    stats::setNames(paste0("Proportions ", titles, ":"), names(titles)), ...)
  }
  invisible(x)
}
