# The sampler core of several pools (.Call entry mixture_run): the one-pool
# sampler's chain, draw for draw, for one pool; runs split into calls; the
# hierarchical prior's targets; tiny priors; the results' shapes; and the
# argument checks.

ns <- asNamespace("brelmora")
gibbs_run <- function(...) .Call(ns$C_gibbs_run, ...)

# mixture_run with the contract's argument names and defaults.
mixture <- function(pools, sources, prior_scale = 1,
                    contrib_prior = rep(1 / ncol(sources), ncol(sources)),
                    hyper = NULL, conditional = FALSE, burnin = 0L, total = 10L,
                    thin = 1L, start = -1L, state = NULL, adapt = FALSE,
                    keep_frequencies = TRUE, trace_prefix = NULL,
                    print_every = 0L) {
  if (!is.matrix(pools)) pools <- matrix(pools, ncol = 1L)
  .Call(ns$C_mixture_run, pools, sources, prior_scale, entry_prior(contrib_prior, hyper),
        list(conditional = conditional, burnin = as.integer(burnin),
             total = as.integer(total), thin = as.integer(thin),
             start = as.integer(start), state = state, adapt = adapt,
             keep_frequencies = keep_frequencies, trace_prefix = trace_prefix,
             print_every = as.integer(print_every)))
}

# A new empty directory.
new_dir <- function() {
  dir <- tempfile("mixture")
  dir.create(dir)
  dir
}

# Runs f after set.seed(seed); its value and the generator state afterwards.
seeded <- function(seed, f) {
  set.seed(seed)
  value <- f()
  list(value = value, seed = .Random.seed)
}

pool <- c(4L, 3L, 2L, 0L, 5L)
sources <- matrix(c(6L, 2L, 1L, 1L, 0L,
                    1L, 3L, 5L, 0L, 2L,
                    2L, 2L, 2L, 2L, 2L), 5, 3)

# A larger problem: 40 haplotypes, 12 sources, a pool of 300.
larger <- local({
  set.seed(99)
  H <- 40L; R <- 12L
  q <- matrix(rexp(H * R)^3, H, R)
  src <- apply(q, 2, function(p) rmultinom(1, 60, p))
  # Every haplotype in some source sample: the sampler of several pools
  # gives a haplotype seen only in the pool a prior weight that the
  # one-pool sampler does not give it.
  src[rowSums(src) == 0L, 1L] <- 1L
  list(pool = as.vector(rmultinom(1, 300, q %*% rexp(R))), sources = src)
})

test_that("one pool under the independent prior draws the one-pool sampler's chain exactly", {
  cases <- list(
    list(data = "small", burnin = 0L, total = 12L, thin = 1L, start = -1L, prior = NULL),
    list(data = "small", burnin = 5L, total = 26L, thin = 3L, start = -1L, prior = NULL),
    list(data = "small", burnin = 2L, total = 11L, thin = 3L, start = 0L, prior = NULL),
    list(data = "small", burnin = 0L, total = 7L, thin = 2L, start = 3L, prior = c(0.5, 2, 1)),
    list(data = "small", burnin = 4L, total = 4L, thin = 1L, start = 1L, prior = NULL),
    list(data = "larger", burnin = 10L, total = 60L, thin = 5L, start = -1L, prior = NULL),
    list(data = "larger", burnin = 0L, total = 20L, thin = 1L, start = 12L, prior = NULL)
  )
  for (case in cases) {
    d <- if (case$data == "small") list(pool = pool, sources = sources) else larger
    R <- ncol(d$sources)
    prior <- if (is.null(case$prior)) rep(1 / R, R) else case$prior
    info <- paste(case$data, case$burnin, case$total, case$thin, case$start)
    one <- seeded(17, function() {
      gibbs_run(d$pool, d$sources, 1, case$burnin, case$total, case$thin,
                case$start, if (is.null(case$prior)) c(-1, rep(0, R - 1)) else prior,
                NULL, NULL, NULL, 0L)
    })
    many <- seeded(17, function() {
      mixture(d$pool, d$sources, contrib_prior = prior, burnin = case$burnin,
              total = case$total, thin = case$thin, start = case$start)
    })
    expect_named(many$value, chain_result_names)
    expect_identical(many$value$contributions, unname(one$value$draws[, seq_len(R), drop = FALSE]), info = info)
    expect_identical(many$value$frequencies, unname(one$value$draws[, -seq_len(R), drop = FALSE]), info = info)
    expect_identical(many$value$kept, as.double(nrow(one$value$draws)), info = info)
    expect_identical(many$seed, one$seed, info = info)
    expect_identical(as.vector(many$value$last$theta), one$value$last$fval, info = info)
    expect_identical(as.vector(many$value$last$q), one$value$last$rookfreqval, info = info)
  }
})

