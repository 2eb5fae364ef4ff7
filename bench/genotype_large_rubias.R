# brelmora against rubias at the size of today's baselines, side by side in
# one run, one thread each:
#
# 1. A large simulated case: 200 sources of 100 fish in 40 reporting units
#    of 5 sources, 1000 biallelic diploid loci, one mixture of 2000 fish
#    with uneven contributions. rubias runs method "MCMC" and "BR" for as
#    many sweeps as fit in BENCH_BUDGET seconds (600: ten minutes each; a
#    short pilot run gives its time per sweep), but at most
#    BENCH_RUBIAS_MAX (20000) sweeps: past that rubias's traces take many
#    GB of memory (11 GB after 25 minutes at 96 000); brelmora runs the
#    conditional and the full model, one chain each. The measure is the
#    effective samples per second of the reporting units' proportions
#    (coda::effectiveSize of the kept draws, the minimum over the units
#    whose posterior mean is above 1%), whole calls from the data frame in
#    memory (reading included).
# 2. rubias's chinook baseline with its three mixtures, whole calls with
#    the default settings of both packages (rubias's infer_mixture with
#    method "MCMC", 2000 sweeps of which 100 burn-in; brelmora's
#    msa_genotypes and msa_bayes with their defaults).
#
# 3. A microsatellite-like baseline: 50 000 fish in 300 sources at 17 loci
#    of 50 alleles, a mixture of 2000: the time and the peak memory of
#    reading (msa_genotypes) and of one chain of each model (100 + 1000
#    sweeps), each in a fresh R process.
#
# Settings from the environment: BENCH_BUDGET (600), BENCH_SWEEPS (full
# model 1100, conditional 5000, each with 100 of burn-in), BENCH_CACHE (a
# folder for the simulated case, which takes a while to draw; default the
# session's temporary folder), BENCH_PARTS ("large,chinook,microsat"). Run from the
# repository with `make bench-genotype-rubias`; scripts/setup-bench.sh
# installs rubias into .build/benchlib.

options(width = 160)
settings <- list(
  budget = as.numeric(Sys.getenv("BENCH_BUDGET", "600")),
  burnin = 100L,
  sweeps = c(full = as.integer(Sys.getenv("BENCH_SWEEPS_FULL", "1100")),
             conditional = as.integer(Sys.getenv("BENCH_SWEEPS_CONDITIONAL", "5000"))),
  cache = Sys.getenv("BENCH_CACHE", tempdir()),
  parts = strsplit(Sys.getenv("BENCH_PARTS", "large,chinook,microsat"), ",")[[1]],
  rubias_max = as.integer(Sys.getenv("BENCH_RUBIAS_MAX", "20000")),
  seed = 20261221L, floor = 0.01)
source(file.path("bench", "rubias_peer.R"))
use_rubias("genotype_large_rubias")
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
source(file.path("bench", "genotype_runs.R"))
RcppParallel::setThreadOptions(numThreads = 1)

# The simulated case as one data frame in msa_genotypes's layout and as
# rubias's reference and mixture frames; drawn once and cached.
large_case <- function(cache) {
  file <- file.path(cache, "brelmora-large-genotypes.rds")
  if (file.exists(file)) return(readRDS(file))
  set.seed(settings$seed)
  R <- 200L
  contributions <- stats::rexp(R)^3
  g <- msa_sim_genotypes(sources = R, loci = 1000, alleles = 2,
                         source_size = 100, pool_size = 2000,
                         contributions = contributions / sum(contributions),
                         groups = sprintf("U%02d", (seq_len(R) - 1L) %/% 5L + 1L),
                         seed = settings$seed)
  loci <- seq(5L, ncol(g))
  rubias_frame <- data.frame(
    sample_type = ifelse(g$type == "source", "reference", "mixture"),
    repunit = ifelse(g$type == "source", g$group, NA_character_),
    collection = ifelse(g$type == "source", g$sample, "mix"),
    indiv = g$id, stringsAsFactors = FALSE)
  rubias_frame <- cbind(rubias_frame, g[loci])
  case <- list(both = g, loci = loci,
               reference = rubias_frame[g$type == "source", ],
               mixture = rubias_frame[g$type != "source", ],
               repunits = unique(g$group[g$type == "source"]))
  saveRDS(case, file)
  case
}

