#' How well a baseline estimates mixtures: simulated mixtures
#'
#' Draws mixtures of known composition from the baseline itself, fits each
#' with \code{\link{msa_bayes}} and reports, per reporting unit and per
#' source, the bias, the root mean squared error and the coverage of the
#' credible intervals.
#'
#' Each simulation takes the true proportions from \code{proportions}, or
#' draws those of the reporting units from a flat Dirichlet. Proportions of
#' the units are split evenly among each unit's sources; proportions of the
#' sources (a vector named by source) are used as they are. A list of such
#' vectors gives several scenarios, each run \code{nsim} times in the one
#' call; the results then start with a column \code{scenario} (the list's
#' names, or the scenarios' numbers). The number of mixture animals of
#' every source is drawn from the multinomial of \code{size} animals with
#' the sources' proportions, and that many of the source's animals are
#' picked without replacement.
#'
#' How the mixture is kept out of the baseline that its fit uses is set by
#' \code{holdout}:
#' \describe{
#'   \item{\code{"mixture"}}{(the default) the mixture's animals are taken
#'     out of the baseline, every other animal stays in it. A source keeps
#'     at least one animal: when a draw asks for all of them, the mixture
#'     takes one fewer. Every fit then sees nearly the whole baseline, which
#'     suits a baseline with many animals per source beside mixtures of a
#'     few hundred; but a source that gives many mixture animals is
#'     estimated from fewer of its own, while a source absent from the
#'     mixture keeps all of them.}
#'   \item{a fraction in (0, 1)}{every source holds out that share of its
#'     animals (rounded, at least one and never all of them), a fresh
#'     choice in every simulation; the mixture is drawn from the held-out
#'     animals alone, and all of them leave the baseline, whether the
#'     mixture took them or not. Every source is then estimated from the
#'     same share of its sample, whatever the mixture's make-up, as it is
#'     for a mixture sampled apart from the baseline. This is the design for
#'     small samples per source, where the removal of a mixture's animals
#'     shifts the baseline unevenly; \code{size} is at most the number of
#'     animals held out.}
#' }
#' In both designs a source with too few animals for the mixture drawn
#' gives what it has (with a warning at the end), and the column
#' \code{realised} shows the mixture's actual make-up.
#'
#' Each mixture is fitted with one chain of \code{draws} kept draws after a
#' burn-in of \code{draws / 2} sweeps (unless \code{burnin} or
#' \code{chains} are given in \code{...}); the truth is compared with the
#' posterior mean and the central credible interval of every unit's and
#' every source's share. A true share of 0 (or 1) lies outside every
#' central interval of a share that the fit keeps strictly between 0 and
#' 1: its coverage is 0, and its bias and RMSE tell how well the baseline
#' does there.
#'
#' Which model's intervals to trust: the conditional model (the default)
#' takes the baseline's allele (haplotype) frequencies as known, so its
#' intervals leave the baseline's sampling error out and are too narrow
#' where the sources are sampled sparsely (tens of animals per source) or
#' are alike; the full model draws the frequencies along with the
#' contributions and carries that error into its intervals, at many times
#' the cost of a fit. There, trust and report the full model's intervals
#' (see \code{model} in \code{\link{msa_bayes}}). On rubias's chinook
#' baseline (7301 fish in 69 collections, 91 SNPs), with the defaults here
#' and 150 simulations, the two models' 90\% intervals held the true unit
#' share equally often: 0.745 (conditional) and 0.741 (full), 0.59 to 0.91
#' by unit, the full model taking 25 times as long. With some hundred fish
#' per collection the baseline's error is small beside the mixture's own;
#' the intervals that miss are those of small shares, where a mixture of
#' 200 holds a few of the unit's fish or none and the prior of the
#' contributions draws the share towards 0, so that the interval lies
#' below the truth: coverage was about 0.48 for true shares up to 0.2\%,
#' 0.58 up to 1\%, 0.80 up to 3\% and 0.85 to 0.88 above (the study is
#' \code{bench/assess_coverage.R} in the package's repository). Read the
#' intervals of shares under 1\% as bounds, whichever the model.
#'
#' For haplotype counts (\code{msa_data}) every source individual is an
#' animal, and the mixtures are fitted as counts.
#'
#' Simulation \eqn{k} of scenario \eqn{s} draws from its own L'Ecuyer-CMRG
#' stream, the \eqn{((s - 1) n + k)}-th after \code{set.seed(seed, kind =
#' "L'Ecuyer-CMRG")} for \code{nsim} \eqn{= n}, which also gives its fit's
#' seed; the result is therefore the same whether the simulations run one
#' after the other, on forked cores or on a cluster. The session's
#' generator is left as it was; with \code{seed = NULL} the seed is drawn
#' from it.
#'
#' @param data The baseline: an \code{msa_genotypes} object (its pools are
#'   not used) or an \code{msa_data} object of haplotype counts.
#' @param nsim Number of simulated mixtures (of every scenario), at least 1.
#' @param size Animals per mixture, at least 1.
#' @param proportions \code{NULL}; the true proportions of the reporting
#'   units, named by unit (or in the order of the units), summing to 1; the
#'   true proportions of the sources, named by source, summing to 1; or a
#'   list of such vectors, one per scenario.
#' @param model \code{"conditional"} or \code{"full"}, as for
#'   \code{\link{msa_bayes}}.
#' @param draws Kept draws of every fit.
#' @param seed A whole number, or \code{NULL} to draw one.
#' @param cores,cl Forked cores, or a cluster, to run the simulations on.
#' @param level Probability of the credible intervals whose coverage is
#'   told.
#' @param groups The reporting unit of every source, as for
#'   \code{\link{msa_groups}}; by default the group column of genotypes,
#'   else every source a unit of its own.
#' @param allele_prior For genotypes: the allele prior of the fits.
#' @param holdout \code{"mixture"}, or the fraction of every source's
#'   animals held out to draw the mixture from (see Details).
#' @param ... Further arguments of \code{\link{msa_bayes}}, such as
#'   \code{burnin}, \code{thin}, \code{chains} or \code{contrib_prior}
#'   (one chain by default).
#' @return An object of class \code{msa_assess}: a list with
#'   \code{simulations}, one row per simulation and unit (\code{sim},
#'   \code{group}, \code{true}, \code{realised}, \code{estimate},
#'   \code{lower}, \code{upper}, \code{covered}); \code{summary}, one row
#'   per unit (\code{group}, \code{mean_true}, \code{bias}, \code{rmse},
#'   \code{coverage}); \code{settings}; and \code{source_simulations} and
#'   \code{source_summary}, the same per source, with the columns
#'   \code{source} and \code{group} (its unit). With a list of scenarios
#'   every table starts with the column \code{scenario}, and the summaries
#'   have one row per scenario and unit (source).
#' @examples
#' g <- msa_sim_genotypes(sources = 3, loci = 10, source_size = 40,
#'                        pool_size = 0, seed = 5)
#' baseline <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
#' a <- msa_assess(baseline, nsim = 3, size = 30, draws = 200, seed = 1)
#' a
#' # Two scenarios, with a quarter of every source held out
#' b <- msa_assess(baseline, nsim = 2, size = 12, draws = 200, seed = 1,
#'                 holdout = 0.25,
#'                 proportions = list(even = c(S1 = 1/3, S2 = 1/3, S3 = 1/3),
#'                                    no_S3 = c(S1 = 0.7, S2 = 0.3, S3 = 0)))
#' b$source_summary
#' @export
msa_assess <- function(data, nsim = 50, size = 200, proportions = NULL,
                       model = "conditional", draws = 2000, seed = NULL,
                       cores = 1L, cl = NULL, level = 0.9, groups = NULL,
                       allele_prior = msa_allele_prior(), holdout = "mixture",
                       ...) {
  baseline <- assess_baseline(data, groups)
  settings <- list(
    nsim = check_whole(nsim, "nsim", min = 1),
    size = check_whole(size, "size", min = 1),
    model = check_choice(model, c("conditional", "full"), "model"),
    draws = check_whole(draws, "draws", min = 1),
    level = check_level(level),
    proportions = check_assess_proportions(proportions, baseline$units,
                                           baseline$sources),
    holdout = check_holdout(holdout),
    fit_args = list(...))
  scenarios <- assess_scenarios(settings$proportions, baseline)
  check_assess_size(settings$size, settings$holdout, baseline)
  if (is.null(settings$fit_args$burnin)) {
    settings$fit_args$burnin <- settings$draws %/% 2L
  }
  settings$fit_args <- c(settings$fit_args, assess_fit_args(data, allele_prior))
  runner <- chain_runner(check_cores(cores), cl)
  seed <- check_seed(seed)
  picked <- run_seed(seed)
  on.exit(restore_rng(picked$saved))
  seed <- picked$seed
  settings$seed <- seed
  # Scenario after scenario, each with its nsim streams: one scenario
  # draws the streams of the call without scenarios.
  streams <- chain_streams(seed, settings$nsim * length(scenarios))
  items <- lapply(seq_along(streams), function(k) {
    list(sim = (k - 1L) %% settings$nsim + 1L,
         scenario = (k - 1L) %/% settings$nsim + 1L, stream = streams[[k]])
  })
  blocks <- replicate_blocks(items, runner)
  problem <- list(baseline = baseline, settings = settings,
                  scenarios = scenarios)
  rows <- if (runner$kind == "serial") {
    lapply(blocks, assess_worker, problem = problem)
  } else {
    parallel_map(blocks, assess_worker, runner, problem, "simulation block")
  }
  assess_result(rows, settings, names(scenarios))
}