test_that("a continued run draws what the one-pool sampler's continued run draws", {
  first <- mixture(pool, sources, total = 5L)
  one <- seeded(3, function() {
    gibbs_run(pool, sources, 1, 1L, 9L, 2L, -1L, c(-1, 0, 0),
              as.vector(first$last$theta), as.vector(first$last$q), NULL, 0L)
  })
  many <- seeded(3, function() {
    mixture(pool, sources, burnin = 1L, total = 9L, thin = 2L, state = first$last)
  })
  expect_identical(many$value$contributions, unname(one$value$draws[, 1:3]))
  expect_identical(many$value$frequencies, unname(one$value$draws[, -(1:3)]))
  expect_identical(many$seed, one$seed)
})

test_that("the trace files of one pool are the one-pool sampler's, byte for byte", {
  dir <- new_dir()
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  set.seed(8)
  gibbs_run(pool, sources, 1, 2L, 9L, 2L, -1L, c(-1, 0, 0), NULL, NULL,
            file.path(dir, "one"), 0L)
  set.seed(8)
  run <- mixture(pool, sources, burnin = 2L, total = 9L, thin = 2L,
                 trace_prefix = file.path(dir, "many"))
  expect_named(run, chain_result_names)
  for (ext in c(".bot", ".frq")) {
    expect_identical(readBin(file.path(dir, paste0("many", ext)), "raw", 1e5),
                     readBin(file.path(dir, paste0("one", ext)), "raw", 1e5))
  }
})

# Runs `total` sweeps in one call and split at `cuts` into several calls,
# each continuing from the last; the first part of `adapt_sweeps` sweeps
# adapts. Returns both runs' recorded draws (burn-in 0, thin 1).
split_runs <- function(cuts, total, adapt_sweeps = 0L, ...) {
  set.seed(21)
  whole_adapt <- if (adapt_sweeps > 0) mixture(..., total = adapt_sweeps, adapt = TRUE)
  whole <- mixture(..., total = total - adapt_sweeps, state = whole_adapt$last)
  set.seed(21)
  bounds <- c(0L, cuts, total)
  parts <- list()
  state <- NULL
  for (k in seq_len(length(bounds) - 1L)) {
    run <- mixture(..., total = bounds[k + 1] - bounds[k], state = state,
                   adapt = bounds[k + 1] <= adapt_sweeps)
    state <- run$last
    if (bounds[k] >= adapt_sweeps) parts[[length(parts) + 1L]] <- run
  }
  list(whole = whole, parts = parts, state = state)
}

test_that("a run split into calls draws the same chain as one call", {
  pools <- cbind(a = pool, b = c(0L, 1L, 6L, 2L, 0L), c = c(3L, 0L, 0L, 0L, 1L))
  for (hyper in list(NULL, c(2, 0.1))) {
    split <- split_runs(c(3L, 4L, 9L), 15L, pools = pools, sources = sources,
                        hyper = hyper)
    expect_identical(do.call(rbind, lapply(split$parts, `[[`, "contributions")),
                     split$whole$contributions)
    expect_identical(do.call(rbind, lapply(split$parts, `[[`, "frequencies")),
                     split$whole$frequencies)
    expect_identical(split$state, split$whole$last)
  }
})