# Effective samples per second of a run's unit draws.
unit_rate <- function(draws, seconds) {
  means <- colMeans(as.matrix(draws))
  ess <- coda::effectiveSize(draws)
  c(seconds = seconds, sweeps = NA, ess_min = min(ess[means > settings$floor]),
    ess_per_s = min(ess[means > settings$floor]) / seconds,
    units = sum(means > settings$floor))
}

rubias_run <- function(case, method, reps) {
  set.seed(settings$seed)
  messages <- character()
  keep_message <- function(m) {
    messages <<- c(messages, conditionMessage(m))
    invokeRestart("muffleMessage")
  }
  time <- system.time(utils::capture.output(out <- withCallingHandlers(
    rubias::infer_mixture(case$reference, case$mixture, gen_start_col = 5,
                          method = method,
                          alle_freq_prior = list(const_scaled = 1),
                          pi_prior_sum = 1, reps = reps,
                          burn_in = min(settings$burnin, reps %/% 2L)),
    message = keep_message)))
  list(seconds = time[["elapsed"]], out = out,
       stages = rubias_stage_times(messages))
}

# rubias's sweeps for the budget: a pilot call of `pilot` sweeps gives the
# time of its set-up (every stage but the sampler's, which rubias names
# "performing ...") and of a sweep.
rubias_budget_sweeps <- function(case, method, pilot) {
  run <- rubias_run(case, method, pilot)
  sampling <- sum(run$stages[names(run$stages) == "performing"])
  setup <- run$seconds - sampling
  per_sweep <- sampling / pilot
  cat(sprintf("rubias %s: set-up %.1f s, %.4f s per sweep (pilot of %d sweeps)\n",
              method, setup, per_sweep, pilot))
  # The longest runs keep traces of several GB in rubias's tables: capped.
  fit <- as.integer((settings$budget - setup) / per_sweep)
  max(min(fit, settings$rubias_max), settings$burnin + 50L)
}

# One whole call of brelmora on the simulated case: msa_genotypes, then one
# chain of msa_bayes on one thread, under the priors rubias runs with.
brelmora_large_run <- function(case, model, sweeps) {
  time <- system.time({
    data <- msa_genotypes(case$both, "sample", "type", loci = case$loci,
                          group = "group", id = "id", quiet = TRUE)
    R <- length(data$sources)
    fit <- msa_bayes(data, chains = 1, burnin = settings$burnin,
                     draws = sweeps - settings$burnin,
                     contrib_prior = rep(1 / R, R), model = model,
                     allele_prior = msa_allele_prior("scaled", 1), threads = 1L,
                     seed = settings$seed, progress = FALSE)
  })
  groups <- as.matrix(fit$groups[[1]])
  list(elapsed = time[["elapsed"]],
       draws = coda::mcmc(groups[, case$repunits, drop = FALSE]))
}

large_part <- function() {
  case <- large_case(settings$cache)
  rows <- list()
  for (model in c("conditional", "full")) {
    sweeps <- settings$sweeps[[model]]
    run <- brelmora_large_run(case, model, sweeps)
    rate <- unit_rate(run$draws, run$elapsed)
    rate[["sweeps"]] <- sweeps
    rows[[paste("brelmora", model)]] <- rate
    print(signif(rate, 3))
  }
  for (method in c("MCMC", "BR")) {
    reps <- rubias_budget_sweeps(case, method, if (method == "MCMC") 1000L else 40L)
    run <- rubias_run(case, method, reps)
    draws <- rubias_repunit_draws(run$out$mix_prop_traces,
                                  min(settings$burnin, reps %/% 2L), case$repunits)
    rate <- unit_rate(draws, run$seconds)
    rate[["sweeps"]] <- reps
    rows[[paste("rubias", method)]] <- rate
    print(signif(rate, 3))
  }
  table <- as.data.frame(do.call(rbind, rows))
  table$ratio <- NA_real_
  table["brelmora conditional", "ratio"] <-
    table["brelmora conditional", "ess_per_s"] / table["rubias MCMC", "ess_per_s"]
  table["brelmora full", "ratio"] <-
    table["brelmora full", "ess_per_s"] / table["rubias BR", "ess_per_s"]
  cat("\nLarge simulated case: 200 sources of 100 fish (40 units), 1000",
      "biallelic loci, a mixture of 2000; one thread.\nEffective samples per",
      "second of the units (minimum over units above 1%), whole calls;",
      "ratio = brelmora's over rubias's\n")
  print(signif(table, 3))
}

