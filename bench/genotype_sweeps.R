# Time per sweep of the genotype sampler core (.Call entry genotype_run) at
# the size of rubias's chinook baseline and its mixture rec1: 69 sources of
# about 106 animals, 91 biallelic diploid loci (3% missing calls), 743 pool
# animals. Simulated data; both models, 1 and 2 threads. Run with the
# package installed:
#   R_LIBS=.Rlib Rscript bench/genotype_sweeps.R
# COND=TRUE or FALSE and THREADS=1,2 restrict the runs.
ns <- asNamespace("brelmora")
set.seed(1)
R <- 69L; L <- 91L; A <- 2L; Np <- 743L; n <- 106L
freqs <- matrix(rbeta(R * L, 0.7, 0.7), L, R)
draw <- function(r, count) {
  g <- matrix(NA_integer_, count, 2 * L)
  for (l in seq_len(L)) g[, 2 * l - (1:0)] <- 1L + rbinom(2 * count, 1, freqs[l, r])
  g[runif(length(g)) < 0.03] <- NA_integer_
  g
}
counts <- sapply(seq_len(R), function(r) {
  g <- draw(r, n)
  as.vector(sapply(seq_len(L), function(l) tabulate(g[, 2 * l - (1:0)], A)))
})
storage.mode(counts) <- "integer"
origin <- sample.int(R, Np, TRUE, prob = rexp(R)^3)
pool <- do.call(rbind, lapply(origin, function(r) draw(r, 1L)))
prior <- rep(1 / A, L * A)
run <- function(conditional, total, threads) {
  .Call(ns$C_genotype_run, pool, rep(1L, Np), 1L, rep(2L, L), rep(A, L), counts, prior,
        list(kind = "independent", alpha = rep(1 / R, R)),
        list(conditional = conditional, burnin = 0L, total = as.integer(total), thin = 1L,
             start = -1L, state = NULL, adapt = FALSE, keep_frequencies = FALSE,
             print_every = 0L, threads = as.integer(threads)))
}
split_env <- function(name, default) strsplit(Sys.getenv(name, default), ",")[[1]]
for (conditional in as.logical(split_env("COND", "TRUE,FALSE"))) {
  for (threads in as.integer(split_env("THREADS", "1,2"))) {
    total <- if (conditional) 5000L else 1000L
    times <- system.time(run(conditional, total, threads))
    setup <- system.time(run(conditional, 0L, threads))
    elapsed <- times[["elapsed"]] - setup[["elapsed"]]
    # CPU time: on a shared machine the elapsed time also counts the waits.
    cpu <- times[["user.self"]] + times[["sys.self"]]
    cat(sprintf("%-11s threads %d: %.3f ms per sweep elapsed, %.3f ms CPU (%d sweeps)\n",
                if (conditional) "conditional" else "full", threads,
                1000 * elapsed / total, 1000 * cpu / total, total))
  }
}