# The baseline as animals: their source, their data (genotype rows or
# haplotypes) and the reporting units.
assess_baseline <- function(data, groups) {
  animals <- baseline_animals(data)
  sources <- animals$sources
  if (is.null(groups)) groups <- animals$groups
  units <- if (is.null(groups)) as.list(stats::setNames(sources, sources)) else {
    group_list(groups, sources)
  }
  list(data = animals$data, sources = sources, source_of = animals$source_of,
       units = units)
}

check_unit_proportions <- function(p, units) {
  if (is.null(p)) return(NULL)
  ok <- is.numeric(p) && length(p) == length(units) && all(is.finite(p)) &&
    all(p >= 0) && abs(sum(p) - 1) < 1e-8 &&
    (is.null(names(p)) || setequal(names(p), units))
  if (!ok) {
    abort_argument(sprintf(paste("'proportions' must give the %d reporting",
                                 "units (%s) numbers from 0 that sum to 1"),
                           length(units), paste(units, collapse = ", ")),
                   "proportions")
  }
  if (!is.null(names(p))) p <- p[units]
  stats::setNames(as.double(p), units)
}

# The truths the simulations are drawn from, one per scenario: each with
# the proportions of the units (`unit`, NULL when they are drawn or when the
# sources' are given) and of the sources (`source`, NULL unless given).
# Proportions given as a list name the scenarios (by their names, else by
# number); otherwise the one scenario is unnamed and the results carry no
# column `scenario`.
assess_scenarios <- function(proportions, baseline) {
  one <- function(p) {
    if (is.null(p) || identical(names(p), names(baseline$units))) {
      list(unit = p, source = NULL)
    } else {
      list(unit = NULL, source = p)
    }
  }
  if (!is.list(proportions)) return(list(one(proportions)))
  named <- names(proportions)
  if (is.null(named)) named <- rep("", length(proportions))
  named[named == ""] <- as.character(seq_along(proportions))[named == ""]
  stats::setNames(lapply(proportions, one), named)
}

