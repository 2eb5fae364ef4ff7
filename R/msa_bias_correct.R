#' Bias correction of reporting-unit estimates by parametric bootstrap
#'
#' Estimates the bias of a fit's reporting-unit proportions by fitting
#' mixtures simulated at those proportions, and takes it off. For every
#' pool, the simulation is at the fit's estimate: the posterior means of
#' the sources' contributions, whose sums over the units are the units'
#' estimates (so the sources within a unit keep their estimated shares).
#' Every simulated data set has the fit's baseline and one mixture per
#' pool of the pool's size; it is fitted with \code{\link{msa_bayes}}, and
#' the posterior means of the units' proportions are kept. With
#' \eqn{\hat p}{p} a unit's estimate and \eqn{\bar p^*}{p*} the mean of its
#' refitted estimates, the bias is \eqn{\bar p^* - \hat p}{p* - p} and the
#' corrected estimate \eqn{\hat p - (\bar p^* - \hat p)}{p - (p* - p)}.
#' Corrected estimates below 0 are set to 0, and a pool's are then divided
#' by their sum, so that they are proportions again (the summary tells
#' which were clamped).
#'
#' A mixture animal comes from source \eqn{r} with the probability that
#' the estimate gives; its data are drawn from the frequencies of that
#' source's baseline sample, their posterior means given the baseline
#' alone under the fit's prior of the frequencies: for genotypes the
#' allele prior of the fit (\code{\link{msa_allele_prior}}), each locus
#' independently, two alleles at a diploid locus (Hardy-Weinberg), one at a
#' haploid one; for haplotype counts the default prior of the sources'
#' frequencies scaled by the fit's \code{prior_scale}. A simulated
#' genotype keeps the missing calls of the pool animal in its place, so
#' that the simulated mixtures are typed as the real one is. The
#' baseline's animals themselves are not resampled (compare
#' \code{\link{msa_assess}}, which draws its mixtures from the baseline's
#' animals): the bootstrap measures the bias of the estimate at the
#' baseline as it is. Fits to data with pool animals of known origin are
#' refused: their simulated mixtures would need a design for the known
#' fish that is not simulated.
#'
#' The refits have the fit's model, priors, burn-in, draws and thinning,
#' and one chain, unless \code{...} says otherwise. Simulation \eqn{k}
#' draws from its own L'Ecuyer-CMRG stream, the \eqn{k}-th after
#' \code{set.seed(seed, kind = "L'Ecuyer-CMRG")}, which also gives its
#' fit's seed, so the result is the same whether the simulations run one
#' after the other, on forked cores or on a cluster. The session's
#' generator is left as it was; with \code{seed = NULL} the seed is drawn
#' from it.
#'
#' @param fit A result of \code{\link{msa_bayes}}, of genotypes or of
#'   haplotype counts.
#' @param nsim Number of simulated data sets, at least 2.
#' @param groups The reporting units, as for \code{\link{msa_groups}}; by
#'   default the group column of genotypes, else every source a unit of
#'   its own.
#' @param seed A whole number, or \code{NULL} to draw one.
#' @param cores,cl Forked cores, or a cluster, to run the simulations on.
#' @param ... Settings of the refits that differ from the fit's, as
#'   arguments of \code{\link{msa_bayes}}: \code{chains}, \code{burnin},
#'   \code{draws}, \code{thin}, \code{threads}, ... (not \code{data},
#'   \code{seed}, \code{cores}, \code{cl} or \code{trace_prefix}).
#' @return An object of class \code{msa_bias_correct}: a list with
#'   \code{summary}, a data frame with one row per pool and unit:
#'   \code{pool}, \code{group}, \code{estimate} (the fit's posterior mean),
#'   \code{bias}, \code{sd} (the spread of the refitted estimates, their
#'   standard deviation), \code{corrected} and \code{clamped} (whether the
#'   correction went below 0); \code{replicates}, a matrix of the refitted
#'   unit estimates, one row per simulation, columns \code{"<pool>:<unit>"};
#'   \code{simulated}, the source proportions of every pool (sources x
#'   pools) the mixtures were drawn at; \code{units}; and \code{settings}
#'   (\code{nsim}, \code{seed}, the refits' settings).
#' @examples
#' g <- msa_sim_genotypes(sources = 4, loci = 8, source_size = 40,
#'                        pool_size = 60, groups = c("A", "A", "B", "B"),
#'                        contributions = c(0.5, 0.3, 0.15, 0.05), seed = 2)
#' data <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id",
#'                       group = "group")
#' fit <- msa_bayes(data, chains = 1, burnin = 100, draws = 200, seed = 1,
#'                  progress = FALSE)
#' msa_bias_correct(fit, nsim = 5, seed = 1)
#' @export
msa_bias_correct <- function(fit, nsim = 100, groups = NULL, seed = NULL,
                             cores = 1L, cl = NULL, ...) {
  fit <- check_posterior_fit(fit, "msa_bias_correct()")
  # A simulated mixture would have to say which of its fish are known, and
  # from where: that design is not simulated.
  refuse_known_animals(fit$data, "msa_bias_correct()", arg = "fit")
  nsim <- check_whole(nsim, "nsim", min = 2)
  draws <- contribution_draws(fit)
  sources <- fit_sources(fit)
  units <- fit_units(fit, groups)
  if (is.null(units)) units <- as.list(stats::setNames(sources, sources))
  runner <- chain_runner(check_cores(cores), cl)
  seed <- check_seed(seed)
  simulated <- vapply(draws, colMeans, numeric(length(sources)))
  simulated <- matrix(simulated, length(sources),
                      dimnames = list(source = sources, pool = names(draws)))
  problem <- list(data = fit$data, simulated = simulated, units = units,
                  frequencies = baseline_frequencies(fit),
                  fit_args = refit_arguments(fit, list(...)))

  picked <- run_seed(seed)
  on.exit(restore_rng(picked$saved))
  seed <- picked$seed
  streams <- chain_streams(seed, nsim)
  blocks <- replicate_blocks(streams, runner)
  rows <- if (runner$kind == "serial") {
    lapply(blocks, bias_worker, problem = problem)
  } else {
    parallel_map(blocks, bias_worker, runner, problem, "simulation block")
  }
  replicates <- do.call(rbind, rows)
  colnames(replicates) <- paste(rep(colnames(simulated), each = length(units)),
                                names(units), sep = ":")
  settings <- c(list(nsim = nsim, seed = seed), problem$fit_args)
  structure(list(summary = bias_table(simulated, units, replicates),
                 replicates = replicates, simulated = simulated,
                 units = units, settings = settings),
            class = "msa_bias_correct")
}

