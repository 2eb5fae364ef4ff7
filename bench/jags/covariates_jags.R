# The covariate prior of the contributions in JAGS (covariates.jags) beside
# brelmora's fit of it, shared by bench/covariates_jags.R and the agreement
# test. Source mixture_jags.R first (simulate_pools() and frequency_prior()
# come from there), with `jags_dir` set to the folder of both.

# ---- Data ---------------------------------------------------------------

# Pools and source samples whose contributions follow the covariate model:
# a source covariate `size` and a covariate `distance` of every pool and
# source, drawn standard normal, give mu[j, ] = softmax(beta[1] size +
# beta[2] distance[j, ]), and every pool's contributions are a
# Dirichlet(conc * mu[j, ]) draw; each source's haplotype frequencies are a
# Dirichlet(0.5, ..., 0.5) draw, and msa_sim() draws the samples. The
# covariates are returned as the two tables a user gives msa_covariates(),
# and as the array x[pool, source, covariate] that JAGS reads.
simulate_covariate_pools <- function(H, R, M, pool_size, source_size, seed,
                                     beta = c(size = 0.8, distance = -0.6),
                                     conc = 20) {
  set.seed(seed)
  pools <- sprintf("P%d", seq_len(M))
  sources <- sprintf("S%02d", seq_len(R))
  size <- stats::rnorm(R)
  distance <- matrix(stats::rnorm(M * R), M, R)
  x <- array(c(rep(size, each = M), distance), c(M, R, 2L),
             dimnames = list(pools, sources, names(beta)))
  truth <- vapply(seq_len(M), function(j) {
    eta <- drop(x[j, , ] %*% beta)
    rdirichlet(conc * exp(eta - max(eta)) / sum(exp(eta - max(eta))))
  }, double(R))
  dimnames(truth) <- list(sources, pools)
  freq <- replicate(R, rdirichlet(rep(0.5, H)))
  dimnames(freq) <- list(sprintf("H%03d", seq_len(H)), sources)
  data <- brelmora::msa_sim(truth, freq, pool_size = pool_size,
                            source_sizes = source_size, seed = seed)
  list(pools = data$pool, sources = data$sources, truth = t(truth), x = x,
       beta = beta, conc = conc,
       covariates = list(
         data.frame(source = sources, size = size),
         data.frame(pool = rep(pools, times = R),
                    source = rep(sources, each = M),
                    distance = as.vector(distance))))
}

# ---- JAGS ---------------------------------------------------------------

covariate_jags_data <- function(sim, hyper) {
  H <- nrow(sim$sources)
  M <- ncol(sim$pools)
  y <- unlist(lapply(seq_len(M), function(j) rep(seq_len(H), sim$pools[, j])))
  list(H = H, R = ncol(sim$sources), M = M, K = dim(sim$x)[3], N = length(y),
       y = y, pool = rep(seq_len(M), colSums(sim$pools)),
       src = t(sim$sources), n = colSums(sim$sources),
       alpha_q = frequency_prior(sim$sources), x = unname(sim$x),
       shape = hyper[["shape"]], rate = hyper[["rate"]], sd = hyper[["sd"]])
}

# Draws of theta, beta and conc as coda chains named as brelmora names
# them: "<pool>:<source>", "beta:<covariate>" and "concentration".
covariate_jags_chains <- function(samples, sim) {
  R <- ncol(sim$sources)
  M <- ncol(sim$pools)
  pool_major <- expand.grid(source = seq_len(R), pool = seq_len(M))
  pick <- function(columns, names) {
    coda::mcmc.list(lapply(samples, function(chain) {
      part <- as.matrix(chain)[, columns, drop = FALSE]
      colnames(part) <- names
      coda::mcmc(part, start = stats::start(chain), thin = coda::thin(chain))
    }))
  }
  K <- dim(sim$x)[3]
  list(contributions = pick(sprintf("theta[%d,%d]", pool_major$pool,
                                    pool_major$source),
                            contribution_names(sim)),
       hyper = pick(c(sprintf("beta[%d]", seq_len(K)), "conc"),
                    c(paste0("beta:", dimnames(sim$x)[[3]]), "concentration")))
}

# Runs covariates.jags: `burnin` adapting sweeps, then `draws` sweeps per
# chain of which every `thin`-th is kept. Every chain starts with beta at
# 0, conc at its prior mean and every gamma variable at 1, where msa_bayes
# starts too; a start drawn from the prior may give tiny gamma shapes.
# `elapsed` is the time of all sweeps of all chains, compilation apart.
run_jags_covariates <- function(sim, chains = 4, burnin = 1000, draws = 1000,
                                thin = 1, seed = 1,
                                hyper = c(shape = 2, rate = 0.1, sd = 1),
                                dir = jags_dir) {
  data <- covariate_jags_data(sim, hyper)
  inits <- lapply(seq_len(chains), function(k) {
    list(.RNG.name = "base::Mersenne-Twister", .RNG.seed = seed + k,
         beta = rep(0, data$K), conc = hyper[["shape"]] / hyper[["rate"]],
         g = matrix(1, data$M, data$R))
  })
  compile <- system.time(
    jags <- rjags::jags.model(file.path(dir, "covariates.jags"), data, inits,
                              n.chains = chains, n.adapt = 0, quiet = TRUE))
  time <- system.time({
    rjags::adapt(jags, n.iter = burnin, end.adaptation = TRUE,
                 progress.bar = "none")
    samples <- rjags::coda.samples(jags, c("theta", "beta", "conc"),
                                   n.iter = draws, thin = thin,
                                   progress.bar = "none")
  })
  c(covariate_jags_chains(samples, sim),
    list(elapsed = time[["elapsed"]], compile = compile[["elapsed"]]))
}

# ---- brelmora -----------------------------------------------------------

# The same model fitted by msa_bayes with msa_covariates() given the two
# tables, its chains one after the other; elapsed is the time of the whole
# call.
run_brelmora_covariates <- function(sim, chains = 4, burnin = 1000,
                                    draws = 1000, seed = 1,
                                    hyper = c(shape = 2, rate = 0.1, sd = 1),
                                    covariates = sim$covariates) {
  data <- brelmora::msa_data(sim$pools, sim$sources)
  prior <- brelmora::msa_covariates(covariates, shape = hyper[["shape"]],
                                    rate = hyper[["rate"]], sd = hyper[["sd"]])
  time <- system.time(
    fit <- brelmora::msa_bayes(data, chains = chains, burnin = burnin,
                               draws = draws, contrib_prior = prior,
                               seed = seed, cores = 1L, progress = FALSE))
  list(contributions = coda::as.mcmc.list(fit),
       hyper = coda::as.mcmc.list(fit, "hyper"),
       elapsed = time[["elapsed"]], fit = fit)
}

# ---- Comparison ---------------------------------------------------------

# Both posteriors' means of the contributions, the coefficients and the
# concentration, with their differences in units of Monte Carlo error
# (compare_posteriors() of mixture_jags.R).
compare_covariate_fits <- function(ours, jags) {
  rbind(compare_posteriors(ours$contributions, jags$contributions),
        compare_posteriors(ours$hyper, jags$hyper))
}
