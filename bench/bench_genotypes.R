# Speed of brelmora's multi-locus genotype fit against rubias, side by side
# in one run, on rubias's chinook baseline (7301 reference fish, 69
# collections in 39 reporting units, 91 diploid SNPs) and its mixture rec1
# (743 fish).
#
# Whole calls from data frames in memory: msa_genotypes on the reference
# and mixture rows bound into one data frame (bound once, beforehand), then
# one chain of msa_bayes, against rubias's infer_mixture on the two data
# frames. The conditional model runs against method "MCMC", the full model
# against method "BR", with the same sweeps and priors (see
# bench/genotype_runs.R). Each comparison runs both on the same number of
# threads: 1, then 2 (brelmora's threads compute its log-likelihood tables;
# rubias's RcppParallel threads its method "BR" sweeps, which take about
# half the time on 2 threads as on 1).
#
# The measure is the effective samples per second of the reporting-unit
# proportions: coda::effectiveSize of each unit's kept trace (the burn-in
# left out), the mean over the runs of the same sampler, the minimum over
# the units whose posterior mean is above 1%, divided by the median time of
# a whole call. The ratio is brelmora's effective samples per second over
# rubias's; the target is at least 2 for both models.
#
# Settings from the environment: BENCH_BURNIN (100), BENCH_SWEEPS_MCMC
# (5000, the burn-in included), BENCH_SWEEPS_BR (2000), BENCH_REPS (3),
# BENCH_THREADS (1,2), BENCH_PROFILE (0; 1 adds an Rprof profile of one
# brelmora call of each model). Run from the repository with `make
# bench-genotypes`; scripts/setup-bench.sh installs rubias into
# .build/benchlib (or BRELMORA_BENCH_LIB). With the defaults it takes
# about 10 minutes, most of them rubias's method "BR".

options(width = 160)
settings <- list(
  burnin = as.integer(Sys.getenv("BENCH_BURNIN", "100")),
  sweeps = c(MCMC = as.integer(Sys.getenv("BENCH_SWEEPS_MCMC", "5000")),
             BR = as.integer(Sys.getenv("BENCH_SWEEPS_BR", "2000"))),
  reps = as.integer(Sys.getenv("BENCH_REPS", "3")),
  threads = as.integer(strsplit(Sys.getenv("BENCH_THREADS", "1,2"), ",")[[1]]),
  profile = Sys.getenv("BENCH_PROFILE", "0") == "1",
  seed = 20261221L, floor = 0.01)
source(file.path("bench", "rubias_peer.R"))
use_rubias("bench_genotypes")
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
source(file.path("bench", "genotype_runs.R"))
frames <- chinook_frames("rec1")

# Runs one sampler `reps` times, each from a seed of its own; `run(seed)`
# gives list(elapsed, stages, draws).
timed <- function(run, s) {
  runs <- lapply(seq_len(s$reps), function(k) run(s$seed + 1000L * k))
  ess <- vapply(runs, function(r) coda::effectiveSize(r$draws),
                double(ncol(runs[[1]]$draws)))
  means <- rowMeans(vapply(runs, function(r) colMeans(as.matrix(r$draws)),
                           double(ncol(runs[[1]]$draws))))
  above <- means > s$floor
  seconds <- stats::median(vapply(runs, `[[`, double(1), "elapsed"))
  ess_min <- min(rowMeans(matrix(ess, ncol = length(runs)))[above])
  stages <- apply(vapply(runs, function(r) r$stages, runs[[1]]$stages), 1,
                  stats::median)
  list(seconds = seconds, ess_min = ess_min, ess_per_s = ess_min / seconds,
       units = sum(above), stages = stages, runs = runs)
}

pairs <- list(c(model = "conditional", method = "MCMC"),
              c(model = "full", method = "BR"))
rows <- list()
stage_notes <- character()
add_row <- function(comparison, sampler, run, ratio = NA_real_,
                    target = NA_real_) {
  rows[[length(rows) + 1L]] <<- data.frame(
    comparison = comparison, sampler = sampler, seconds = run$seconds,
    ess_min = run$ess_min, ess_per_s = run$ess_per_s, units = run$units,
    ratio = ratio, target = target, stringsAsFactors = FALSE)
}
for (pair in pairs) {
  method <- pair[["method"]]
  model <- pair[["model"]]
  sweeps <- settings$sweeps[[method]]
  draws <- sweeps - settings$burnin
  for (threads in settings$threads) {
    RcppParallel::setThreadOptions(numThreads = threads)
    peer <- timed(function(seed) {
      run_rubias_genotypes(frames, method, settings$burnin, draws, seed)
    }, settings)
    ours <- timed(function(seed) {
      run_brelmora_genotypes(frames, model, settings$burnin, draws, seed,
                             threads)
    }, settings)
    comparison <- sprintf("%s vs %s, %d sweeps, %d thread(s)", model, method,
                          sweeps, threads)
    add_row(comparison, "brelmora", ours, ours$ess_per_s / peer$ess_per_s, 2)
    add_row(comparison, paste("rubias", method), peer)
    stage_notes <- c(stage_notes, sprintf(
      "%s: rubias's stages (median s): %s\n  brelmora: msa_genotypes %.2f s, msa_bayes %.2f s",
      comparison,
      paste(sprintf("%s %.2f", names(peer$stages), peer$stages), collapse = "; "),
      ours$stages[["read"]], ours$stages[["fit"]]))
  }
}

cat(sprintf(paste("chinook / rec1: %d reference fish, %d collections, %d",
                  "reporting units, %d loci, %d mixture fish; %d burn-in",
                  "sweeps, %d runs of each sampler\n\n"),
            nrow(frames$reference), length(frames$collections),
            length(frames$repunits), length(frames$loci) / 2,
            nrow(frames$mixture), settings$burnin, settings$reps))
table <- do.call(rbind, rows)
shown <- table
numbers <- c("seconds", "ess_min", "ess_per_s", "ratio")
shown[numbers] <- lapply(shown[numbers], round, 2)
shown$met <- ifelse(is.na(table$target), "",
                    ifelse(table$ratio >= table$target, "met", "NOT met"))
cat("Effective samples per second of the reporting-unit proportions (minimum",
    "over the units above 1%);\nratio = brelmora's over rubias's\n")
print(shown, row.names = FALSE)
cat("\n", paste(stage_notes, collapse = "\n"), "\n", sep = "")

# Where brelmora's time goes: R's profiler over one call of each model.
if (settings$profile) {
  for (pair in pairs) {
    draws <- settings$sweeps[[pair[["method"]]]] - settings$burnin
    file <- tempfile(fileext = ".Rprof")
    utils::Rprof(file, interval = 0.01)
    run_brelmora_genotypes(frames, pair[["model"]], settings$burnin, draws,
                           settings$seed, 1L)
    utils::Rprof(NULL)
    profile <- utils::summaryRprof(file)$by.total
    cat(sprintf("\nRprof, brelmora %s model, 1 thread (top 15 by total time)\n",
                pair[["model"]]))
    print(utils::head(profile, 15))
  }
}