test_that("an adapting burn-in split into calls tunes as one adapting call, and tuning stops with it", {
  pools <- cbind(pool, c(0L, 1L, 6L, 2L, 0L))
  # 130 adapting sweeps (two tunings and part of a window) cut at 30 and
  # 101, then 40 sweeps without tuning, cut at 150.
  split <- split_runs(c(30L, 101L, 130L, 150L), 170L, adapt_sweeps = 130L,
                      pools = pools, sources = sources, hyper = c(2, 0.1))
  expect_identical(do.call(rbind, lapply(split$parts, `[[`, "contributions")),
                   split$whole$contributions)
  expect_identical(do.call(rbind, lapply(split$parts, `[[`, "hyper")),
                   split$whole$hyper)
  expect_identical(split$state, split$whole$last)
  # Two windows of 50 tuned the scales, 30 sweeps wait in the third.
  tuning <- split$state$tuning
  expect_false(identical(tuning[1:2], log(c(0.3, 1))))
  expect_identical(tuning[3], 30)
  # Sweeps without tuning leave it as it was.
  set.seed(2)
  later <- mixture(pools, sources, hyper = c(2, 0.1), total = 60L, state = split$state)
  expect_identical(later$last$tuning, tuning)
  expect_true(all(later$acceptance > 0 & later$acceptance < 1))
})

# The mean of x and its standard error by batch means.
batch_mean <- function(x, batches = 50) {
  means <- colMeans(matrix(x[seq_len(length(x) %/% batches * batches)], ncol = batches))
  c(mean = mean(x), se = sd(means) / sqrt(batches))
}

test_that("with empty pools the hierarchical chain samples the prior of the mean and the concentration", {
  set.seed(11)
  shape <- 3; rate <- 0.2
  pools <- matrix(0L, nrow(sources), 3)
  burn <- mixture(pools, sources, hyper = c(shape, rate), total = 1000L, adapt = TRUE,
                  keep_frequencies = FALSE)
  run <- mixture(pools, sources, hyper = c(shape, rate), total = 60000L,
                 state = burn$last, keep_frequencies = FALSE)
  expect_false(anyNA(run$hyper))
  c_draws <- run$hyper[, 1]
  mu <- run$hyper[, -1]
  R <- ncol(sources)
  checks <- list(
    list(x = c_draws, expected = shape / rate),
    list(x = (c_draws - shape / rate)^2, expected = shape / rate^2),
    list(x = mu[, 1], expected = 1 / R),
    list(x = mu[, 3], expected = 1 / R),
    list(x = (mu[, 2] - 1 / R)^2, expected = (R - 1) / (R^2 * (R + 1)))
  )
  for (check in checks) {
    m <- batch_mean(check$x)
    expect_lt(abs(m[["mean"]] - check$expected), 4 * m[["se"]] + 1e-3 * check$expected)
  }
  # Every pool's contributions follow Dirichlet(c mu): E theta = 1/R.
  expect_equal(colMeans(run$contributions), rep(1 / R, 3 * R), tolerance = 0.05)
})

# Tiny data with two sources for exact integration: H = 3 haplotypes, the
# conditional model's fixed frequencies (y + a) / (n + sum(a)) with the
# default prior a.
tiny_sources <- matrix(c(8L, 3L, 1L, 1L, 2L, 7L), 3, 2)
tiny_pools <- cbind(c(3L, 1L, 0L), c(0L, 2L, 3L))
tiny_q <- local({
  n <- colSums(tiny_sources)
  a <- sqrt(1 / mean(1 / n)) * rowMeans(sweep(tiny_sources, 2, n, "/"))
  sweep(tiny_sources + a, 2, n + sum(a), "/")
})

# With two sources theta = (t, 1 - t). A pool's likelihood given t is a
# polynomial sum_k b_k t^k (1 - t)^(N - k), so under t ~ Beta(alpha, beta)
# it integrates exactly: the marginal likelihood and E(t | pool), for
# vectors of alpha and beta.
two_source_moments <- function(counts, alpha, beta) {
  b <- 1
  for (h in seq_along(counts)) for (i in seq_len(counts[h]))
    b <- c(0, b * tiny_q[h, 1]) + c(b * tiny_q[h, 2], 0)
  N <- length(b) - 1
  moment <- function(extra) {
    rowSums(matrix(sapply(0:N, function(k) {
      b[k + 1] * exp(lbeta(alpha + k + extra, beta + N - k) - lbeta(alpha, beta))
    }), ncol = N + 1))
  }
  likelihood <- moment(0)
  list(likelihood = likelihood, t_mean = moment(1) / likelihood)
}