# The mixture's animals must fit in what the design leaves to draw from:
# every source keeps one animal, and a held-out fraction is all there is.
check_assess_size <- function(size, holdout, baseline) {
  most <- if (identical(holdout, "mixture")) {
    length(baseline$source_of) - length(baseline$sources)
  } else {
    sum(held_out_counts(baseline, holdout))
  }
  if (size > most) {
    reason <- if (identical(holdout, "mixture")) {
      "leave every source at least one animal"
    } else {
      "be no more than the animals held out"
    }
    abort_argument(sprintf("'size' must %s: at most %d", reason, most), "size")
  }
  invisible(size)
}

# The animals every source holds out for a fraction `holdout`: that share
# of them, rounded, at least one, and never the last one.
held_out_counts <- function(baseline, holdout) {
  n <- tabulate(baseline$source_of, length(baseline$sources))
  pmin(n - 1L, pmax(1L, as.integer(round(holdout * n))))
}

# What a worker runs: the simulations of a block, one after the other, as
# the rows of the units and those of the sources.
assess_worker <- function(block, problem) {
  runs <- lapply(block, assess_simulation, problem = problem)
  list(units = do.call(rbind, lapply(runs, `[[`, "units")),
       sources = do.call(rbind, lapply(runs, `[[`, "sources")))
}

