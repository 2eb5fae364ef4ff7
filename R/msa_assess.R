#' How well a baseline estimates mixtures: simulated mixtures
#'
#' Draws mixtures of known composition from the baseline itself, fits each
#' with \code{\link{msa_bayes}} and reports, per reporting unit, the bias,
#' the root mean squared error and the coverage of the credible intervals.
#'
#' Each simulation takes the true proportions of the reporting units from
#' \code{proportions}, or draws them from a flat Dirichlet, and splits every
#' unit's share evenly among its sources. It draws the number of mixture
#' animals of every source from the multinomial of \code{size} animals with
#' those proportions, picks that many of the source's animals without
#' replacement, and takes them out of the baseline that the fit uses. A
#' source keeps at least one animal: when a draw asks for all of them, the
#' mixture takes one fewer (with a warning at the end), and the column
#' \code{realised} of the simulations shows the mixture's actual make-up.
#' Each mixture is fitted with one chain of \code{draws} kept draws after a
#' burn-in of \code{draws / 2} sweeps (unless \code{burnin} is given in
#' \code{...}); the truth is compared with the posterior mean and the
#' central credible interval of every unit's share.
#'
#' For haplotype counts (\code{msa_data}) every source individual is an
#' animal, and the mixtures are fitted as counts.
#'
#' Simulation \eqn{k} draws from its own L'Ecuyer-CMRG stream, the
#' \eqn{k}-th after \code{set.seed(seed, kind = "L'Ecuyer-CMRG")}, which
#' also gives its fit's seed; the result is therefore the same whether the
#' simulations run one after the other, on forked cores or on a cluster.
#' The session's generator is left as it was; with \code{seed = NULL} the
#' seed is drawn from it.
#'
#' @param data The baseline: an \code{msa_genotypes} object (its pools are
#'   not used) or an \code{msa_data} object of haplotype counts.
#' @param nsim Number of simulated mixtures, at least 1.
#' @param size Animals per mixture, at least 1.
#' @param proportions \code{NULL}, or the true proportions of the reporting
#'   units, named by unit (or in the order of the units), summing to 1.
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
#' @param ... Further arguments of \code{\link{msa_bayes}}, such as
#'   \code{burnin}, \code{thin}, \code{chains} or \code{contrib_prior}
#'   (one chain by default).
#' @return An object of class \code{msa_assess}: a list with
#'   \code{simulations}, one row per simulation and unit (\code{sim},
#'   \code{group}, \code{true}, \code{realised}, \code{estimate},
#'   \code{lower}, \code{upper}, \code{covered}); \code{summary}, one row
#'   per unit (\code{group}, \code{mean_true}, \code{bias}, \code{rmse},
#'   \code{coverage}); and \code{settings}.
#' @examples
#' g <- msa_sim_genotypes(sources = 3, loci = 10, source_size = 40,
#'                        pool_size = 0, seed = 5)
#' baseline <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
#' a <- msa_assess(baseline, nsim = 3, size = 30, draws = 200, seed = 1)
#' a
#' @export
msa_assess <- function(data, nsim = 50, size = 200, proportions = NULL,
                       model = "conditional", draws = 2000, seed = NULL,
                       cores = 1L, cl = NULL, level = 0.9, groups = NULL,
                       allele_prior = msa_allele_prior(), ...) {
  baseline <- assess_baseline(data, groups)
  settings <- list(
    nsim = check_whole(nsim, "nsim", min = 1),
    size = check_whole(size, "size", min = 1),
    model = check_choice(model, c("conditional", "full"), "model"),
    draws = check_whole(draws, "draws", min = 1),
    level = check_level(level),
    proportions = check_unit_proportions(proportions, names(baseline$units)),
    fit_args = list(...))
  if (settings$size > length(baseline$source_of) - length(baseline$sources)) {
    abort_argument(sprintf(paste("'size' must leave every source at least one",
                                 "animal: at most %d"),
                           length(baseline$source_of) - length(baseline$sources)),
                   "size")
  }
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
  streams <- chain_streams(seed, settings$nsim)
  items <- lapply(seq_along(streams), function(k) list(sim = k, stream = streams[[k]]))
  blocks <- replicate_blocks(items, runner)
  problem <- list(baseline = baseline, settings = settings)
  rows <- if (runner$kind == "serial") {
    lapply(blocks, assess_worker, problem = problem)
  } else {
    parallel_map(blocks, assess_worker, runner, problem, "simulation block")
  }
  assess_result(do.call(rbind, rows), settings)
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

# What a worker runs: the simulations of a block, one after the other.
assess_worker <- function(block, problem) {
  do.call(rbind, lapply(block, assess_simulation, problem = problem))
}

# One simulation on its own stream: the truth, the mixture, the fit.
assess_simulation <- function(item, problem) {
  use_stream(item$stream)
  b <- problem$baseline
  s <- problem$settings
  units <- b$units
  truth <- s$proportions
  if (is.null(truth)) {
    g <- stats::rgamma(length(units), 1)
    truth <- stats::setNames(g / sum(g), names(units))
  }
  unit_of <- stats::setNames(rep(names(units), lengths(units)), unlist(units))
  per_source <- truth[unit_of[b$sources]] / lengths(units)[unit_of[b$sources]]
  wanted <- as.vector(stats::rmultinom(1L, s$size, per_source))
  available <- tabulate(b$source_of, length(b$sources)) - 1L
  taken <- pmin(wanted, available)
  mixture <- unlist(lapply(seq_along(b$sources), function(r) {
    animals <- which(b$source_of == r)
    animals[sample.int(length(animals), taken[r])]
  }))
  fit_seed <- sample.int(.Machine$integer.max, 1L)
  args <- utils::modifyList(list(chains = 1L, progress = FALSE), s$fit_args)
  fit <- suppressMessages(do.call(msa_bayes, c(
    list(assess_data(b, mixture), draws = s$draws, model = s$model,
         seed = fit_seed), args)))
  sums <- pooled_draws(fit$contributions) %*%
    group_sums_matrix("pool", b$sources, units)
  tail <- (1 - s$level) / 2
  ends <- apply(sums, 2L, stats::quantile, probs = c(tail, 1 - tail),
                names = FALSE)
  realised <- as.vector(tapply(taken, factor(unit_of[b$sources], names(units)), sum)) /
    sum(taken)
  data.frame(sim = item$sim, group = names(units), true = unname(truth),
             realised = realised, estimate = unname(colMeans(sums)),
             lower = ends[1L, ], upper = ends[2L, ],
             short = sum(wanted - taken), stringsAsFactors = FALSE)
}

assess_result <- function(rows, settings) {
  short <- sum(tapply(rows$short, rows$sim, `[`, 1L) > 0)
  if (short > 0L) {
    warn_data(sprintf(paste("in %d of %d simulations a source had too few",
                            "animals for the mixture drawn: the mixture took",
                            "fewer (see the column 'realised')"),
                      short, settings$nsim))
  }
  rows$short <- NULL
  rows$covered <- rows$lower <= rows$true & rows$true <= rows$upper
  rownames(rows) <- NULL
  by_unit <- split(rows, factor(rows$group, unique(rows$group)))
  summary <- data.frame(
    group = names(by_unit),
    mean_true = vapply(by_unit, function(u) mean(u$true), 0),
    bias = vapply(by_unit, function(u) mean(u$estimate - u$true), 0),
    rmse = vapply(by_unit, function(u) sqrt(mean((u$estimate - u$true)^2)), 0),
    coverage = vapply(by_unit, function(u) mean(u$covered), 0),
    row.names = NULL, stringsAsFactors = FALSE)
  settings$fit_args <- NULL
  structure(list(simulations = rows, summary = summary, settings = settings),
            class = "msa_assess")
}

#' @export
print.msa_assess <- function(x, digits = 3, ...) {
  s <- x$settings
  cat(sprintf(paste("Simulated mixtures: %d of %d animals, %s model, %d draws",
                    "each (seed %d)\n"), s$nsim, s$size, s$model, s$draws,
              s$seed))
  cat(sprintf("Per reporting unit: bias, RMSE and coverage of %g%% intervals\n",
              100 * s$level))
  print_summary_table(x$summary, digits)
  invisible(x)
}