test_that("the conditional model under the independent prior agrees with exact integration", {
  prior <- c(0.7, 1.3)
  set.seed(15)
  run <- mixture(tiny_pools, tiny_sources, contrib_prior = prior, conditional = TRUE,
                 total = 40000L)
  expect_equal(as.vector(run$last$q), as.vector(tiny_q), tolerance = 1e-6)
  expect_identical(unique(run$frequencies), run$frequencies[1, , drop = FALSE])
  for (j in 1:2) {
    exact <- two_source_moments(tiny_pools[, j], prior[1], prior[2])$t_mean
    m <- batch_mean(run$contributions[, 2 * j - 1])
    expect_lt(abs(m[["mean"]] - exact), 4 * m[["se"]], label = paste("pool", j))
  }
})

test_that("the conditional model under the hierarchical prior agrees with exact integration", {
  shape <- 2; rate <- 0.5
  # t_j integrates out exactly; (mu, log c) goes on a fine grid.
  grid <- expand.grid(mu = (seq_len(800) - 0.5) / 800,
                      u = seq(log(0.01), log(200), length.out = 600))
  conc <- exp(grid$u)
  log_post <- dgamma(conc, shape, rate, log = TRUE) + grid$u
  t_mean <- matrix(0, nrow(grid), 2)
  for (j in 1:2) {
    m <- two_source_moments(tiny_pools[, j], conc * grid$mu, conc * (1 - grid$mu))
    log_post <- log_post + log(m$likelihood)
    t_mean[, j] <- m$t_mean
  }
  w <- exp(log_post - max(log_post))
  w <- w / sum(w)
  exact <- c(sum(w * conc), sum(w * grid$mu), sum(w * t_mean[, 1]), sum(w * t_mean[, 2]))

  set.seed(5)
  burn <- mixture(tiny_pools, tiny_sources, hyper = c(shape, rate), conditional = TRUE,
                  total = 2000L, adapt = TRUE)
  run <- mixture(tiny_pools, tiny_sources, hyper = c(shape, rate), conditional = TRUE,
                 total = 100000L, state = burn$last)
  draws <- list(run$hyper[, 1], run$hyper[, 2], run$contributions[, 1],
                run$contributions[, 3])
  for (k in seq_along(draws)) {
    m <- batch_mean(draws[[k]])
    expect_lt(abs(m[["mean"]] - exact[k]), 4 * m[["se"]], label = paste("estimate", k))
  }
})

# Exact posterior means of c and of mu_1 under the hierarchical prior with
# two sources and the conditional model: each pool's t_j integrates out
# exactly, (mu_1, log c) goes on a grid (midpoints in mu_1, log c from
# 1e-4 to 30).
hierarchical_means <- function(pools, shape, rate, mu_nodes = 200, c_nodes = 150) {
  grid <- expand.grid(mu = (seq_len(mu_nodes) - 0.5) / mu_nodes,
                      u = seq(log(1e-4), log(30), length.out = c_nodes))
  conc <- exp(grid$u)
  log_post <- dgamma(conc, shape, rate, log = TRUE) + grid$u
  for (j in seq_len(ncol(pools))) {
    m <- two_source_moments(pools[, j], conc * grid$mu, conc * (1 - grid$mu))
    log_post <- log_post + log(m$likelihood)
  }
  w <- exp(log_post - max(log_post))
  c(concentration = sum(w * conc), mean = sum(w * grid$mu)) / sum(w)
}

test_that("the hierarchical prior's steps see contributions below the float floor at their size", {
  # Pools that the second source explains. Under c ~ Gamma(1, 1) the first
  # source's contribution falls below the float floor of 1e-30 in about a
  # fifth of the sweeps; counted at the floor, it raised the posterior
  # means of c and mu_1 by some 20 standard errors here.
  pools <- cbind(c(0L, 1L, 5L), c(0L, 0L, 4L), c(0L, 1L, 3L))
  shape <- 1; rate <- 1
  exact <- hierarchical_means(pools, shape, rate)
  set.seed(3)
  burn <- mixture(pools, tiny_sources, hyper = c(shape, rate), conditional = TRUE,
                  total = 2000L, adapt = TRUE, keep_frequencies = FALSE)
  run <- mixture(pools, tiny_sources, hyper = c(shape, rate), conditional = TRUE,
                 total = 60000L, state = burn$last, keep_frequencies = FALSE)
  expect_gt(mean(run$contributions[, 1] < 2e-30), 0.1)
  for (k in 1:2) {
    m <- batch_mean(run$hyper[, k])
    expect_lt(abs(m[["mean"]] - exact[[k]]), 4 * m[["se"]], label = names(exact)[k])
  }
})