# One simulation on its own stream: the truth, the mixture, the fit.
assess_simulation <- function(item, problem) {
  use_stream(item$stream)
  b <- problem$baseline
  s <- problem$settings
  units <- b$units
  unit_of <- stats::setNames(rep(names(units), lengths(units)), unlist(units))
  source_unit <- factor(unit_of[b$sources], names(units))
  truth <- assess_truth(problem$scenarios[[item$scenario]], units, unit_of,
                        b$sources)
  wanted <- as.vector(stats::rmultinom(1L, s$size, truth$source))
  drawn <- assess_mixture(b, wanted, s$holdout)
  fit_seed <- sample.int(.Machine$integer.max, 1L)
  args <- utils::modifyList(list(chains = 1L, progress = FALSE), s$fit_args)
  # A type's assess_data() needs to take `removed` for held-out fractions
  # alone: with holdout "mixture" the fit loses the mixture's animals.
  fit_data <- if (identical(s$holdout, "mixture")) {
    assess_data(b, drawn$mixture)
  } else {
    assess_data(b, drawn$mixture, drawn$removed)
  }
  fit <- suppressMessages(do.call(msa_bayes, c(
    list(fit_data, draws = s$draws, model = s$model, seed = fit_seed), args)))
  draws <- pooled_draws(fit$contributions)
  sums <- draws %*% group_sums_matrix("pool", b$sources, units)
  taken <- drawn$taken
  realised <- as.vector(tapply(taken, source_unit, sum)) / sum(taken)
  scenario <- if (is.null(names(problem$scenarios))) NULL else {
    names(problem$scenarios)[item$scenario]
  }
  list(
    units = assess_rows(item$sim, scenario,
                        data.frame(group = names(units),
                                   stringsAsFactors = FALSE),
                        truth$unit, realised, sums, s$level,
                        short = sum(wanted - taken)),
    sources = assess_rows(item$sim, scenario,
                          data.frame(source = b$sources,
                                     group = as.character(source_unit),
                                     stringsAsFactors = FALSE),
                          truth$source, taken / sum(taken), draws, s$level))
}

# A scenario's true proportions of the units and of the sources: those
# given, the other level from them, or the units' drawn from a flat
# Dirichlet; a unit's share is split evenly among its sources.
assess_truth <- function(scenario, units, unit_of, sources) {
  if (!is.null(scenario$source)) {
    unit <- tapply(scenario$source, factor(unit_of[sources], names(units)), sum)
    return(list(unit = stats::setNames(as.vector(unit), names(units)),
                source = scenario$source))
  }
  unit <- scenario$unit
  if (is.null(unit)) {
    g <- stats::rgamma(length(units), 1)
    unit <- stats::setNames(g / sum(g), names(units))
  }
  list(unit = unit,
       source = unit[unit_of[sources]] / lengths(units)[unit_of[sources]])
}

# The mixture's animals of every source, at most the `wanted` numbers, and
# the animals the fit's baseline loses. With holdout "mixture" the
# mixture's animals leave the baseline and every source keeps one; with a
# fraction, every source holds that share of its animals out, the mixture
# is drawn from them alone and all of them leave.
assess_mixture <- function(b, wanted, holdout) {
  pick <- function(animals, k) animals[sample.int(length(animals), k)]
  own <- lapply(seq_along(b$sources), function(r) which(b$source_of == r))
  if (identical(holdout, "mixture")) {
    pools <- own
    available <- lengths(own) - 1L
  } else {
    counts <- held_out_counts(b, holdout)
    pools <- lapply(seq_along(own), function(r) pick(own[[r]], counts[r]))
    available <- counts
  }
  taken <- pmin(wanted, available)
  mixture <- unlist(lapply(seq_along(pools), function(r) pick(pools[[r]], taken[r])))
  removed <- if (identical(holdout, "mixture")) mixture else unlist(pools)
  list(mixture = mixture, removed = removed, taken = taken)
}