# The arguments of every refit: the fit's settings, one chain, no
# progress, then the user's changes.
refit_arguments <- function(fit, changes) {
  fixed <- c("data", "seed", "cores", "cl", "trace_prefix")
  named <- names(changes)
  if (length(changes) > 0L && (is.null(named) || any(named == ""))) {
    abort_argument("the settings of the refits in '...' must be named", "...")
  }
  known <- setdiff(names(formals(msa_bayes)), fixed)
  wrong <- setdiff(named, known)
  if (length(wrong) > 0L) {
    abort_argument(sprintf(paste("'%s' is not a setting of the refits; they",
                                 "take %s"), wrong[1],
                           paste(known, collapse = ", ")), wrong[1])
  }
  s <- fit$settings
  args <- list(chains = 1L, burnin = s$burnin, draws = s$draws, thin = s$thin,
               prior_scale = s$prior_scale, contrib_prior = s$contrib_prior,
               model = s$model, progress = FALSE)
  if (!is.null(s$allele_prior)) args$allele_prior <- s$allele_prior
  # Refits share or separate the pools' frequencies, and move the
  # contributions, as the fit did.
  if (!is.null(s$frequencies)) args$frequencies <- s$frequencies
  if (!is.null(s$moves)) args$moves <- s$moves
  utils::modifyList(args, changes)
}

# What a worker runs: the simulations of a block, one row each.
bias_worker <- function(block, problem) {
  do.call(rbind, lapply(block, bias_simulation, problem = problem))
}

# One simulation on its stream: the mixtures, the refit, the refit's
# unit estimates pool after pool.
bias_simulation <- function(stream, problem) {
  use_stream(stream)
  data <- simulated_mixtures(problem$data, problem$simulated,
                             problem$frequencies)
  fit_seed <- sample.int(.Machine$integer.max, 1L)
  refit <- suppressMessages(do.call(msa_bayes, c(
    list(data, seed = fit_seed), problem$fit_args)))
  pools <- colnames(problem$simulated)
  sums <- stacked_contributions(refit) %*%
    group_sums_matrix(pools, rownames(problem$simulated), problem$units)
  colMeans(sums)
}

bias_table <- function(simulated, units, replicates) {
  estimate <- as.vector(crossprod(group_sums_matrix("pool", rownames(simulated),
                                                    units), simulated))
  boot_mean <- colMeans(replicates)
  bias <- boot_mean - estimate
  corrected <- pmax(estimate - bias, 0)
  pool <- rep(colnames(simulated), each = length(units))
  totals <- tapply(corrected, factor(pool, unique(pool)), sum)
  scaled <- corrected / ifelse(totals[pool] > 0, totals[pool], 1)
  data.frame(pool = pool, group = rep(names(units), ncol(simulated)),
             estimate = estimate, bias = unname(bias),
             sd = unname(apply(replicates, 2L, stats::sd)),
             corrected = unname(scaled), clamped = estimate - bias < 0,
             row.names = NULL, stringsAsFactors = FALSE)
}

#' @export
print.msa_bias_correct <- function(x, digits = 3, ...) {
  s <- x$settings
  cat(sprintf(paste("Reporting-unit proportions corrected by a parametric",
                    "bootstrap of %d simulations (seed %d)\n"), s$nsim, s$seed))
  cat(sprintf("Refits: %s model, %d chain(s), %d burn-in, %d draws\n",
              s$model, as.integer(s$chains), as.integer(s$burnin),
              as.integer(s$draws)))
  table <- x$summary
  if (length(unique(table$pool)) == 1L) table$pool <- NULL
  clamped <- table$clamped
  table$clamped <- NULL
  print_summary_table(table, digits, ...)
  if (any(clamped)) {
    cat(sprintf(paste("%d corrected estimate(s) went below 0: set to 0, and",
                      "their pool's divided by its sum\n"), sum(clamped)))
  }
  invisible(x)
}
