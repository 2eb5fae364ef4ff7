# The many-to-many mixed stock model in JAGS beside brelmora's fit of it,
# shared by the agreement tests, bench/validate_jags.R and bench/bench_many.R.
#
# Source this file after setting `jags_dir`, the folder that holds it and the
# model files (independent.jags, hierarchical.jags, hierarchical_gamma.jags).
# It needs rjags, coda and brelmora.

# ---- Data ---------------------------------------------------------------

rdirichlet <- function(alpha) {
  g <- stats::rgamma(length(alpha), alpha)
  g / sum(g)
}

# Pools and source samples from known contributions: each source's haplotype
# frequencies a Dirichlet(0.5, ..., 0.5) draw, each pool's contributions a
# Dirichlet(balance, ..., balance) draw (a large balance gives every source
# a share of every pool). The source samples are drawn again until every
# haplotype occurs in one of them, so that the default prior of every
# haplotype is positive and no haplotype of a pool is impossible.
simulate_pools <- function(H, R, M, pool_size, source_size, seed,
                           balance = 1) {
  set.seed(seed)
  truth <- t(replicate(M, rdirichlet(rep(balance, R))))
  repeat {
    freq <- t(replicate(R, rdirichlet(rep(0.5, H))))
    sources <- vapply(seq_len(R), function(r) {
      stats::rmultinom(1, source_size, freq[r, ])[, 1]
    }, double(H))
    if (all(rowSums(sources) > 0)) break
  }
  pools <- vapply(seq_len(M), function(j) {
    origins <- stats::rmultinom(1, pool_size, truth[j, ])[, 1]
    rowSums(vapply(seq_len(R), function(r) {
      stats::rmultinom(1, origins[r], freq[r, ])[, 1]
    }, double(H)))
  }, double(H))
  haplotypes <- sprintf("H%03d", seq_len(H))
  source_names <- sprintf("S%02d", seq_len(R))
  pool_names <- sprintf("P%d", seq_len(M))
  storage.mode(sources) <- "integer"
  storage.mode(pools) <- "integer"
  dimnames(sources) <- list(haplotype = haplotypes, source = source_names)
  dimnames(pools) <- list(haplotype = haplotypes, pool = pool_names)
  dimnames(truth) <- list(pool = pool_names, source = source_names)
  list(pools = pools, sources = sources, truth = truth)
}

# brelmora's default prior of every source's haplotype frequencies: the
# square root of the harmonic mean of the source sample sizes, times
# prior_scale, times each haplotype's mean frequency across the source
# samples (the same for every source).
frequency_prior <- function(sources, prior_scale = 1) {
  sizes <- colSums(sources)
  harmonic_mean <- 1 / mean(1 / sizes)
  sqrt(harmonic_mean) * prior_scale * rowMeans(sweep(sources, 2, sizes, "/"))
}

# The frequencies at which the conditional model holds the sources: their
# posterior means given the source samples alone, sources by haplotypes.
conditional_frequencies <- function(sources, prior_scale = 1) {
  alpha <- frequency_prior(sources, prior_scale)
  t(sweep(sources + alpha, 2, colSums(sources) + sum(alpha), "/"))
}

# Column names as brelmora gives them: the source alone for one pool,
# "<pool>:<source>" pool after pool for several.
contribution_names <- function(sim) {
  sources <- colnames(sim$sources)
  pools <- colnames(sim$pools)
  if (length(pools) == 1) return(sources)
  paste(rep(pools, each = length(sources)), sources, sep = ":")
}

# ---- JAGS ---------------------------------------------------------------

jags_data <- function(sim, prior, model, prior_scale, contrib_prior, hyper,
                      form = "dirichlet") {
  H <- nrow(sim$sources)
  R <- ncol(sim$sources)
  M <- ncol(sim$pools)
  # One pool individual per count: its haplotype and its pool.
  y <- unlist(lapply(seq_len(M), function(j) rep(seq_len(H), sim$pools[, j])))
  pool <- rep(seq_len(M), colSums(sim$pools))
  data <- list(H = H, R = R, M = M, N = length(y), y = y, pool = pool,
               src = t(sim$sources), n = colSums(sim$sources),
               alpha_q = frequency_prior(sim$sources, prior_scale))
  if (prior == "independent") {
    data$alpha_theta <- if (is.null(contrib_prior)) rep(1 / R, R) else contrib_prior
  } else {
    data$shape <- hyper[["shape"]]
    data$rate <- hyper[["rate"]]
  }
  if (prior == "hierarchical" && form == "dirichlet") data$alpha_floor <- 0.05
  if (model == "conditional") {
    data$q <- conditional_frequencies(sim$sources, prior_scale)
  }
  data
}

# Draws of theta (and of conc and mu under the hierarchical prior) as
# coda chains named as brelmora names them.
jags_chains <- function(samples, sim, prior) {
  R <- ncol(sim$sources)
  M <- ncol(sim$pools)
  pool_major <- expand.grid(source = seq_len(R), pool = seq_len(M))
  theta <- sprintf("theta[%d,%d]", pool_major$pool, pool_major$source)
  pick <- function(columns, names) {
    coda::mcmc.list(lapply(samples, function(chain) {
      part <- as.matrix(chain)[, columns, drop = FALSE]
      colnames(part) <- names
      coda::mcmc(part, start = stats::start(chain), thin = coda::thin(chain))
    }))
  }
  hyper <- NULL
  if (prior == "hierarchical") {
    hyper <- pick(c("conc", sprintf("mu[%d]", seq_len(R))),
                  c("concentration", paste0("mean:", colnames(sim$sources))))
  }
  list(contributions = pick(theta, contribution_names(sim)), hyper = hyper)
}