test_that("an empty second pool leaves the first pool's posterior as the one-pool sampler's", {
  # With two pools the individuals are assigned one by one: a different
  # draw of the same chain, whose means must agree with the one-pool run.
  set.seed(13)
  one <- mixture(pool, sources, burnin = 500L, total = 30500L)
  two <- mixture(cbind(pool, 0L), sources, burnin = 500L, total = 30500L)
  for (r in 1:3) {
    a <- batch_mean(one$contributions[, r])
    b <- batch_mean(two$contributions[, r])
    expect_lt(abs(a[["mean"]] - b[["mean"]]), 4 * sqrt(a[["se"]]^2 + b[["se"]]^2))
  }
  # The empty pool's contributions follow their prior, Dirichlet(1/3 each).
  expect_equal(colMeans(two$contributions[, 4:6]), rep(1 / 3, 3), tolerance = 0.05)
})

test_that("tiny priors run to the end without NaN", {
  pools <- cbind(larger$pool, rev(larger$pool) %/% 5L, 0L)
  R <- ncol(larger$sources)
  cases <- list(
    list(prior_scale = 1e-4),
    list(prior_scale = 1e-8),
    list(prior_scale = 1e-30),
    list(contrib_prior = c(0, rep(1, R - 1))),
    list(contrib_prior = c(1e-40, rep(0, R - 1)), prior_scale = 1e-8),
    list(contrib_prior = rep(1e-8, R)),
    list(hyper = c(0.01, 100)),
    list(hyper = c(1e-3, 1e3), prior_scale = 1e-8),
    list(hyper = c(1e-3, 1e3), prior_scale = 1e-8, conditional = TRUE)
  )
  for (case in cases) {
    set.seed(4)
    run <- do.call(mixture, c(list(pools, larger$sources, total = 200L), case))
    info <- deparse(case)
    expect_named(run, chain_result_names)
    for (part in c("contributions", "frequencies", "hyper", "assignment")) {
      expect_false(anyNA(run[[part]]), info = paste(info, part))
    }
    expect_equal(rowSums(run$contributions[, 2 * R + seq_len(R)]), rep(1, 200),
                 tolerance = 1e-5, info = info)
    expect_true(all(run$contributions > 0) && all(run$frequencies > 0), info = info)
  }
})

test_that("Dirichlet draws of tiny shapes fall on the corners in proportion to their shapes", {
  # An empty pool's contributions are drawn from their prior in every
  # sweep; shapes this small underflow every gamma draw of double precision.
  prior <- c(1e-6, 2e-6, 1e-6)
  set.seed(9)
  run <- mixture(matrix(0L, nrow(sources), 1), sources, contrib_prior = prior,
                 total = 4000L, keep_frequencies = FALSE)
  corner <- max.col(run$contributions)
  expect_true(all(apply(run$contributions, 1, max) > 1 - 1e-5))
  expect_equal(as.vector(table(factor(corner, 1:3))) / 4000, prior / sum(prior),
               tolerance = 0.05)
})

