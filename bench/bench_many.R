# Speed of brelmora's many-to-many fit against JAGS and rubias, side by
# side in one run, and the memory of a large fit.
#
# The measure of speed is the effective samples of the contributions per
# second: coda::effectiveSize of each kept trace (one chain, the burn-in
# left out), the mean over the runs of the same sampler, then the minimum
# over the sources and pools, divided by the median time of a whole call
# (msa_bayes; the sweeps of JAGS without its compilation, which is shown
# apart; rubias's infer_mixture). Each run has a seed of its own. Ratios are
# peer time per effective sample over brelmora's: how many times faster
# brelmora is.
#
# 1. JAGS, the same model (bench/jags/): 3 pools of 200 animals, R = 10
#    sources of 50, H = 20; independent prior (target 12 times) and
#    hierarchical prior msa_hierarchical(2, 0.1) (reported), in JAGS both as
#    a Dirichlet with unknown parameters and as normalised gamma variables.
# 2. rubias (one pool of 1000 animals, sources of 50) at H = 20, R = 10 and
#    at H = 100, R = 50: the full model against method "BR" (target 2
#    times), the conditional model against method "MCMC" (target 1). rubias
#    runs on one thread, as brelmora does, unless BENCH_RUBIAS_THREADS says
#    otherwise; see bench/rubias_runs.R for the encoding of the haplotype.
# 3. Memory (bench/bench_memory.R, in processes of their own): H = R = 100,
#    4 chains of 1000 draws without the frequencies; object.size (target
#    below 50 MB) and peak resident memory.
#
# Settings from the environment: BENCH_BURNIN (1000), BENCH_DRAWS (5000),
# BENCH_REPS (3), BENCH_PARTS (jags,rubias,memory), BENCH_RUBIAS_THREADS (1).
# Run from the repository with `make bench-many`; the peers come from
# scripts/setup-bench.sh, rubias into the library .build/benchlib (or
# BRELMORA_BENCH_LIB).

options(width = 160)
settings <- list(
  burnin = as.integer(Sys.getenv("BENCH_BURNIN", "1000")),
  draws = as.integer(Sys.getenv("BENCH_DRAWS", "5000")),
  reps = as.integer(Sys.getenv("BENCH_REPS", "3")),
  parts = strsplit(Sys.getenv("BENCH_PARTS", "jags,rubias,memory"), ",")[[1]],
  rubias_threads = as.integer(Sys.getenv("BENCH_RUBIAS_THREADS", "1")),
  seed = 20261221L)
bench_lib <- Sys.getenv("BRELMORA_BENCH_LIB", file.path(".build", "benchlib"))
if (dir.exists(bench_lib)) .libPaths(c(normalizePath(bench_lib), .libPaths()))

loads <- function(package) {
  isTRUE(tryCatch(suppressMessages(suppressWarnings(
    requireNamespace(package, quietly = TRUE))), error = function(e) FALSE))
}
skip_part <- function(part, package) {
  message("bench_many: the ", part, " part is skipped, ", package,
          " cannot be loaded; scripts/setup-bench.sh installs it")
}
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
jags_dir <- file.path("bench", "jags")
source(file.path(jags_dir, "mixture_jags.R"))
source(file.path("bench", "rubias_runs.R"))

# ---- Measures -----------------------------------------------------------

# Runs one sampler `reps` times from seeds of their own; `run(seed)` gives
# list(elapsed, draws), the draws a matrix or coda chains of the kept
# contributions. A run that stops with an error (JAGS's slice samplers can)
# is reported and replaced by one from the next seed, at most `reps` times.
timed <- function(run, s, label) {
  runs <- list()
  failures <- 0L
  seed <- s$seed
  while (length(runs) < s$reps && failures <= s$reps) {
    seed <- seed + 1000L
    result <- tryCatch(run(seed), error = function(e) {
      message(sprintf("bench_many: %s, seed %d: stopped: %s", label, seed,
                      trimws(conditionMessage(e))))
      NULL
    })
    if (is.null(result)) failures <- failures + 1L else runs[[length(runs) + 1L]] <- result
  }
  if (length(runs) == 0) stop(label, ": every run stopped")
  ess <- vapply(runs, function(r) coda::effectiveSize(r$draws),
                double(ncol(as.matrix(runs[[1]]$draws))))
  seconds <- stats::median(vapply(runs, `[[`, double(1), "elapsed"))
  ess_min <- min(rowMeans(matrix(ess, ncol = length(runs))))
  list(seconds = seconds, ess_min = ess_min, ess_per_s = ess_min / seconds,
       first = runs[[1]], failures = failures)
}

results <- list()
add_row <- function(comparison, sampler, run, ratio = NA, target = NA) {
  results[[length(results) + 1L]] <<- data.frame(
    comparison = comparison, sampler = sampler, seconds = run$seconds,
    ess_min = run$ess_min, ess_per_s = run$ess_per_s, ratio = ratio,
    target = target, stopped = run$failures, stringsAsFactors = FALSE)
}
compare_rows <- function(comparison, brelmora_run, peer, peer_run, target) {
  ratio <- brelmora_run$ess_per_s / peer_run$ess_per_s
  add_row(comparison, "brelmora", brelmora_run, ratio, target)
  add_row(comparison, peer, peer_run)
}

cat(sprintf("Sweeps per run: %d burn-in + %d kept; %d runs of each sampler\n\n",
            settings$burnin, settings$draws, settings$reps))

# ---- 1. JAGS ------------------------------------------------------------

