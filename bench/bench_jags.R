# Speed of brelmora's Gibbs sampler against JAGS on the same model and data.
#
# Both samplers run the mixed stock model: contributions f ~ Dirichlet(1/R
# each); each source's haplotype frequencies q[r, ] ~ Dirichlet with
# brelmora's default prior (sqrt of the harmonic mean of the source sample
# sizes, times the mean haplotype frequency across the source samples); each
# source sample multinomial given q[r, ]; each pool individual of origin
# z[i] ~ Categorical(f) with haplotype y[i] ~ Categorical(q[z[i], ]).
#
# Reported for each: compilation (JAGS only), the time per sweep over the
# burn-in and the recorded sweeps, and the effective samples per second of
# the contributions (coda::effectiveSize over the recorded sweeps, divided
# by the time of all sweeps), then the ratios JAGS / brelmora.
#
# Settings from the environment: BENCH_BURNIN (1000), BENCH_DRAWS (5000),
# BENCH_REPS (4: runs of each sampler, each from its own seed; the median
# time and the mean effective sample size are kept).
#
# Run with `make bench-jags`, which installs JAGS and rjags when missing.

settings <- list(
  H = 20L, R = 10L, pool_size = 200L, source_size = 50L, seed = 20261220L,
  burnin = as.integer(Sys.getenv("BENCH_BURNIN", "1000")),
  draws = as.integer(Sys.getenv("BENCH_DRAWS", "5000")),
  reps = as.integer(Sys.getenv("BENCH_REPS", "4")))
target_speedup <- 12

rjags_loads <- tryCatch(
  suppressMessages(suppressWarnings(requireNamespace("rjags", quietly = TRUE))),
  error = function(e) FALSE)
if (!isTRUE(rjags_loads)) {
  message("bench_jags: skipped, the rjags package (and JAGS) cannot be loaded; ",
          "scripts/setup-bench.sh installs them")
  quit(save = "no", status = 0)
}
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})

# ---- Data ---------------------------------------------------------------

rdirichlet <- function(alpha) {
  g <- stats::rgamma(length(alpha), alpha)
  g / sum(g)
}

# Source frequencies and samples, drawn again until every haplotype occurs
# in some source sample, so that every haplotype's prior is positive.
simulate_data <- function(s) {
  set.seed(s$seed)
  contributions <- rdirichlet(rep(1, s$R))
  repeat {
    freq <- t(replicate(s$R, rdirichlet(rep(0.5, s$H))))
    sources <- vapply(seq_len(s$R), function(r) {
      stats::rmultinom(1, s$source_size, freq[r, ])[, 1]
    }, integer(s$H))
    if (all(rowSums(sources) > 0)) break
  }
  origin <- sample.int(s$R, s$pool_size, replace = TRUE, prob = contributions)
  haplotype <- vapply(origin, function(r) {
    sample.int(s$H, 1, prob = freq[r, ])
  }, integer(1))
  dimnames(sources) <- list(paste0("H", seq_len(s$H)), paste0("S", seq_len(s$R)))
  list(pool = tabulate(haplotype, s$H), sources = sources,
       haplotype = haplotype, truth = contributions)
}

# brelmora's default prior of each source's frequencies.
frequency_prior <- function(sources) {
  sizes <- colSums(sources)
  hmean <- 1 / mean(1 / sizes)
  sqrt(hmean) * rowMeans(sweep(sources, 2, sizes, "/"))
}

# ---- brelmora -----------------------------------------------------------

run_brelmora <- function(data, s, seed) {
  set.seed(seed)
  time <- system.time(
    fit <- msa_gibbs(data$pool, data$sources, total = s$burnin + s$draws,
                     burnin = s$burnin, thin = 1, start = "random"))
  list(elapsed = time[["elapsed"]], draws = fit$contributions)
}

# ---- JAGS ---------------------------------------------------------------

jags_model_text <- "
model {
  f ~ ddirch(alpha_f[])
  for (r in 1:R) {
    q[r, 1:H] ~ ddirch(alpha_q[])
    src[r, 1:H] ~ dmulti(q[r, 1:H], n[r])
  }
  for (i in 1:N) {
    z[i] ~ dcat(f[])
    y[i] ~ dcat(q[z[i], 1:H])
  }
}"

