# The bias correction of reporting-unit proportions by parametric bootstrap,
# msa_bias_correct, against rubias's infer_mixture(method = "PB") on
# rubias's chinook baseline (7301 reference fish, 69 collections in 39
# reporting units, 91 diploid SNPs) and its mixture rec1 (743 fish).
#
# Both fit rec1 with the conditional model (rubias's MCMC on the reference
# frequencies) under the same priors (see bench/genotype_runs.R), then
# simulate `nsim` mixtures of rec1's size at the estimate, refit each and
# take the mean refit's bias off. The table gives, per unit, both point
# estimates, both corrected estimates, the spread of brelmora's refitted
# estimates (sd) and the corrected estimates' difference in units of that
# spread. The run fails unless the corrected proportions agree within the
# bootstrap's spread (|difference| <= sd) for the units above 1%.
#
# rubias 0.4.0's PB needs its pi_prior as a table (with the default NULL
# its bootstrap stops in a join): the table gives every collection the
# 1/R that pi_prior_sum = 1 gives.
#
# Settings from the environment: BENCH_NSIM (100), BENCH_BURNIN (100),
# BENCH_SWEEPS (2000, the burn-in included), BENCH_CORES (4, brelmora's
# refits; rubias runs its bootstrap serially). Run from the repository with
# `make bench-bias-correct`; about 8 minutes with the defaults, most of
# them rubias's.

options(width = 160)
settings <- list(
  nsim = as.integer(Sys.getenv("BENCH_NSIM", "100")),
  burnin = as.integer(Sys.getenv("BENCH_BURNIN", "100")),
  sweeps = as.integer(Sys.getenv("BENCH_SWEEPS", "2000")),
  cores = as.integer(Sys.getenv("BENCH_CORES", "4")),
  seed = 20261221L, floor = 0.01)
source(file.path("bench", "rubias_peer.R"))
use_rubias("bias_correct_rubias")
suppressPackageStartupMessages(library(brelmora))
source(file.path("bench", "genotype_runs.R"))
frames <- chinook_frames("rec1")
R <- length(frames$collections)

set.seed(settings$seed)
rubias_time <- system.time(utils::capture.output(peer <- suppressMessages(
  rubias::infer_mixture(frames$reference, frames$mixture, gen_start_col = 5,
                        method = "PB", alle_freq_prior = list(const_scaled = 1),
                        pi_prior = data.frame(collection = "DEFAULT_PI",
                                              pi_param = 1 / R,
                                              stringsAsFactors = FALSE),
                        pi_prior_sum = 1, reps = settings$sweeps,
                        burn_in = settings$burnin,
                        pb_iter = settings$nsim))))[["elapsed"]]
peer_estimate <- tapply(peer$mixing_proportions$pi,
                        peer$mixing_proportions$repunit, sum)[frames$repunits]
peer_corrected <- with(peer$bootstrapped_proportions,
                       stats::setNames(bs_corrected_repunit_ppn, repunit))[frames$repunits]

ours_time <- system.time({
  data <- msa_genotypes(frames$both, sample = "collection", type = "sample_type",
                        loci = frames$loci, group = "repunit", id = "indiv")
  fit <- msa_bayes(data, chains = 1, burnin = settings$burnin,
                   draws = settings$sweeps - settings$burnin,
                   contrib_prior = rep(1 / R, R), model = "conditional",
                   allele_prior = msa_allele_prior("scaled", 1),
                   seed = settings$seed, progress = FALSE)
  corrected <- msa_bias_correct(fit, nsim = settings$nsim, seed = settings$seed,
                                cores = settings$cores)
})[["elapsed"]]
ours <- corrected$summary
ours <- ours[match(frames$repunits, ours$group), ]

table <- data.frame(
  unit = frames$repunits, brelmora = ours$estimate, rubias = unname(peer_estimate),
  brelmora_corrected = ours$corrected, rubias_corrected = unname(peer_corrected),
  sd = ours$sd, row.names = NULL, stringsAsFactors = FALSE)
table$z <- (table$brelmora_corrected - table$rubias_corrected) / table$sd
shown <- table$brelmora > settings$floor | table$rubias > settings$floor
cat(sprintf(paste("chinook / rec1: %d fish, %d units; conditional model, %d sweeps",
                  "(%d burn-in), %d bootstrap simulations\n"),
            nrow(frames$mixture), length(frames$repunits), settings$sweeps,
            settings$burnin, settings$nsim))
cat(sprintf("time: rubias PB %.0f s (serial), brelmora fit + msa_bias_correct %.0f s (%d cores)\n\n",
            rubias_time, ours_time, settings$cores))
print(format(table[shown, ], digits = 3), row.names = FALSE)
within <- abs(table$z[shown]) <= 1
cat(sprintf(paste("\nunits above %g%%: %d; corrected estimates within one sd of the",
                  "bootstrap's spread: %d, within two: %d; largest |z| %.2f\n"),
            100 * settings$floor, sum(shown), sum(within),
            sum(abs(table$z[shown]) <= 2), max(abs(table$z[shown]))))
cat(sprintf("all units: largest |corrected difference| %.4f\n",
            max(abs(table$brelmora_corrected - table$rubias_corrected))))
if (!all(within)) {
  message("bias_correct_rubias: the corrected proportions of ",
          paste(table$unit[shown][!within], collapse = ", "),
          " differ by more than the bootstrap's spread")
  quit(save = "no", status = 1)
}
