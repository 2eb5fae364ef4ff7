# The mixing of the haplotype counts' sampler with the moves of the
# contributions (msa_bayes(moves = TRUE)) against the sampler without them
# and against another build of brelmora (the one before the moves), side by
# side in one run.
#
# The measure is the effective samples of the contributions per second:
# coda::effectiveSize of each kept trace of one chain, the minimum over the
# sources and pools (and the median), divided by the time of the whole
# msa_bayes call (burn-in included). Each run is a process of its own
# (callr), the runs of one problem at the same time, so that they share the
# machine's load. The posterior means of the runs with moves are compared
# with those of the run without: the largest difference in units of the
# two runs' Monte Carlo standard errors (sd / sqrt(ESS)). Where the run
# without moves has only some effective draws of a contribution, its ESS
# and so its standard error are themselves uncertain, and the figure is
# rough.
#
# Problems (bench/jags/mixture_jags.R's simulate_pools, sources of 50):
# H = 20, R = 10, one pool of 200; H = 100, R = 50, one pool of 1000;
# H = 300, R = 100, 5 pools of 500; each under the full and the
# conditional model.
#
# Settings from the environment: BENCH_BURNIN (500), BENCH_DRAWS (5000),
# BENCH_SIZES (small,medium,large), BENCH_OLD_LIB (the library of the
# other build; none: that column is left out). The build measured is the
# first on the library path. Run from the repository with
# `make bench-mixing`.

options(width = 160)
settings <- list(
  burnin = as.integer(Sys.getenv("BENCH_BURNIN", "500")),
  draws = as.integer(Sys.getenv("BENCH_DRAWS", "5000")),
  sizes = strsplit(Sys.getenv("BENCH_SIZES", "small,medium,large"), ",")[[1]],
  old_lib = Sys.getenv("BENCH_OLD_LIB", ""),
  seed = 20261221L)
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
source(file.path("bench", "jags", "mixture_jags.R"))

problems <- list(
  small = list(H = 20, R = 10, M = 1, pool_size = 200),
  medium = list(H = 100, R = 50, M = 1, pool_size = 1000),
  large = list(H = 300, R = 100, M = 5, pool_size = 500))

# One fit in a process of its own with library path `lib`; `moves` NULL
# leaves the argument out (a build without it).
fit_process <- function(lib, data, model, moves, settings) {
  callr::r_bg(function(data, model, moves, settings) {
    suppressPackageStartupMessages({
      library(brelmora)
      library(coda)
    })
    args <- list(data, chains = 1, burnin = settings$burnin, draws = settings$draws,
                 model = model, seed = settings$seed, progress = FALSE)
    if (!is.null(moves)) args$moves <- moves
    seconds <- system.time(fit <- do.call(msa_bayes, args))[["elapsed"]]
    draws <- as.matrix(fit$contributions[[1]])
    list(seconds = seconds, ess = effectiveSize(fit$contributions[[1]]),
         mean = colMeans(draws), sd = apply(draws, 2, sd))
  }, args = list(data = data, model = model, moves = moves, settings = settings),
  libpath = lib)
}

largest_difference <- function(a, b) {
  se <- sqrt(a$sd^2 / a$ess + b$sd^2 / b$ess)
  max(abs(a$mean - b$mean) / se)
}

rows <- list()
for (size in settings$sizes) {
  p <- problems[[size]]
  sim <- simulate_pools(H = p$H, R = p$R, M = p$M, pool_size = p$pool_size,
                        source_size = 50, seed = settings$seed)
  data <- msa_data(sim$pools, sim$sources)
  for (model in c("full", "conditional")) {
    runs <- list(without = list(.libPaths(), FALSE), moves = list(.libPaths(), TRUE))
    if (nzchar(settings$old_lib))
      runs$old <- list(c(settings$old_lib, .libPaths()), NULL)
    jobs <- lapply(runs, function(r) fit_process(r[[1]], data, model, r[[2]], settings))
    got <- lapply(jobs, function(j) {
      j$wait()
      j$get_result()
    })
    for (name in names(got)) {
      g <- got[[name]]
      rows[[length(rows) + 1]] <- data.frame(
        problem = sprintf("H=%d R=%d M=%d x %d", p$H, p$R, p$M, p$pool_size),
        model = model, run = name, seconds = round(g$seconds, 1),
        ess_per_sweep_min = signif(min(g$ess) / settings$draws, 2),
        ess_per_sweep_median = signif(stats::median(g$ess) / settings$draws, 2),
        min_ess_per_second = signif(min(g$ess) / g$seconds, 3),
        vs_without = signif((min(g$ess) / g$seconds) /
                              (min(got$without$ess) / got$without$seconds), 3),
        vs_old = if (is.null(got$old)) NA else
          signif((min(g$ess) / g$seconds) / (min(got$old$ess) / got$old$seconds), 3),
        means_vs_without_se = round(largest_difference(g, got$without), 2))
    }
    print(do.call(rbind, rows[(length(rows) - length(got) + 1):length(rows)]), row.names = FALSE)
  }
}
cat("\nAll runs:", settings$draws, "kept sweeps after", settings$burnin, "of burn-in, one chain each\n")
print(do.call(rbind, rows), row.names = FALSE)