chinook_part <- function() {
  env <- new.env()
  utils::data("chinook", "chinook_mix", package = "rubias", envir = env)
  both <- rbind(env$chinook, env$chinook_mix)
  set.seed(settings$seed)
  rubias_time <- system.time(utils::capture.output(suppressMessages(
    rubias::infer_mixture(env$chinook, env$chinook_mix, gen_start_col = 5))))
  cat(sprintf("\nchinook, three mixtures, default settings: rubias %.1f s (method MCMC, 2000 sweeps)\n",
              rubias_time[["elapsed"]]))
  ours_time <- system.time({
    data <- msa_genotypes(both, sample = "collection", type = "sample_type",
                          loci = seq(5L, ncol(both)), group = "repunit",
                          id = "indiv", quiet = TRUE)
    fit <- msa_bayes(data, seed = settings$seed, progress = FALSE)
  })
  cat(sprintf(paste("\nchinook, three mixtures, default settings, whole calls:",
                    "brelmora %.1f s (%d chains of %d + %d sweeps, %s model),",
                    "rubias %.1f s (method MCMC, 2000 sweeps); ratio",
                    "rubias/brelmora %.2f\n"),
              ours_time[["elapsed"]], length(fit$contributions),
              fit$settings$burnin, fit$settings$draws, fit$settings$model,
              rubias_time[["elapsed"]],
              rubias_time[["elapsed"]] / ours_time[["elapsed"]]))
}

# One step in a fresh R process: its seconds and the process's peak
# resident memory (VmHWM) in MB, and the size of what the step returns.
fresh_step <- function(step, file) {
  callr::r(function(step, file) {
    suppressPackageStartupMessages(library(brelmora))
    peak <- function() {
      line <- grep("^VmHWM", readLines("/proc/self/status"), value = TRUE)
      as.numeric(gsub("[^0-9]", "", line)) / 1024
    }
    input <- readRDS(file)
    before <- peak()
    seconds <- system.time(out <- step(input))[["elapsed"]]
    c(seconds = seconds, peak_mb = peak(), before_mb = before,
      input_mb = as.numeric(utils::object.size(input)) / 2^20,
      result_mb = as.numeric(utils::object.size(out)) / 2^20)
  }, list(step = step, file = file), libpath = .libPaths())
}

microsat_part <- function() {
  file <- file.path(settings$cache, "brelmora-microsat.rds")
  if (!file.exists(file)) {
    set.seed(settings$seed)
    R <- 300L
    contributions <- stats::rexp(R)^3
    g <- msa_sim_genotypes(sources = R, loci = 17, alleles = 50,
                           source_size = round(48000 / R), pool_size = 2000,
                           contributions = contributions / sum(contributions),
                           seed = settings$seed)
    saveRDS(g, file)
  }
  read <- function(g) msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
                                    id = "id", quiet = TRUE)
  data_file <- file.path(settings$cache, "brelmora-microsat-data.rds")
  steps <- list(
    read = list(step = read, file = file),
    conditional = list(step = function(d) msa_bayes(d, chains = 1, burnin = 100,
                                                     draws = 1000, model = "conditional",
                                                     seed = 1, progress = FALSE),
                       file = data_file),
    full = list(step = function(d) msa_bayes(d, chains = 1, burnin = 100,
                                              draws = 1000, model = "full",
                                              seed = 1, progress = FALSE),
                file = data_file))
  if (!file.exists(data_file)) saveRDS(read(readRDS(file)), data_file)
  table <- do.call(rbind, lapply(steps, function(s) fresh_step(s$step, s$file)))
  cat("\nMicrosatellite-like baseline: 48 000 source fish in 300 sources, 17 loci",
      "of 50 alleles, a mixture of 2000; one chain of 100 + 1000 sweeps, one",
      "thread.\nEach step in a fresh R process; peak_mb is the process's",
      "peak resident memory, before_mb that after loading the input\n")
  print(round(table, 2))
}

if ("large" %in% settings$parts) large_part()
if ("chinook" %in% settings$parts) chinook_part()
if ("microsat" %in% settings$parts) microsat_part()