test_that("the results have the contract's shapes, and the assignment sums are those of the recorded states", {
  pools <- cbind(pool, c(0L, 1L, 6L, 2L, 0L))
  H <- nrow(sources); R <- ncol(sources); M <- 2L
  for (hyper in list(NULL, c(2, 0.1))) {
    set.seed(6)
    run <- mixture(pools, sources, hyper = hyper, burnin = 3L, total = 12L, thin = 4L)
    expect_identical(run$kept, 3)
    expect_identical(dim(run$contributions), c(3L, M * R))
    expect_identical(dim(run$frequencies), c(3L, R * H))
    expect_identical(dim(run$assignment), c(H, R, M))
    expect_identical(dim(run$last$theta), c(R, M))
    expect_identical(dim(run$last$q), c(H, R))
    expect_identical(names(run$acceptance), c("mean", "concentration"))
    if (is.null(hyper)) {
      expect_null(run$hyper)
      expect_null(run$last$mu)
      expect_true(all(is.na(run$acceptance)))
    } else {
      expect_identical(dim(run$hyper), c(3L, 1L + R))
      expect_equal(rowSums(run$hyper[, -1]), rep(1, 3))
      expect_identical(run$hyper[3, ], c(run$last$concentration, run$last$mu))
    }
    # The recorded states, pool after pool and source after source.
    expected <- array(0, c(H, R, M))
    for (k in 1:3) {
      q <- matrix(run$frequencies[k, ], H, R)
      for (j in 1:M) {
        theta <- run$contributions[k, (j - 1) * R + 1:R]
        joint <- sweep(q, 2, theta, "*")
        expected[, , j] <- expected[, , j] + joint / rowSums(joint)
      }
    }
    expect_equal(run$assignment, expected, tolerance = 1e-12)
    expect_identical(as.vector(run$last$theta), run$contributions[3, ])
  }
  # Without the frequencies nothing is kept of them, and the rest is the same.
  set.seed(6)
  lean <- mixture(pools, sources, burnin = 3L, total = 12L, thin = 4L,
                  keep_frequencies = FALSE)
  expect_null(lean$frequencies)
  set.seed(6)
  full <- mixture(pools, sources, burnin = 3L, total = 12L, thin = 4L)
  expect_identical(lean$contributions, full$contributions)
})

test_that("progress is announced every print_every sweeps", {
  printed <- capture.output(run <- mixture(pool, sources, total = 5L, print_every = 2L))
  expect_identical(printed, c("it. 0", "it. 2", "it. 4"))
  expect_identical(capture.output(quiet <- mixture(pool, sources, total = 5L)), character(0))
})

test_that("several pools write every pool's contributions on each line of the .bot file", {
  dir <- new_dir()
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  pools <- cbind(pool, rev(pool), 1L)
  set.seed(3)
  run <- mixture(pools, sources, burnin = 1L, total = 7L, thin = 2L,
                 trace_prefix = file.path(dir, "t"))
  bot <- as.matrix(read.table(file.path(dir, "t.bot")))
  frq <- as.matrix(read.table(file.path(dir, "t.frq")))
  expect_identical(dim(bot), c(3L, 9L))
  expect_equal(unname(bot), run$contributions, tolerance = 1e-9)
  expect_equal(unname(frq), run$frequencies, tolerance = 1e-9)
})

test_that("any number of haplotypes, sources and pools runs", {
  set.seed(12)
  for (size in list(c(H = 150, R = 3, M = 2), c(H = 5, R = 120, M = 1), c(H = 4, R = 2, M = 0))) {
    H <- size[["H"]]; R <- size[["R"]]; M <- size[["M"]]
    src <- matrix(rpois(H * R, 2) + 1L, H, R)
    storage.mode(src) <- "integer"
    pools <- matrix(rpois(H * M, 3), H, M)
    storage.mode(pools) <- "integer"
    run <- mixture(pools, src, total = 5L, hyper = if (M == 2) c(2, 0.1))
    expect_named(run, chain_result_names)
    expect_identical(dim(run$contributions), c(5L, as.integer(M * R)))
    expect_false(anyNA(run$frequencies))
    expect_equal(colSums(run$last$q), rep(1, R), tolerance = 1e-5)
  }
})