run_jags <- function(data, s, seed) {
  jags_data <- list(H = s$H, R = s$R, N = s$pool_size, y = data$haplotype,
                    src = t(data$sources), n = colSums(data$sources),
                    alpha_f = rep(1 / s$R, s$R),
                    alpha_q = frequency_prior(data$sources))
  inits <- list(.RNG.name = "base::Mersenne-Twister", .RNG.seed = seed)
  compile <- system.time(
    model <- rjags::jags.model(textConnection(jags_model_text), jags_data,
                               inits, n.chains = 1, n.adapt = 0,
                               quiet = TRUE))
  # Every node has a conjugate or discrete sampler: nothing to adapt.
  adapted <- rjags::adapt(model, n.iter = 0, end.adaptation = TRUE)
  time <- system.time({
    stats::update(model, s$burnin, progress.bar = "none")
    samples <- rjags::coda.samples(model, "f", n.iter = s$draws,
                                   progress.bar = "none")
  })
  samplers <- unique(names(rjags::list.samplers(model)))
  list(elapsed = time[["elapsed"]], compile = compile[["elapsed"]],
       adapted = adapted, samplers = samplers,
       draws = as.matrix(samples[[1]])[, sprintf("f[%d]", seq_len(s$R))])
}

# ---- Measures -----------------------------------------------------------

# Each repetition runs from a seed of its own. Times are the median over the
# repetitions; the effective sample size of each contribution is the mean
# over them, which steadies an estimate that one short chain leaves noisy.
timed <- function(run, data, s) {
  runs <- lapply(seq_len(s$reps), function(i) run(data, s, s$seed + i))
  median_of <- function(name) stats::median(vapply(runs, `[[`, double(1), name))
  ess <- vapply(runs, function(x) coda::effectiveSize(coda::mcmc(x$draws)),
                double(s$R))
  list(elapsed = median_of("elapsed"),
       compile = if (!is.null(runs[[1]]$compile)) median_of("compile"),
       samplers = runs[[1]]$samplers, adapted = runs[[1]]$adapted,
       ess = rowMeans(matrix(ess, nrow = s$R)),
       means = colMeans(do.call(rbind, lapply(runs, `[[`, "draws"))))
}

measures <- function(result, s) {
  sweeps <- s$burnin + s$draws
  c(ms_per_sweep = 1000 * result$elapsed / sweeps,
    ess_min = min(result$ess), ess_median = stats::median(result$ess),
    ess_per_s_min = min(result$ess) / result$elapsed,
    ess_per_s_median = stats::median(result$ess) / result$elapsed)
}

# ---- Run ----------------------------------------------------------------

data <- simulate_data(settings)
cat(sprintf(paste("Data: H = %d haplotypes, R = %d sources, %d pool",
                  "individuals, %d per source sample (seed %d)\n"),
            settings$H, settings$R, settings$pool_size, settings$source_size,
            settings$seed))
cat(sprintf("Sweeps: %d burn-in + %d recorded; %d runs of each sampler\n\n",
            settings$burnin, settings$draws, settings$reps))

brelmora_run <- timed(run_brelmora, data, settings)
jags_run <- timed(run_jags, data, settings)
b <- measures(brelmora_run, settings)
j <- measures(jags_run, settings)

cat(sprintf("JAGS compilation: %.3f s (not in the times below); samplers: %s; adaptation needed: %s\n\n",
            jags_run$compile, paste(jags_run$samplers, collapse = ", "),
            if (isTRUE(jags_run$adapted)) "no" else "yes"))
table <- rbind(brelmora = b, JAGS = j)
print(round(table, 4))

# The two samplers must agree on the posterior for the comparison to mean
# anything: the posterior means of the contributions, side by side.
cat("\nPosterior means of the contributions\n")
print(round(rbind(truth = data$truth,
                  brelmora = brelmora_run$means, JAGS = jags_run$means), 3))

ratios <- c(per_sweep = j[["ms_per_sweep"]] / b[["ms_per_sweep"]],
            per_effective_sample_min = b[["ess_per_s_min"]] / j[["ess_per_s_min"]],
            per_effective_sample_median = b[["ess_per_s_median"]] / j[["ess_per_s_median"]])
cat("\nJAGS / brelmora (how many times faster brelmora is)\n")
print(round(ratios, 2))
met <- all(ratios >= target_speedup)
cat(sprintf("\nTarget of %g times faster per sweep and per effective sample: %s\n",
            target_speedup, if (met) "met" else "NOT met"))
