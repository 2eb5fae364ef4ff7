# Shared against separate source frequencies on rubias's chinook baseline
# and its three mixtures (rec1, rec2, rec3), side by side with rubias's
# method "BR", which fits every mixture on its own with its own copy of the
# reference allele frequencies, updated from that mixture's fish.
#
# brelmora's full model runs twice on the three mixtures as the pools of
# one fit: with frequencies = "separate" (every pool its own copy of the
# frequencies, as rubias "BR") and with frequencies = "shared" (one set of
# frequencies informed by the fish of all three mixtures). Priors as in
# bench/genotype_runs.R. For every mixture and every reporting unit (and
# collection) whose posterior mean is above 1% in one of the fits it prints
# the three posterior means and the differences of each brelmora fit from
# rubias in units of their Monte Carlo standard error (coda::effectiveSize
# of each chain), then the largest such difference per mixture. The
# separate fit should agree with rubias (|z| below 4 for the reporting
# units); the shared one may not, and where it does not the difference is
# the model's, not Monte Carlo error.
#
# Settings from the environment: FREQ_BURNIN (500), FREQ_SWEEPS (10000,
# the burn-in included), FREQ_THREADS (2, for both samplers), FREQ_SEED
# (20261224). Run from the repository with `make bench-frequencies`; it
# skips with a message when rubias cannot be loaded (scripts/setup-bench.sh
# installs it into .build/benchlib, or BRELMORA_BENCH_LIB). With the
# defaults it took 25 minutes on a busy machine, 21 of them rubias's.

options(width = 160)
settings <- list(
  burnin = as.integer(Sys.getenv("FREQ_BURNIN", "500")),
  sweeps = as.integer(Sys.getenv("FREQ_SWEEPS", "10000")),
  threads = as.integer(Sys.getenv("FREQ_THREADS", "2")),
  seed = as.integer(Sys.getenv("FREQ_SEED", "20261224")),
  floor = 0.01, limit = 4)
source(file.path("bench", "rubias_peer.R"))
use_rubias("frequencies_rubias")
suppressPackageStartupMessages(library(brelmora))
RcppParallel::setThreadOptions(numThreads = settings$threads)

env <- new.env()
utils::data("chinook", "chinook_mix", package = "rubias", envir = env)
reference <- env$chinook
mixture <- env$chinook_mix
mixtures <- sort(unique(mixture$collection))
collections <- unique(reference$collection)
unit_of <- stats::setNames(reference$repunit[match(collections,
                                                   reference$collection)],
                           collections)
units <- unique(unit_of)

# rubias "BR" on all three mixtures in one call: a list per mixture of the
# kept collection proportions, sweeps x collections.
run_rubias <- function() {
  set.seed(settings$seed)
  time <- system.time(utils::capture.output(out <- suppressMessages(
    rubias::infer_mixture(reference, mixture, gen_start_col = 5,
                          method = "BR",
                          alle_freq_prior = list(const_scaled = 1),
                          pi_prior_sum = 1, reps = settings$sweeps,
                          burn_in = settings$burnin))))
  traces <- out$mix_prop_traces
  traces <- traces[traces$sweep >= settings$burnin, ]
  draws <- lapply(mixtures, function(m) {
    part <- traces[traces$mixture_collection == m, ]
    tapply(part$pi, list(part$sweep, part$collection), sum)[, collections]
  })
  list(elapsed = time[["elapsed"]], draws = stats::setNames(draws, mixtures))
}

# brelmora's full model on the three mixtures as the pools of one fit, one
# chain of the same kept sweeps; a list per mixture as run_rubias() gives.
data <- msa_genotypes(rbind(reference, mixture), sample = "collection",
                      type = "sample_type", loci = seq(5L, ncol(reference)),
                      group = "repunit", id = "indiv")
run_brelmora <- function(frequencies) {
  R <- length(data$sources)
  time <- system.time(
    fit <- msa_bayes(data, chains = 1, burnin = settings$burnin,
                     draws = settings$sweeps - settings$burnin,
                     contrib_prior = rep(1 / R, R), model = "full",
                     frequencies = frequencies,
                     allele_prior = msa_allele_prior("scaled", 1),
                     threads = settings$threads, seed = settings$seed,
                     progress = FALSE))
  draws <- contribution_draws(fit)[mixtures]
  list(elapsed = time[["elapsed"]],
       draws = lapply(draws, function(d) d[, collections, drop = FALSE]))
}

# Each column's posterior mean and Monte Carlo standard error.
mean_se <- function(draws) {
  ess <- coda::effectiveSize(coda::mcmc(draws))
  list(mean = colMeans(draws), se = apply(draws, 2, stats::sd) / sqrt(ess))
}
by_unit <- function(draws) t(rowsum(t(draws), unit_of[colnames(draws)]))[, units]

# The rows of one mixture and level: the three means, and each brelmora
# fit's difference from rubias in units of its standard error.
compare <- function(runs, m, level) {
  pick <- function(run) {
    d <- run$draws[[m]]
    mean_se(if (level == "unit") by_unit(d) else d)
  }
  r <- pick(runs$rubias)
  s <- pick(runs$separate)
  h <- pick(runs$shared)
  z <- function(a) (a$mean - r$mean) / sqrt(a$se^2 + r$se^2)
  out <- data.frame(mixture = m, level = level, name = names(r$mean),
                    rubias_BR = r$mean, separate = s$mean, shared = h$mean,
                    z_separate = z(s), z_shared = z(h), row.names = NULL,
                    stringsAsFactors = FALSE)
  out[pmax(out$rubias_BR, out$separate, out$shared) > settings$floor, ]
}

runs <- list(rubias = run_rubias(), separate = run_brelmora("separate"),
             shared = run_brelmora("shared"))
cat(sprintf(paste("chinook: %d reference fish, %d collections in %d units,",
                  "mixtures %s; %d sweeps (burn-in %d), %d threads\n"),
            nrow(reference), length(collections), length(units),
            paste(sprintf("%s (%d fish)", mixtures,
                          as.vector(table(mixture$collection)[mixtures])),
                  collapse = ", "),
            settings$sweeps, settings$burnin, settings$threads))
cat(sprintf("seconds: rubias BR %.1f, brelmora separate %.1f, shared %.1f\n\n",
            runs$rubias$elapsed, runs$separate$elapsed, runs$shared$elapsed))
rows <- do.call(rbind, lapply(c("unit", "collection"), function(level) {
  do.call(rbind, lapply(mixtures, compare, runs = runs, level = level))
}))
print(rows, digits = 3, row.names = FALSE)
worst <- aggregate(cbind(separate = abs(z_separate), shared = abs(z_shared)) ~
                     mixture + level, data = rows, FUN = max)
cat("\nlargest |z| from rubias BR per mixture:\n")
print(worst, digits = 3, row.names = FALSE)
units_worst <- max(abs(rows$z_separate[rows$level == "unit"]))
cat(sprintf(paste("\nseparate against rubias BR, reporting units: largest",
                  "|z| %.2f (limit %g)\n"), units_worst, settings$limit))
if (units_worst >= settings$limit) {
  stop("the separate fit disagrees with rubias BR beyond Monte Carlo error")
}
