# brelmora's genotype posterior against rubias's on rubias's chinook
# baseline and its mixture rec1, under the same priors (see
# bench/genotype_runs.R): the conditional model against method "MCMC" and
# the full model against method "BR", in long runs. For every reporting
# unit whose posterior mean is above 1% in either fit it prints both means
# and their difference in units of its Monte Carlo standard error (from
# coda::effectiveSize of each chain); the run fails when one reaches 4. It
# also prints how far apart the two fits put each mixture fish's posterior
# probabilities of the collections and of the reporting units (no test:
# their Monte Carlo error is not estimated; sister collections of one unit
# trade their shares slowly, so the collections' differ more).
#
# Settings from the environment: VALIDATE_GENO_BURNIN (500),
# VALIDATE_GENO_SWEEPS_MCMC (30000, the burn-in included),
# VALIDATE_GENO_SWEEPS_BR (10000), VALIDATE_GENO_THREADS (2, for both
# samplers). Run from the repository with `make validate`; it skips with a
# message when rubias cannot be loaded (scripts/setup-bench.sh installs it
# into .build/benchlib, or BRELMORA_BENCH_LIB). With the defaults it takes
# about 5 minutes, 4 of them rubias's method "BR".

options(width = 160)
settings <- list(
  burnin = as.integer(Sys.getenv("VALIDATE_GENO_BURNIN", "500")),
  sweeps = c(MCMC = as.integer(Sys.getenv("VALIDATE_GENO_SWEEPS_MCMC", "30000")),
             BR = as.integer(Sys.getenv("VALIDATE_GENO_SWEEPS_BR", "10000"))),
  threads = as.integer(Sys.getenv("VALIDATE_GENO_THREADS", "2")),
  seed = 20261223L, floor = 0.01, limit = 4)
source(file.path("bench", "rubias_peer.R"))
use_rubias("validate_genotypes")
suppressPackageStartupMessages(library(brelmora))
source(file.path("bench", "genotype_runs.R"))
RcppParallel::setThreadOptions(numThreads = settings$threads)
frames <- chinook_frames("rec1")

# Each mixture fish's posterior mean probability of every collection, fish
# x collection in the order of `fish` and `collections`: brelmora's from its
# assignment, rubias's from its indiv_posteriors; and the same summed over
# each reporting unit's collections.
brelmora_fish <- function(fit, fish, collections) {
  probabilities <- fit$assignment
  dimnames(probabilities) <- list(fit$data$pool_id, fit$data$sources)
  probabilities[fish, collections, drop = FALSE]
}
rubias_fish <- function(out, fish, collections) {
  p <- out$indiv_posteriors
  probabilities <- tapply(p$PofZ, list(p$indiv, p$collection), sum)
  probabilities[fish, collections, drop = FALSE]
}
by_unit <- function(probabilities, frames) {
  unit_of <- frames$reference$repunit[match(colnames(probabilities),
                                            frames$reference$collection)]
  t(rowsum(t(probabilities), unit_of))
}

pairs <- list(c(model = "conditional", method = "MCMC"),
              c(model = "full", method = "BR"))
worst <- numeric()
for (k in seq_along(pairs)) {
  model <- pairs[[k]][["model"]]
  method <- pairs[[k]][["method"]]
  draws <- settings$sweeps[[method]] - settings$burnin
  ours <- run_brelmora_genotypes(frames, model, settings$burnin, draws,
                                 settings$seed + k, settings$threads)
  peer <- run_rubias_genotypes(frames, method, settings$burnin, draws,
                               settings$seed + 100L + k)
  compared <- compare_units(ours$draws, peer$draws)
  shown <- compared$brelmora > settings$floor | compared$rubias > settings$floor
  label <- sprintf("%s model against rubias %s", model, method)
  worst[label] <- max(abs(compared$z[shown]))
  cat(sprintf("\n%s: %d burn-in + %d kept sweeps, %d thread(s); brelmora %.1f s, rubias %.1f s\n",
              label, settings$burnin, draws, settings$threads, ours$elapsed,
              peer$elapsed))
  print(compared[shown, ], digits = 3, row.names = FALSE)
  cat(sprintf("largest |z| over the other %d units (not tested): %.2f\n",
              sum(!shown), max(abs(compared$z[!shown]))))
  fish <- as.character(frames$mixture$indiv)
  a <- brelmora_fish(ours$fit, fish, frames$collections)
  b <- rubias_fish(peer$fit, fish, frames$collections)
  collections <- abs(a - b)
  units <- abs(by_unit(a, frames) - by_unit(b, frames))
  cat(sprintf(paste("per-fish posterior probabilities, largest |difference|",
                    "(mean): of the collections %.4f (%.5f), of the",
                    "reporting units %.4f (%.5f)\n"),
              max(collections), mean(collections), max(units), mean(units)))
}

cat("\nLargest |difference| in Monte Carlo standard errors, units above 1%\n")
print(round(worst, 2))
if (any(worst >= settings$limit)) {
  cat(sprintf("validate_genotypes: FAILED, a difference reached %g standard errors\n",
              settings$limit))
  quit(save = "no", status = 1)
}
cat(sprintf("validate_genotypes: every difference below %g standard errors\n",
            settings$limit))
