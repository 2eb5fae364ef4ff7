# brelmora's many-to-many posterior against JAGS's on the same model
# (bench/jags/), in longer runs and on a larger case than the agreement
# tests: 4 pools of 150 animals, R = 6 sources of 40, H = 12, under the
# independent and the hierarchical prior, each with the full and the
# conditional model. For every posterior mean (the contributions; the
# concentration and the mean under the hierarchical prior) it prints both
# estimates and their difference in units of its Monte Carlo standard error
# (from coda::effectiveSize, summed over the chains). The run fails when a
# difference reaches 4 standard errors. brelmora runs twice, without and
# with the moves of the contributions (msa_bayes(moves = TRUE)), both
# against the same run of JAGS.
#
# Settings from the environment: VALIDATE_CHAINS (4), VALIDATE_BURNIN
# (2000), VALIDATE_DRAWS (10000 per chain). Run from the repository with
# `make validate`.

settings <- list(
  chains = as.integer(Sys.getenv("VALIDATE_CHAINS", "4")),
  burnin = as.integer(Sys.getenv("VALIDATE_BURNIN", "2000")),
  draws = as.integer(Sys.getenv("VALIDATE_DRAWS", "10000")),
  seed = 20261222L, limit = 4)

rjags_loads <- isTRUE(tryCatch(suppressMessages(suppressWarnings(
  requireNamespace("rjags", quietly = TRUE))), error = function(e) FALSE))
if (!rjags_loads) {
  message("validate_jags: skipped, the rjags package (and JAGS) cannot be ",
          "loaded; scripts/setup-bench.sh installs them")
  quit(save = "no", status = 0)
}
suppressPackageStartupMessages(library(brelmora))
jags_dir <- file.path("bench", "jags")
source(file.path(jags_dir, "mixture_jags.R"))

# Every source has a share of every pool (balance 4). Where a source is
# nearly absent from every pool, the hierarchical posterior has mass where
# that source's mean share and its contributions are all but 0; there
# JAGS's samplers stop (a contribution drawn as 0 exactly has infinite
# density) or stick for thousands of sweeps, and the comparison says
# nothing.
sim <- simulate_pools(H = 12, R = 6, M = 4, pool_size = 150,
                      source_size = 40, seed = settings$seed, balance = 4)
cat(sprintf("Data: %d pools of %d animals, %d sources, %d haplotypes; %d chains of %d burn-in + %d kept sweeps\n",
            ncol(sim$pools), sum(sim$pools[, 1]), ncol(sim$sources),
            nrow(sim$sources), settings$chains, settings$burnin,
            settings$draws))

# JAGS's run from the first seed on which its samplers do not stop. They
# stop when a contribution is drawn as 0 exactly (infinite density), which
# the slice samplers of the hierarchical prior can bring about in their
# first, adapting sweeps; every stop is reported.
jags_run <- function(run, seed, attempts = 5) {
  for (k in seq_len(attempts)) {
    result <- tryCatch(run(run_jags, seed + k), error = function(e) {
      cat(sprintf("JAGS stopped on seed %d: %s\n", seed + k,
                  trimws(conditionMessage(e))))
      NULL
    })
    if (!is.null(result)) return(result)
  }
  stop("JAGS stopped on every one of ", attempts, " seeds")
}

cases <- expand.grid(model = c("full", "conditional"),
                     prior = c("independent", "hierarchical"),
                     stringsAsFactors = FALSE)
worst <- numeric()
for (i in seq_len(nrow(cases))) {
  case <- cases[i, ]
  run <- function(sampler, seed, ...) {
    sampler(sim, case$prior, case$model, chains = settings$chains,
            burnin = settings$burnin, draws = settings$draws, seed = seed, ...)
  }
  jags <- jags_run(run, settings$seed + 100L * i)
  for (moves in c(FALSE, TRUE)) {
    ours <- run(run_brelmora, settings$seed + i, moves = moves)
    compared <- compare_posteriors(ours$contributions, jags$contributions)
    if (case$prior == "hierarchical") {
      compared <- rbind(compared, compare_posteriors(ours$hyper, jags$hyper))
    }
    label <- sprintf("%s prior, %s model%s", case$prior, case$model,
                     if (moves) ", moves" else "")
    worst[label] <- max(abs(compared$z))
    cat(sprintf("\n%s (brelmora %.1f s, JAGS %.1f s + %.1f s compilation)\n",
                label, ours$elapsed, jags$elapsed, jags$compile))
    print(compared, digits = 3, row.names = FALSE)
  }
}

cat("\nLargest |difference| in Monte Carlo standard errors\n")
print(round(worst, 2))
if (any(worst >= settings$limit)) {
  cat(sprintf("validate_jags: FAILED, a difference reached %g standard errors\n",
              settings$limit))
  quit(save = "no", status = 1)
}
cat(sprintf("validate_jags: every difference below %g standard errors\n",
            settings$limit))
