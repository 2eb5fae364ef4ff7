# Coverage of the credible intervals of the full and the conditional model
# when the source samples are small.
#
# Simulates mixtures from the known contributions and haplotype frequencies
# of the bundled example (4 sources, 10 haplotypes, contributions 0.50,
# 0.25, 0.15, 0.10), with a pool of 150 animals and 50 animals sampled from
# every source, fits each data set with msa_bayes() under both models, and
# prints for every source the share of the 90% intervals that hold the true
# contribution, with its Monte Carlo standard error. A second set-up with
# 200 animals per source shows how the gap closes as the samples grow.
#
# Run from the package root, with brelmora installed:
#   Rscript bench/coverage_models.R [replicates] [cores]
# (200 replicates and 8 cores by default; about a minute on 8 cores.)
suppressPackageStartupMessages(library(brelmora))

args <- commandArgs(trailingOnly = TRUE)
nsim <- if (length(args) >= 1L) as.integer(args[1]) else 200L
cores <- if (length(args) >= 2L) as.integer(args[2]) else 8L
level <- 0.9
pool_size <- 150
burnin <- 2000
draws <- 5000

# Whether the level-`level` interval of every source holds the truth, for
# one data set and one model.
covered <- function(data, model, seed) {
  fit <- msa_bayes(data, burnin = burnin, draws = draws, model = model,
                   seed = seed, progress = FALSE)
  est <- msa_estimates(fit, level = level)
  truth <- data$truth$contributions[est$source]
  est$lower <= truth & truth <= est$upper
}

# The share of covering intervals per source and model, over `nsim` data
# sets with `source_size` animals sampled from every source.
coverage_study <- function(source_size, seed) {
  sims <- msa_sim(msa_example$contributions, msa_example$frequencies,
                  pool_size = pool_size, source_sizes = source_size,
                  nsim = nsim, seed = seed)
  rows <- parallel::mclapply(seq_along(sims), function(i) {
    rbind(full = covered(sims[[i]], "full", i),
          conditional = covered(sims[[i]], "conditional", i))
  }, mc.cores = cores)
  failed <- vapply(rows, inherits, logical(1), "try-error")
  if (any(failed)) stop("fits failed: ", rows[failed][[1]])
  hits <- Reduce(`+`, rows) / length(rows)
  data.frame(source_size = source_size,
             model = rep(rownames(hits), ncol(hits)),
             source = rep(colnames(hits), each = nrow(hits)),
             truth = rep(unname(msa_example$contributions[colnames(hits)]),
                         each = nrow(hits)),
             coverage = as.vector(hits),
             mc_se = sqrt(as.vector(hits) * (1 - as.vector(hits)) / nsim),
             stringsAsFactors = FALSE)
}

cat(sprintf(paste("Coverage of %g%% credible intervals: %d data sets per",
                  "set-up, 4 sources, 10 haplotypes, pool of %d,",
                  "burn-in %d, %d draws per chain, %d cores\n\n"),
            100 * level, nsim, pool_size, burnin, draws, cores))
started <- proc.time()[["elapsed"]]
table <- do.call(rbind, list(coverage_study(50, 1), coverage_study(200, 2)))
print(table, row.names = FALSE, digits = 3)
cat("\nRange over the sources:\n")
ranges <- aggregate(coverage ~ source_size + model, table, range)
print(ranges, digits = 3)
cat(sprintf("\nElapsed: %.1f s\n", proc.time()[["elapsed"]] - started))