# Runs the model in JAGS: `burnin` sweeps (the adaptation of the slice
# samplers of the hierarchical prior, the conjugate samplers need none),
# then `draws` recorded sweeps per chain. `form` chooses how the
# hierarchical prior is written: "dirichlet" (hierarchical.jags) or
# "gamma", normalised gamma variables (hierarchical_gamma.jags). `elapsed`
# is the time of all sweeps of all chains; compilation is timed apart.
run_jags <- function(sim, prior = c("independent", "hierarchical"),
                     model = c("full", "conditional"), chains = 2,
                     burnin = 1000, draws = 1000, seed = 1,
                     prior_scale = 1, contrib_prior = NULL,
                     hyper = c(shape = 2, rate = 0.1),
                     form = c("dirichlet", "gamma"), dir = jags_dir) {
  prior <- match.arg(prior)
  model <- match.arg(model)
  form <- match.arg(form)
  data <- jags_data(sim, prior, model, prior_scale, contrib_prior, hyper, form)
  inits <- lapply(seq_len(chains), function(k) {
    init <- list(.RNG.name = "base::Mersenne-Twister", .RNG.seed = seed + k)
    # Where msa_bayes starts too: the concentration at its prior mean and
    # the mean at 1/R each. A start drawn from the prior may give tiny
    # shapes conc * mu[k], from which a contribution may be drawn as 0
    # exactly, a point of infinite density where JAGS's slice samplers stop.
    if (prior == "hierarchical") {
      init$conc <- hyper[["shape"]] / hyper[["rate"]]
      init$mu_gamma <- rep(1, ncol(sim$sources))
    }
    init
  })
  monitors <- c("theta", if (prior == "hierarchical") c("conc", "mu"))
  name <- if (prior == "hierarchical" && form == "gamma") "hierarchical_gamma" else prior
  file <- file.path(dir, paste0(name, ".jags"))
  compile <- system.time(
    jags <- rjags::jags.model(file, data, inits, n.chains = chains,
                              n.adapt = 0, quiet = TRUE))
  time <- system.time({
    if (prior == "hierarchical") {
      rjags::adapt(jags, n.iter = burnin, end.adaptation = TRUE,
                   progress.bar = "none")
    } else {
      stats::update(jags, burnin, progress.bar = "none")
    }
    samples <- rjags::coda.samples(jags, monitors, n.iter = draws,
                                   progress.bar = "none")
  })
  c(jags_chains(samples, sim, prior),
    list(elapsed = time[["elapsed"]], compile = compile[["elapsed"]]))
}

# ---- brelmora -----------------------------------------------------------

# The same model fitted by msa_bayes; elapsed is the time of the whole call.
run_brelmora <- function(sim, prior = c("independent", "hierarchical"),
                         model = c("full", "conditional"), chains = 2,
                         burnin = 1000, draws = 1000, seed = 1,
                         prior_scale = 1, contrib_prior = NULL,
                         hyper = c(shape = 2, rate = 0.1), cores = 1L, ...) {
  # ...: further arguments of msa_bayes (such as moves).
  prior <- match.arg(prior)
  model <- match.arg(model)
  # One pool as a named vector, which every version of msa_data reads.
  pools <- if (ncol(sim$pools) == 1) sim$pools[, 1] else sim$pools
  data <- brelmora::msa_data(pools, sim$sources)
  if (prior == "hierarchical") {
    contrib_prior <- brelmora::msa_hierarchical(shape = hyper[["shape"]],
                                                rate = hyper[["rate"]])
  }
  time <- system.time(
    fit <- brelmora::msa_bayes(data, chains = chains, burnin = burnin,
                               draws = draws, prior_scale = prior_scale,
                               contrib_prior = contrib_prior, model = model,
                               seed = seed, cores = cores, progress = FALSE,
                               ...))
  list(contributions = fit$contributions, hyper = fit$hyper,
       elapsed = time[["elapsed"]], fit = fit)
}

# ---- Comparison ---------------------------------------------------------

# Posterior mean of every column with its Monte Carlo standard error from
# the effective sample size (coda's, summed over the chains).
posterior_means <- function(chains) {
  draws <- as.matrix(chains)
  ess <- coda::effectiveSize(chains)
  data.frame(parameter = colnames(draws), mean = colMeans(draws),
             se = apply(draws, 2, stats::sd) / sqrt(ess), ess = ess,
             row.names = NULL)
}

# The two posteriors' means side by side, with the difference in units of
# its Monte Carlo standard error.
compare_posteriors <- function(brelmora, jags) {
  a <- posterior_means(brelmora)
  b <- posterior_means(jags)
  stopifnot(identical(a$parameter, b$parameter))
  data.frame(parameter = a$parameter, brelmora = a$mean, jags = b$mean,
             se_brelmora = a$se, se_jags = b$se,
             z = (a$mean - b$mean) / sqrt(a$se^2 + b$se^2))
}