# The rows of one simulation at one level: the keys, the truth, the
# realised make-up, and the posterior mean and central interval of every
# column of `draws`.
assess_rows <- function(sim, scenario, keys, truth, realised, draws, level,
                        short = NULL) {
  tail <- (1 - level) / 2
  ends <- apply(draws, 2L, stats::quantile, probs = c(tail, 1 - tail),
                names = FALSE)
  rows <- data.frame(sim = sim, keys, true = unname(truth),
                     realised = realised, estimate = unname(colMeans(draws)),
                     lower = ends[1L, ], upper = ends[2L, ],
                     stringsAsFactors = FALSE)
  if (!is.null(short)) rows$short <- short
  if (!is.null(scenario)) rows <- cbind(scenario = scenario, rows,
                                        stringsAsFactors = FALSE)
  rows
}

assess_result <- function(rows, settings, scenarios) {
  units <- do.call(rbind, lapply(rows, `[[`, "units"))
  runs <- settings$nsim * max(1L, length(scenarios))
  short <- sum(tapply(units$short, paste(units$scenario, units$sim), `[`, 1L) > 0)
  if (short > 0L) {
    warn_data(sprintf(paste("in %d of %d simulations a source had too few",
                            "animals for the mixture drawn: the mixture took",
                            "fewer (see the column 'realised')"),
                      short, runs))
  }
  units$short <- NULL
  sources <- do.call(rbind, lapply(rows, `[[`, "sources"))
  units <- assess_covered(units)
  sources <- assess_covered(sources)
  settings$fit_args <- NULL
  structure(list(simulations = units,
                 summary = assess_summary(units, c("scenario", "group")),
                 settings = settings,
                 source_simulations = sources,
                 source_summary = assess_summary(sources,
                                                 c("scenario", "source", "group"))),
            class = "msa_assess")
}

assess_covered <- function(rows) {
  rows$covered <- rows$lower <= rows$true & rows$true <= rows$upper
  rownames(rows) <- NULL
  rows
}

# Bias, RMSE and coverage for every combination of the `keys` the rows
# have, in the order they first appear.
assess_summary <- function(rows, keys) {
  keys <- intersect(keys, names(rows))
  id <- do.call(paste, c(unname(rows[keys]), sep = "\r"))
  parts <- split(rows, factor(id, unique(id)))
  first <- rows[!duplicated(id), keys, drop = FALSE]
  rownames(first) <- NULL
  cbind(first, data.frame(
    mean_true = vapply(parts, function(u) mean(u$true), 0),
    bias = vapply(parts, function(u) mean(u$estimate - u$true), 0),
    rmse = vapply(parts, function(u) sqrt(mean((u$estimate - u$true)^2)), 0),
    coverage = vapply(parts, function(u) mean(u$covered), 0),
    row.names = NULL), stringsAsFactors = FALSE)
}

#' @export
print.msa_assess <- function(x, digits = 3, ...) {
  s <- x$settings
  scenarios <- if (is.list(s$proportions)) {
    sprintf(" in each of %d scenarios", length(s$proportions))
  } else ""
  cat(sprintf(paste("Simulated mixtures: %d%s of %d animals, %s model, %d draws",
                    "each (seed %d)\n"), s$nsim, scenarios, s$size, s$model,
              s$draws, s$seed))
  if (!identical(s$holdout, "mixture")) {
    cat(sprintf(paste("Drawn from %g%% of every source's animals, held out",
                      "of the fits\n"), 100 * s$holdout))
  }
  cat(sprintf("Per reporting unit: bias, RMSE and coverage of %g%% intervals\n",
              100 * s$level))
  print_summary_table(x$summary, digits)
  cat("Per source: see $source_summary\n")
  invisible(x)
}
