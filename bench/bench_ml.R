# Maximum likelihood in the compiled code against the optim-based reference
# fit that msa_ml() used before (brelmora:::ml_fit_optim), in the same run:
#
#   1. the full-model fit at H = R = 60 (target: at least 100 times faster)
#      and at H = R = 100 (the native fit alone: the reference takes more
#      than ten minutes there);
#   2. msa_boot() with 1000 replicates at H = 20, R = 10 on one core,
#      against the same bootstrap refitting with the reference (target: at
#      least 20 times faster); BENCH_REFERENCE_BOOT sets the reference's
#      replicates (1000 by default), whose time is scaled to 1000;
#   3. summary() of a fit at H = 20, R = 10, with its profile intervals;
#   4. the coverage study behind the default interval: 100 data sets of
#      H = 20, R = 10, level 0.90, profile against Wald and bootstrap
#      percentile intervals, for both models.
#
# The data sets: each source's frequencies from Dirichlet(0.5, ...), the
# contributions from Dirichlet(1, ...), 50 individuals per source sample and
# 200 in the pool.
#
# Run with `make bench-ml` (after `make install`).

suppressPackageStartupMessages(library(brelmora))
reference_boot <- as.integer(Sys.getenv("BENCH_REFERENCE_BOOT", "1000"))

simulated <- function(H, R, seed) {
  set.seed(seed)
  frequencies <- t(msa_rdirichlet(R, rep(0.5, H)))
  dimnames(frequencies) <- list(sprintf("h%03d", seq_len(H)), sprintf("s%03d", seq_len(R)))
  truth <- stats::setNames(drop(msa_rdirichlet(1, rep(1, R))), colnames(frequencies))
  msa_sim(truth, frequencies, pool_size = 200, source_sizes = 50, seed = seed)
}

elapsed <- function(expr) {
  t <- system.time(value <- force(expr))[["elapsed"]]
  list(value = value, time = t)
}

# The bootstrap as it ran before: the same replicates, each refitted by the
# optim-based reference, one after the other. Gives the replicates' counts
# and the reference's log-likelihood kernels too, for the comparison.
reference_bootstrap <- function(data, nboot, seed) {
  ns <- asNamespace("brelmora")
  saved <- ns$save_rng()
  on.exit(ns$restore_rng(saved))
  streams <- ns$chain_streams(seed, nboot)
  counts <- ns$ml_counts(data, "full")
  lapply(streams, function(stream) {
    ns$use_stream(stream)
    redrawn <- ns$resample_counts(counts)
    data$pool[] <- redrawn$pools[, 1]
    data$sources[] <- redrawn$sources
    fit <- suppressWarnings(ns$ml_fit_optim(data, se = FALSE))
    list(counts = redrawn,
         kernel = fit$loglik - ns$multinomial_constant(redrawn$pools, redrawn$sources, "full"))
  })
}

cat("1. Full-model fits\n")
d60 <- simulated(60, 60, 1)
native60 <- elapsed(msa_ml(d60))
reference60 <- elapsed(suppressWarnings(brelmora:::ml_fit_optim(d60)))
cat(sprintf("  H = R = 60 (%d haplotypes kept): native %.3f s, reference %.1f s, ratio %.0f (target >= 100)\n",
            nrow(d60$sources), native60$time, reference60$time,
            reference60$time / native60$time))
cat(sprintf("    log-likelihood native %.4f, reference %.4f (native - reference %.2g)\n",
            native60$value$loglik, reference60$value$loglik,
            native60$value$loglik - reference60$value$loglik))
d100 <- simulated(100, 100, 2)
native100 <- elapsed(msa_ml(d100))
cat(sprintf("  H = R = 100 (%d haplotypes kept): native %.3f s, converged %s after %d iterations\n",
            nrow(d100$sources), native100$time, native100$value$converged,
            native100$value$iterations))

cat("2. Bootstrap, 1000 replicates at H = 20, R = 10, one core\n")
d20 <- simulated(20, 10, 3)
boot <- elapsed(msa_boot(d20, nboot = 1000, seed = 1, progress = FALSE))
reference <- elapsed(reference_bootstrap(d20, reference_boot, seed = 1))
scaled <- reference$time * 1000 / reference_boot
cat(sprintf("  native %.2f s, reference %.1f s for %d replicates (%.1f s for 1000), ratio %.0f (target >= 20)\n",
            boot$time, reference$time, reference_boot, scaled, scaled / boot$time))
gain <- vapply(reference$value, function(r) {
  native <- brelmora:::native_ml_fit(r$counts, "full", NULL,
                                     brelmora:::ml_control_defaults, FALSE)
  native$loglik - r$kernel
}, 0)
cat(sprintf(paste("  log-likelihood of the native fit minus the reference's, over the",
                  "replicates: min %.2g, median %.2g, max %.2g; reference better by",
                  "more than 1e-6 in %d\n"),
            min(gain), stats::median(gain), max(gain), sum(gain < -1e-6)))

cat("3. summary() with profile intervals at H = 20, R = 10\n")
fit20 <- msa_ml(d20)
times <- vapply(1:5, function(i) elapsed(summary(fit20))$time, 0)
cat(sprintf("  median %.3f s over 5 runs (target: well under a second)\n", stats::median(times)))

cat("4. Coverage of 90% intervals, 100 data sets at H = 20, R = 10\n")
for (model in c("full", "conditional")) {
  study <- elapsed(brelmora:::ml_coverage_study(nsim = 100, seed = 2024, level = 0.9,
                                                model = model, nboot = 200))
  s <- study$value
  cat(sprintf("  %s model (%.1f s with 200 bootstrap replicates per data set):\n",
              model, study$time))
  cat(sprintf("    profile: %.1f%% of %d contributions (none missing)\n",
              100 * mean(s$profile), nrow(s)))
  cat(sprintf("    Wald: %.1f%% counting the %d missing intervals as misses, %.1f%% over the intervals there are\n",
              100 * mean(s$wald), sum(s$wald_missing), 100 * mean(s$wald[!s$wald_missing])))
  cat(sprintf("    bootstrap percentile: %.1f%%\n", 100 * mean(s$bootstrap)))
}