test_that("an empty source sample, a trace prefix too long or a file that cannot be made is a classed error", {
  dir <- new_dir()
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  empty <- sources
  empty[, 2] <- 0L
  set.seed(1)
  before <- .Random.seed
  cases <- list(
    list(args = list(pool, empty), kind = "data", argument = "sources",
         message = "^Can't do Gibbs with all-missing loci \\.\\.\\.$"),
    list(args = list(pool[0], sources[0, ]), kind = "data", argument = "pools",
         message = "^Can't do Gibbs with all-missing loci \\.\\.\\.$"),
    list(args = list(pool, sources, trace_prefix = strrep("p", 101)), kind = "argument",
         argument = "trace_prefix", message = "^the trace prefix is longer than 100 bytes$"),
    list(args = list(pool, sources, trace_prefix = file.path(dir, "none", "t")),
         kind = "file", argument = "trace_prefix",
         message = paste0("^cannot create trace file ", file.path(dir, "none", "t.bot")))
  )
  for (case in cases) {
    info <- case$message
    error <- tryCatch(do.call(mixture, case$args), error = function(e) e)
    expect_s3_class(error, c(paste0("brelmora_error_", case$kind), "brelmora_error", "error",
                             "condition"), exact = TRUE)
    expect_identical(error$argument, case$argument, info = info)
    expect_match(conditionMessage(error), case$message, info = info)
    expect_identical(.Random.seed, before, info = info)
  }
  expect_identical(list.files(dir), character(0))
})

test_that("a wrong argument of mixture_run is a classed error naming it, and draws nothing", {
  good <- list(pools = matrix(pool, ncol = 1), sources = sources, prior_scale = 1,
               contrib_prior = rep(1 / 3, 3), hyper = NULL, conditional = FALSE,
               burnin = 0L, total = 5L, thin = 1L, start = -1L, state = NULL,
               adapt = FALSE, keep_frequencies = TRUE, trace_prefix = NULL,
               print_every = 0L)
  state <- do.call(.Call, c(list(ns$C_mixture_run), chain_entry_args(good)))$last
  hier <- modifyList(good, list(hyper = c(2, 0.1)))
  hier_state <- do.call(.Call, c(list(ns$C_mixture_run), chain_entry_args(hier)))$last
  bad <- list(
    list("pools", pool), list("pools", matrix(as.double(pool), ncol = 1)),
    list("pools", matrix(c(pool[-1], NA), ncol = 1)), list("pools", matrix(-pool, ncol = 1)),
    list("sources", sources[-1, ]), list("sources", as.vector(sources)),
    list("sources", sources[, 0]), list("sources", replace(sources, 2, -1L)),
    list("prior_scale", 1L), list("prior_scale", 0), list("prior_scale", 1e-31),
    list("prior_scale", NaN), list("prior_scale", Inf), list("prior_scale", c(1, 1)),
    list("contrib_prior", NULL), list("contrib_prior", c(1, 1)),
    list("contrib_prior", c(1, -1, 1)), list("contrib_prior", c(0, 0, 0)),
    list("contrib_prior", c(1e-50, 0, 0)), list("contrib_prior", c(1, NA, 1)),
    list("contrib_prior", c(1, 1e31, 1)),
    list("hyper", 2), list("hyper", c(2, 0)), list("hyper", c(-1, 1)),
    list("hyper", c(2L, 1L)), list("hyper", c(Inf, 1)), list("hyper", c(1e-300, 1e10)),
    list("hyper", c(1, 1e-101)),
    list("conditional", NA), list("conditional", 1L), list("conditional", c(TRUE, FALSE)),
    list("burnin", -1L), list("burnin", 1), list("total", -1L), list("total", NA_integer_),
    list("thin", 0L), list("start", 4L), list("start", -2L), list("start", 1),
    list("state", list(theta = 1)), list("state", "last"),
    list("state", modifyList(state, list(theta = state$theta * 2))),
    list("state", modifyList(state, list(q = -state$q))),
    list("state", modifyList(state, list(q = NULL))),
    list("adapt", NULL), list("keep_frequencies", "yes"),
    list("trace_prefix", NA_character_), list("trace_prefix", c("a", "b")),
    list("print_every", NA_integer_)
  )
  hier_bad <- list(
    list("state", state),
    list("state", modifyList(hier_state, list(mu = hier_state$mu * 2))),
    list("state", modifyList(hier_state, list(concentration = -1))),
    list("state", modifyList(hier_state, list(concentration = 1e101))),
    list("state", modifyList(hier_state, list(theta = hier_state$theta * 1e300))),
    list("state", modifyList(hier_state, list(tuning = c(0, 0, 50, 0, 0)))),
    list("state", modifyList(hier_state, list(tuning = c(0, 0, 5, 26, 0))))
  )
  for (case in c(lapply(bad, function(b) c(list(good), b)),
                 lapply(hier_bad, function(b) c(list(hier), b)))) {
    args <- case[[1]]
    args[case[[2]]] <- list(case[[3]])
    info <- paste(case[[2]], deparse(case[[3]])[1])
    set.seed(6)
    before <- .Random.seed
    err <- tryCatch(do.call(.Call, c(list(ns$C_mixture_run), chain_entry_args(args))),
                    error = function(e) e)
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(err$argument, reported_argument(case[[2]]), info = info)
    expect_identical(.Random.seed, before, info = info)
  }
})

