# Whether msa_assess()'s simulated mixtures tell the error that a mixture
# sampled apart from the baseline shows, on a baseline of few fish per
# source at many loci with similar allele frequencies: 10 sources of 10 fish
# at 200 four-allele loci, every source's frequencies at a locus a draw of a
# Dirichlet around one shared set (concentration BENCH_CONCENTRATION, 300:
# the sources alike; 30: less alike).
#
# Three errors of the sources' shares, each the RMSE of the posterior means
# over BENCH_NSIM mixtures of 20 fish (the conditional model, one chain of
# 400 draws after 200 sweeps), all with the truths that msa_assess draws:
#   mixture  msa_assess(holdout = "mixture"): the mixture's fish leave the
#            baseline;
#   held-out msa_assess(holdout = 0.3): 3 fish of every source held out,
#            the mixture drawn from them, the fits on the other 7;
#   fresh    a new mixture of 20 fish drawn from the true frequencies and
#            fitted against the whole baseline of 10 fish per source;
#   fresh 7  the same against 7 fish per source, the first 7 of each.
#
# Run from the package root, with brelmora installed:
#   Rscript bench/assess_holdout.R   (about 2 minutes on 4 cores)
# Settings from the environment: BENCH_NSIM (100), BENCH_CORES (4),
# BENCH_CONCENTRATION (300).
suppressPackageStartupMessages(library(brelmora))
nsim <- as.integer(Sys.getenv("BENCH_NSIM", "100"))
cores <- as.integer(Sys.getenv("BENCH_CORES", "4"))
concentration <- as.numeric(Sys.getenv("BENCH_CONCENTRATION", "300"))
R <- 10L
L <- 200L
fish <- 10L
size <- 20L
fit_args <- list(draws = 400, burnin = 200, chains = 1L, progress = FALSE)

set.seed(20261221)
frequencies <- lapply(seq_len(L), function(l) {
  shared <- stats::rgamma(4, 1)
  shared <- shared / sum(shared)
  vapply(seq_len(R), function(r) {
    g <- stats::rgamma(4, concentration * shared)
    g / sum(g)
  }, numeric(4))
})
rows <- msa_sim_genotypes(sources = R, loci = L, source_size = fish,
                          pool_size = 0, frequencies = frequencies, seed = 1)
loci <- 5:ncol(rows)
baseline <- msa_genotypes(rows, "sample", "type", loci = loci, id = "id")

rmse <- function(error) sqrt(mean(error^2))
designed <- function(holdout) {
  suppressWarnings(do.call(msa_assess, c(list(
    baseline, nsim = nsim, size = size, holdout = holdout, seed = 2,
    cores = cores), fit_args[c("draws", "burnin")])))
}
started <- proc.time()[["elapsed"]]
by_mixture <- designed("mixture")
held_out <- designed(0.3)
truths <- split(by_mixture$simulations$true, by_mixture$simulations$sim)

# The error of fresh mixtures, one per truth, against the baseline `rows`.
fresh_error <- function(reference) {
  errors <- parallel::mclapply(seq_along(truths), function(k) {
    mix <- msa_sim_genotypes(sources = R, loci = L, source_size = 1,
                             pool_size = size, frequencies = frequencies,
                             contributions = truths[[k]], seed = 100 + k)
    mix <- mix[mix$type == "pool", ]
    mix$id <- paste0("m", seq_len(nrow(mix)))
    data <- msa_genotypes(rbind(reference, mix), "sample", "type",
                          loci = loci, id = "id", quiet = TRUE)
    fit <- do.call(msa_bayes, c(list(data, seed = k), fit_args))
    colMeans(as.matrix(fit$contributions[[1]])) - truths[[k]]
  }, mc.cores = cores)
  rmse(unlist(errors))
}
first_seven <- unlist(lapply(split(seq_len(nrow(rows)), rows$sample),
                             utils::head, 7L))
table <- data.frame(
  design = c("mixture", "held-out 0.3", "fresh", "fresh 7"),
  fish_in_fit = c("10 less the mixture's", "7", "10", "7"),
  rmse = c(rmse(by_mixture$simulations$estimate - by_mixture$simulations$true),
           rmse(held_out$simulations$estimate - held_out$simulations$true),
           fresh_error(rows), fresh_error(rows[sort(first_seven), ])))
cat(sprintf(paste("RMSE of the sources' shares: %d sources of %d fish, %d",
                  "loci, concentration %g, mixtures of %d, %d simulations\n\n"),
            R, fish, L, concentration, size, nsim))
print(table, row.names = FALSE, digits = 3)
cat(sprintf("\nElapsed: %.0f s\n", proc.time()[["elapsed"]] - started))