bench_jags <- function(s) {
  sim <- simulate_pools(H = 20, R = 10, M = 3, pool_size = 200,
                        source_size = 50, seed = s$seed)
  peers <- list(list(prior = "independent", form = "dirichlet", target = 12),
                list(prior = "hierarchical", form = "dirichlet", target = NA),
                list(prior = "hierarchical", form = "gamma", target = NA))
  ours <- list()
  for (peer in peers) {
    prior <- peer$prior
    if (is.null(ours[[prior]])) {
      ours[[prior]] <- timed(function(seed) {
        r <- run_brelmora(sim, prior, chains = 1, burnin = s$burnin,
                          draws = s$draws, seed = seed)
        list(elapsed = r$elapsed, draws = r$contributions, hyper = r$hyper)
      }, s, paste("brelmora", prior))
    }
    b <- ours[[prior]]
    label <- sprintf("JAGS %s%s, M=3 R=10 H=20", prior,
                     if (prior == "hierarchical") paste0(" (", peer$form, ")") else "")
    compile <- numeric()
    j <- timed(function(seed) {
      r <- run_jags(sim, prior, chains = 1, burnin = s$burnin,
                    draws = s$draws, seed = seed, form = peer$form)
      compile <<- c(compile, r$compile)
      list(elapsed = r$elapsed, draws = r$contributions, hyper = r$hyper)
    }, s, label)
    compare_rows(label, b, "JAGS", j, peer$target)
    # The speeds compare only if the two fit the same posterior.
    z <- compare_posteriors(b$first$draws, j$first$draws)$z
    if (prior == "hierarchical") {
      z <- c(z, compare_posteriors(b$first$hyper, j$first$hyper)$z)
    }
    cat(sprintf(paste("%s: JAGS compiles in %.3f s (not counted); largest",
                      "|difference| of the posterior means, in Monte Carlo",
                      "standard errors, first runs: %.2f\n"),
                label, stats::median(compile), max(abs(z))))
  }
}

# ---- 2. rubias ----------------------------------------------------------

bench_rubias <- function(s) {
  RcppParallel::setThreadOptions(numThreads = s$rubias_threads)
  pairs <- list(c(model = "full", method = "BR", target = 2),
                c(model = "conditional", method = "MCMC", target = 1))
  for (size in list(c(H = 20, R = 10), c(H = 100, R = 50))) {
    sim <- simulate_pools(H = size[["H"]], R = size[["R"]], M = 1,
                          pool_size = 1000, source_size = 50, seed = s$seed)
    frames <- rubias_frames(sim)
    sources <- colnames(sim$sources)
    for (pair in pairs) {
      label <- sprintf("rubias %s vs %s, H=%d R=%d", pair[["model"]],
                       pair[["method"]], size[["H"]], size[["R"]])
      b <- timed(function(seed) {
        r <- run_brelmora(sim, "independent", pair[["model"]], chains = 1,
                          burnin = s$burnin, draws = s$draws, seed = seed)
        list(elapsed = r$elapsed, draws = r$contributions)
      }, s, paste("brelmora", label))
      r <- timed(function(seed) {
        run_rubias(frames, sources, pair[["method"]], s$burnin, s$draws, seed)
      }, s, label)
      compare_rows(label, b, paste("rubias", pair[["method"]]), r,
                   as.numeric(pair[["target"]]))
    }
  }
  # What the constant second locus costs rubias, at the larger size: one
  # run with two such loci against one with one.
  extra <- vapply(c("BR", "MCMC"), function(method) {
    one <- run_rubias(rubias_frames(sim, 1L), sources, method, s$burnin,
                      s$draws, s$seed)
    two <- run_rubias(rubias_frames(sim, 2L), sources, method, s$burnin,
                      s$draws, s$seed)
    c(one = one$elapsed, two = two$elapsed)
  }, double(2))
  cat("rubias_extra_locus_cost at H=100 R=50 (seconds of one call with one",
      "and with two constant loci):\n")
  print(round(extra, 3))
}

# ---- 3. Memory ----------------------------------------------------------

bench_memory <- function() {
  runs <- lapply(c(serial = "serial", cluster = "cluster"), function(mode) {
    out <- system2(file.path(R.home("bin"), "Rscript"),
                   c(file.path("bench", "bench_memory.R"), mode),
                   stdout = TRUE)
    pairs <- strsplit(grep("=", out, value = TRUE), "=")
    stats::setNames(as.numeric(vapply(pairs, `[`, "", 2)),
                    vapply(pairs, `[`, "", 1))
  })
  cat("\nMemory, H = R = 100, 4 chains of 1000 draws, frequencies not kept",
      "(MB; seconds of the fit)\n")
  for (mode in names(runs)) {
    cat(sprintf("  %-8s %s\n", mode, paste(sprintf("%s %.1f", names(runs[[mode]]),
                                                    runs[[mode]]), collapse = ", ")))
  }
  size <- runs$serial[["object_size_mb"]]
  cat(sprintf("  object.size target below 50 MB: %s\n",
              if (size < 50) "met" else "NOT met"))
}

# ---- Run ----------------------------------------------------------------

if ("jags" %in% settings$parts) {
  if (loads("rjags")) bench_jags(settings) else skip_part("JAGS", "rjags")
}
if ("rubias" %in% settings$parts) {
  if (loads("rubias")) bench_rubias(settings) else skip_part("rubias", "rubias")
}
if (length(results) > 0) {
  table <- do.call(rbind, results)
  cat("\nEffective samples of the contributions per second (minimum over",
      "sources and pools); ratio = how many times faster brelmora is\n")
  shown <- table
  shown[c("seconds", "ess_min", "ess_per_s", "ratio")] <-
    lapply(shown[c("seconds", "ess_min", "ess_per_s", "ratio")], round, 2)
  shown$met <- ifelse(is.na(table$target), "",
                      ifelse(table$ratio >= table$target, "met", "NOT met"))
  print(shown, row.names = FALSE)
}
if ("memory" %in% settings$parts) bench_memory()