test_that("the prior and the settings are named lists read by name, a fault naming what is at fault", {
  settings <- list(conditional = FALSE, burnin = 0L, total = 5L, thin = 1L, start = -1L,
                   state = NULL, adapt = FALSE, keep_frequencies = TRUE,
                   trace_prefix = NULL, print_every = 0L)
  prior <- entry_prior(rep(1 / 3, 3))
  run <- function(prior, settings) {
    .Call(ns$C_mixture_run, matrix(pool, ncol = 1), sources, 1, prior, settings)
  }
  # The order of the elements is free, and state and trace_prefix may be left out.
  set.seed(3)
  given <- run(prior, settings)
  set.seed(3)
  reordered <- run(rev(prior), rev(settings[setdiff(names(settings), c("state", "trace_prefix"))]))
  expect_identical(reordered, given)
  cases <- list(
    list(prior = rep(1 / 3, 3), argument = "contrib_prior", message = "must be a named list"),
    list(prior = list(alpha = rep(1 / 3, 3)), argument = "contrib_prior",
         message = "must have an element 'kind'"),
    list(prior = list(kind = "dirichlet", alpha = rep(1 / 3, 3)), argument = "contrib_prior",
         message = "one of independent, hierarchical, covariates, not 'dirichlet'"),
    list(prior = list(kind = 1, alpha = rep(1 / 3, 3)), argument = "contrib_prior",
         message = "must be a string"),
    list(prior = list(kind = NA_character_, alpha = rep(1 / 3, 3)), argument = "contrib_prior",
         message = "must not be NA"),
    list(prior = list(kind = "independent"), argument = "contrib_prior",
         message = "must have an element 'alpha'"),
    list(prior = list(kind = "hierarchical", shape = 2), argument = "contrib_prior",
         message = "must have an element 'rate'"),
    list(prior = list(kind = "hierarchical", shape = "2", rate = 1), argument = "contrib_prior",
         message = "'contrib_prior\\$shape' must be a double scalar"),
    list(settings = unname(settings), argument = "conditional",
         message = "'settings' must have an element 'conditional'"),
    list(settings = settings[names(settings) != "thin"], argument = "thin",
         message = "'settings' must have an element 'thin'"),
    list(settings = as.pairlist(settings), argument = "settings",
         message = "'settings' must be a named list"))
  for (case in cases) {
    err <- tryCatch(run(if (is.null(case$prior)) prior else case$prior,
                        if (is.null(case$settings)) settings else case$settings),
                    error = function(e) e)
    info <- case$message
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(err$argument, case$argument, info = info)
    expect_match(conditionMessage(err), case$message, info = info)
  }
})

test_that("a user interrupt ends a run between sweeps, with the files closed and the stream saved", {
  skip_on_os("windows")
  skip_if(!nzchar(Sys.which("kill")), "no kill")
  dir <- new_dir()
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  prefix <- file.path(dir, "t")
  set.seed(1)
  before <- .Random.seed
  system(sprintf("(sleep 1; kill -INT %d) &", Sys.getpid()))
  outcome <- tryCatch(
    mixture(cbind(pool, pool), sources, total = .Machine$integer.max,
            thin = 1000000L, trace_prefix = prefix),
    interrupt = function(e) "interrupted")
  expect_identical(outcome, "interrupted")
  expect_false(identical(.Random.seed, before))
  bot <- readLines(paste0(prefix, ".bot"))
  expect_gt(length(bot), 0)
  expect_true(all(lengths(strsplit(bot, " ")) == 6))
  expect_identical(length(readLines(paste0(prefix, ".frq"))), length(bot))
})
