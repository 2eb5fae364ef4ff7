# Coverage of msa_assess()'s credible intervals on rubias's chinook
# baseline (7301 reference fish, 69 collections in 39 reporting units, 91
# diploid SNPs), for the conditional and the full model, with the
# simulated mixtures kept out of their fits in both designs: the mixture's
# animals leaving the baseline (holdout = "mixture") and a tenth of every
# collection held out (holdout = 0.1).
#
# Every set-up runs msa_assess() with its defaults otherwise: mixtures of
# 200 fish whose reporting-unit proportions are drawn from a flat
# Dirichlet, one chain of 2000 kept draws after 1000 sweeps of burn-in,
# 90% intervals. It prints, per model and design, the share of the units'
# intervals that hold the true share (over all units and simulations, with
# its Monte Carlo standard error, and its range over the units), the same
# against the mixture's realised make-up, the RMSE and the seconds taken;
# then, per model and design, the coverage by the size of the true share,
# with the shares of the intervals that lie above the truth and below it.
#
# Settings from the environment: BENCH_NSIM (simulations per set-up, 150),
# BENCH_CORES (4). Run from the repository with `make bench-assess`;
# scripts/setup-bench.sh installs rubias into .build/benchlib (or
# BRELMORA_BENCH_LIB). With the defaults it takes about 15 minutes on 4
# cores, most of them the full model's fits.

options(width = 160)
nsim <- as.integer(Sys.getenv("BENCH_NSIM", "150"))
cores <- as.integer(Sys.getenv("BENCH_CORES", "4"))
source(file.path("bench", "rubias_peer.R"))
use_rubias("assess_coverage")
suppressPackageStartupMessages(library(brelmora))
source(file.path("bench", "genotype_runs.R"))
frames <- chinook_frames("rec1")
baseline <- suppressMessages(msa_genotypes(
  frames$reference, "collection", "sample_type", loci = frames$loci,
  group = "repunit", id = "indiv"))

set_up <- expand.grid(model = c("conditional", "full"),
                      holdout = c("mixture", "0.1"), stringsAsFactors = FALSE)
cat(sprintf(paste("Coverage of msa_assess's 90%% intervals on chinook:",
                  "%d simulations per set-up, mixtures of 200, 2000 draws,",
                  "%d cores\n\n"), nsim, cores))
by_share <- list()
rows <- lapply(seq_len(nrow(set_up)), function(k) {
  holdout <- set_up$holdout[k]
  if (holdout != "mixture") holdout <- as.numeric(holdout)
  short <- 0L
  seconds <- system.time(a <- withCallingHandlers(
    msa_assess(baseline, nsim = nsim, model = set_up$model[k],
               holdout = holdout, seed = 20261221L, cores = cores),
    brelmora_warning = function(w) {
      short <<- as.integer(sub("^in ([0-9]+) of.*", "\\1", conditionMessage(w)))
      invokeRestart("muffleWarning")
    }))[["elapsed"]]
  s <- a$simulations
  by_unit <- a$summary$coverage
  realised <- s$lower <= s$realised & s$realised <= s$upper
  bin <- cut(s$true, c(0, 0.002, 0.01, 0.03, 0.1, 1), include.lowest = TRUE)
  by_share[[k]] <<- data.frame(
    model = set_up$model[k], holdout = set_up$holdout[k], true_share = levels(bin),
    n = as.vector(table(bin)),
    coverage = as.vector(tapply(s$covered, bin, mean)),
    interval_above = as.vector(tapply(s$lower > s$true, bin, mean)),
    interval_below = as.vector(tapply(s$upper < s$true, bin, mean)),
    stringsAsFactors = FALSE)
  data.frame(model = set_up$model[k], holdout = set_up$holdout[k],
             coverage = mean(s$covered),
             mc_se = sqrt(mean(s$covered) * (1 - mean(s$covered)) / nsim),
             unit_min = min(by_unit), unit_max = max(by_unit),
             of_realised = mean(realised),
             rmse = sqrt(mean((s$estimate - s$true)^2)),
             short = short, seconds = seconds, stringsAsFactors = FALSE)
})
table <- do.call(rbind, rows)
print(table, row.names = FALSE, digits = 3)
cat(paste("\ncoverage: share of unit intervals holding the true share (mc_se:",
          "its standard error with the simulations as units);",
          "unit_min/unit_max: its range over the 39 units; of_realised: the",
          "same against the mixture's realised make-up; short: simulations",
          "whose mixture lacked animals\n"))
cat("\nBy the true share of the unit:\n")
print(do.call(rbind, by_share), row.names = FALSE, digits = 3)
