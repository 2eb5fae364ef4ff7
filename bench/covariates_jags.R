# The covariate prior of the contributions (msa_covariates()) against JAGS
# on the same model and data (bench/jags/covariates.jags, which writes
# every pool's Dirichlet as normalised gamma variables): 3 pools of 100
# animals, R = 6 sources of 40, H = 10 haplotypes, K = 2 covariates (one of
# the sources, one of every pool and source).
#
# The data give every source a share of at least 0.06 of every pool (the
# seed is the first from 20261221 on that does). Where a contribution has
# posterior mass near 0, its gamma variable in JAGS has a small shape and
# sticks near 0 for thousands of sweeps: JAGS's R-hat then stays high and
# its effective sample size overstates what its chains hold, and the
# comparison says nothing about brelmora.
#
# Agreement: for every posterior mean (the contributions, the coefficients
# and the concentration) both estimates and their difference in units of
# its Monte Carlo standard error, each side's from its effective sample
# size (coda::effectiveSize summed over the chains); the run fails when a
# difference reaches 4 standard errors. JAGS's chains mix slowly in this
# form: they run long and thinned, and their R-hat and effective sample
# sizes are printed.
#
# Speed: the effective samples of the contributions per second of
# sampling (all sweeps of all chains; JAGS's compilation apart), over the
# contributions their minimum and their median. brelmora must reach 10
# times JAGS's rate in the minimum, the contribution that mixes worst.
#
# Settings from the environment: COVJAGS_CHAINS (4), COVJAGS_BURNIN (2000),
# COVJAGS_DRAWS (brelmora's draws per chain, 10000), COVJAGS_JAGS_DRAWS
# (JAGS's sweeps per chain, 40000), COVJAGS_JAGS_THIN (10). Run from the
# repository with `make bench-covariates`.

settings <- list(
  chains = as.integer(Sys.getenv("COVJAGS_CHAINS", "4")),
  burnin = as.integer(Sys.getenv("COVJAGS_BURNIN", "2000")),
  draws = as.integer(Sys.getenv("COVJAGS_DRAWS", "10000")),
  jags_draws = as.integer(Sys.getenv("COVJAGS_JAGS_DRAWS", "40000")),
  jags_thin = as.integer(Sys.getenv("COVJAGS_JAGS_THIN", "10")),
  seed = 20261227L, beta = c(size = 0.6, distance = -0.4), conc = 50,
  limit = 4, target_speedup = 10)

rjags_loads <- isTRUE(tryCatch(suppressMessages(suppressWarnings(
  requireNamespace("rjags", quietly = TRUE))), error = function(e) FALSE))
if (!rjags_loads) {
  message("covariates_jags: skipped, the rjags package (and JAGS) cannot be ",
          "loaded; scripts/setup-bench.sh installs them")
  quit(save = "no", status = 0)
}
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
options(width = 120)
jags_dir <- file.path("bench", "jags")
source(file.path(jags_dir, "mixture_jags.R"))
source(file.path(jags_dir, "covariates_jags.R"))

sim <- simulate_covariate_pools(H = 10, R = 6, M = 3, pool_size = 100,
                                source_size = 40, seed = settings$seed,
                                beta = settings$beta, conc = settings$conc)
cat(sprintf(paste("Data: %d pools of %d animals, %d sources, %d haplotypes;",
                  "covariates size (of the sources) and distance (of pool and",
                  "source), drawn with beta = (%s) and concentration %g\n"),
            ncol(sim$pools), sum(sim$pools[, 1]), ncol(sim$sources),
            nrow(sim$sources), paste(sim$beta, collapse = ", "), sim$conc))
cat(sprintf(paste("brelmora: %d chains of %d burn-in + %d kept sweeps;",
                  "JAGS: %d chains of %d adapting + %d sweeps, every %d-th kept\n"),
            settings$chains, settings$burnin, settings$draws, settings$chains,
            settings$burnin, settings$jags_draws, settings$jags_thin))

ours <- run_brelmora_covariates(sim, chains = settings$chains,
                                burnin = settings$burnin,
                                draws = settings$draws, seed = settings$seed)
jags <- run_jags_covariates(sim, chains = settings$chains,
                            burnin = settings$burnin,
                            draws = settings$jags_draws,
                            thin = settings$jags_thin,
                            seed = settings$seed)

# ---- Convergence of both ------------------------------------------------

# R-hat of every quantity, the contributions' first.
rhats <- function(fit) {
  unlist(lapply(list(fit$contributions, fit$hyper), function(x) {
    coda::gelman.diag(x, autoburnin = FALSE, multivariate = FALSE)$psrf[, 1]
  }))
}
convergence <- function(fit) {
  ess <- c(coda::effectiveSize(fit$contributions),
           coda::effectiveSize(fit$hyper))
  c(max_rhat = max(rhats(fit)), min_ess = min(ess),
    median_ess = stats::median(ess))
}
cat("\nConvergence over all quantities (R-hat, effective sample size summed over chains)\n")
print(round(rbind(brelmora = convergence(ours), JAGS = convergence(jags)), 3))

# ---- Agreement ----------------------------------------------------------

compared <- compare_covariate_fits(ours, jags)
cat("\nPosterior means, their Monte Carlo standard errors and z of the difference\n")
truth <- c(as.vector(t(sim$truth)), sim$beta, sim$conc)
print(cbind(compared[1], truth = round(truth, 3), round(compared[-1], 4),
            rhat_brelmora = round(rhats(ours), 3),
            rhat_jags = round(rhats(jags), 3)), row.names = FALSE)
worst <- max(abs(compared$z))
cat(sprintf("\nLargest |z|: %.2f (limit %g)\n", worst, settings$limit))

# ---- Speed --------------------------------------------------------------

speed <- function(fit) {
  ess <- coda::effectiveSize(fit$contributions)
  c(seconds = fit$elapsed, ess_min = min(ess),
    ess_median = stats::median(ess),
    ess_per_s_min = min(ess) / fit$elapsed,
    ess_per_s_median = stats::median(ess) / fit$elapsed)
}
speeds <- rbind(brelmora = speed(ours), JAGS = speed(jags))
cat(sprintf("\nSpeed: effective samples of the contributions per second (JAGS compilation %.2f s apart)\n",
            jags$compile))
print(round(speeds, 2))
ratios <- speeds["brelmora", c("ess_per_s_min", "ess_per_s_median")] /
  speeds["JAGS", c("ess_per_s_min", "ess_per_s_median")]
cat("\nbrelmora / JAGS, effective samples per second\n")
print(round(ratios, 1))

met <- ratios[["ess_per_s_min"]] >= settings$target_speedup
cat(sprintf("\nAgreement (every |z| < %g): %s\n", settings$limit,
            if (worst < settings$limit) "met" else "NOT met"))
cat(sprintf("Speed (brelmora at least %g times JAGS in the minimum): %s\n",
            settings$target_speedup, if (met) "met" else "NOT met"))
if (worst >= settings$limit || !met) quit(save = "no", status = 1)
