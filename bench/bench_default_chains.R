# The default chains of msa_bayes() on genotypes, on rubias's chinook
# baseline (7301 reference fish, 69 collections in 39 reporting units, 91
# SNPs) with its three mixtures (rec1, rec2, rec3) as three pools: the time
# of one call with every setting at its default (full model, 1000 burn-in
# sweeps, 1000 draws, 1 thread), the number of chains it runs, and the
# potential scale reduction (R-hat, coda::gelman.diag) and effective sample
# size (coda::effectiveSize over all chains) of the reporting units'
# proportions, over the units whose posterior mean is above 1%.
#
# Run from the repository with the library to measure first on R_LIBS and
# rubias's library after it (for its data only), e.g.
#   R_LIBS=.lib:.Rlib:.build/benchlib Rscript bench/bench_default_chains.R
# BENCH_SEED (1) sets the fit's seed, BENCH_MODEL ("full") its model.

suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
source(file.path("bench", "genotype_runs.R"))
seed <- as.integer(Sys.getenv("BENCH_SEED", "1"))
model <- Sys.getenv("BENCH_MODEL", "full")

env <- new.env()
utils::data("chinook", "chinook_mix", package = "rubias", envir = env)
both <- rbind(env$chinook, env$chinook_mix)
read <- system.time(
  data <- msa_genotypes(both, sample = "collection", type = "sample_type",
                        loci = seq(5L, ncol(both)), group = "repunit",
                        id = "indiv"))[["elapsed"]]
fit_time <- system.time(
  fit <- msa_bayes(data, model = model, seed = seed,
                   progress = FALSE))[["elapsed"]]

units <- fit$groups
means <- colMeans(as.matrix(units))
above <- means > 0.01
ess <- coda::effectiveSize(units)[above]
rhat <- if (coda::nchain(units) >= 2L) {
  coda::gelman.diag(units[, above], autoburnin = FALSE,
                    multivariate = FALSE)$psrf[, 1]
} else {
  NA_real_
}
cat(sprintf(paste("brelmora %s, %s model; %d sources, %d pools; %d chains;",
                  "reading %.1f s, default fit %.1f s\n"),
            utils::packageVersion("brelmora"), model, length(data$sources),
            length(data$pools), coda::nchain(units), read, fit_time))
cat(sprintf(paste("reporting units above 1%%: %d of %d; R-hat max %.3f,",
                  "median %.3f; ESS min %.0f, median %.0f\n"),
            sum(above), length(above), max(rhat), stats::median(rhat),
            min(ess), stats::median(ess)))
