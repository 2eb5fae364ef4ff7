# What the R interface costs on top of the sampler: msa_bayes() with one
# chain, no burn-in, thinning 1 and every column recorded, against the
# sampler's .C entry gibbswrap recording the same sweeps into its matrix of
# draws, on the same data, the same start and the same generator
# (msa_bayes draws every chain from an L'Ecuyer-CMRG stream, whose numbers
# cost more than those of R's default generator). The time of the sampler's
# .Call entry alone is shown too. Each timing is the median of BENCH_REPS
# runs (5 by default), the three taking turns; the ratio msa_bayes / gibbswrap is the figure to
# watch, with a target of at most 1.15.
#
# Run with `make bench-boundary` (after `make install`).

suppressPackageStartupMessages(library(brelmora))
reps <- as.integer(Sys.getenv("BENCH_REPS", "5"))
target <- 1.15

# Counts with every haplotype in every source sample, so that no haplotype
# is dropped and the problem keeps its size.
simulate_counts <- function(H, R, pool_size, source_size, seed) {
  set.seed(seed)
  dirichlet <- function(alpha) {
    g <- stats::rgamma(length(alpha), alpha)
    g / sum(g)
  }
  freq <- replicate(R, dirichlet(rep(1, H)))
  sources <- apply(freq, 2, function(p) {
    1L + stats::rmultinom(1, source_size - H, p)[, 1]
  })
  pool <- stats::rmultinom(1, pool_size, freq %*% dirichlet(rep(1, R)))[, 1]
  dimnames(sources) <- list(sprintf("h%03d", seq_len(H)),
                            sprintf("s%03d", seq_len(R)))
  names(pool) <- rownames(sources)
  msa_data(pool, sources, quiet = TRUE)
}

# The median time of each run, the runs taking turns in every repetition,
# so that a change in the machine's load touches them alike.
median_times <- function(runs) {
  times <- matrix(NA_real_, reps, length(runs), dimnames = list(NULL, names(runs)))
  for (i in seq_len(reps)) {
    for (name in names(runs)) {
      gc()
      times[i, name] <- system.time(runs[[name]]())[["elapsed"]]
    }
  }
  apply(times, 2, stats::median)
}

# The .C entry as a caller of the sampler's own interface uses it: the
# matrix of draws handed over and copied back by .C, chain 1's start (the
# first source at 0.95) and the default priors; then the .Call entry alone,
# and msa_bayes(), on the same generator.
runs_of <- function(data, sweeps) {
  H <- nrow(data$sources)
  R <- ncol(data$sources)
  outmat <- double(sweeps * R * (H + 1))
  dprior <- c(-1, double(R - 1))
  list(
    gibbswrap = function() {
      set.seed(1, kind = "L'Ecuyer-CMRG")
      .C("gibbswrap", H, R, 1, 0L, as.integer(sweeps), data$pool,
         data$sources, 1L, 1L, dprior, outmat = outmat, 0L, "", 0L, 0L, 0L,
         double(R), double(H * R), PACKAGE = "brelmora")
    },
    call = function() {
      set.seed(1, kind = "L'Ecuyer-CMRG")
      .Call(brelmora:::C_gibbs_run, data$pool, data$sources, 1, 0L,
            as.integer(sweeps), 1L, 1L, dprior, NULL, NULL, NULL, 0L)
    },
    msa_bayes = function() {
      msa_bayes(data, chains = 1, burnin = 0, draws = sweeps, thin = 1,
                seed = 1, progress = FALSE)
    })
}

cases <- list(
  list(H = 20L, R = 10L, pool = 200L, source = 50L, sweeps = 20000L),
  list(H = 100L, R = 100L, pool = 1000L, source = 200L, sweeps = 1000L))

rows <- lapply(cases, function(case) {
  data <- simulate_counts(case$H, case$R, case$pool, case$source, 20261221)
  t <- median_times(runs_of(data, case$sweeps))
  data.frame(H = case$H, R = case$R, pool = case$pool, sweeps = case$sweeps,
             gibbswrap_s = t[["gibbswrap"]], call_s = t[["call"]],
             msa_bayes_s = t[["msa_bayes"]],
             ratio = t[["msa_bayes"]] / t[["gibbswrap"]])
})
table <- do.call(rbind, rows)
cat(sprintf("R interface against the sampler's .C entry (median of %d runs)\n",
            reps))
print(format(table, digits = 3), row.names = FALSE)
cat(sprintf("target: msa_bayes / gibbswrap at most %.2f; %s\n", target,
            if (all(table$ratio <= target)) "met" else "NOT met"))
