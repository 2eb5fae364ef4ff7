# Fits of several pools: the layout of their draws, the hierarchical prior,
# the conditional model against an exact computation, the assignment
# probabilities against Bayes' rule, and the coverage of their intervals.

test_that("a fit of several pools names its columns pool after pool", {
  d <- three_pools()
  fit <- fast_fit(d, chains = 2, burnin = 5, draws = 4, seed = 2)
  pools <- c("ground_A", "ground_B", "ground_C")
  sources <- c("north", "east", "south", "west")
  expect_identical(fit$settings$pools, pools)
  labels <- paste(rep(pools, each = 4), sources, sep = ":")
  expect_identical(coda::varnames(fit$contributions), labels)
  for (k in 1:2) {
    chain <- unclass(fit$contributions[[k]])
    # Every pool's contributions sum to 1 in every draw.
    for (j in 1:3) {
      expect_equal(unname(rowSums(chain[, 4 * (j - 1) + 1:4])), rep(1, 4),
                   tolerance = 1e-6)
    }
    expect_equal(fit$last[[k]]$theta, matrix(chain[4, ], 4, 3))
  }
  by_pool <- contribution_draws(fit)
  expect_identical(names(by_pool), pools)
  stacked <- rbind(unclass(fit$contributions[[1]]), unclass(fit$contributions[[2]]))
  for (j in 1:3) {
    expect_identical(colnames(by_pool[[j]]), sources)
    expect_identical(unname(by_pool[[j]]), unname(stacked[, 4 * (j - 1) + 1:4]))
  }
  expect_identical(dimnames(fit$assignment)$pool, pools)

  s <- suppressWarnings(summary(fit))
  expect_identical(names(s), c("pool", "source", "estimate", "sd", "median",
                               "lower", "upper", "rhat", "ess"))
  expect_identical(s$pool, rep(pools, each = 4))
  expect_identical(s$source, rep(sources, 3))
  expect_equal(s$estimate, unname(colMeans(stacked)))
  expect_identical(names(coef(fit)), labels)
  expect_identical(rownames(confint(fit)), labels)
  expect_identical(confint(fit, "ground_B:west"),
                   confint(fit)["ground_B:west", , drop = FALSE])
  printed <- capture.output(suppressWarnings(print(fit)))
  expect_match(printed[1], "10 haplotypes, 4 sources, 3 pools")
  expect_true(any(grepl("^ *ground_C +west ", printed)))
})

test_that("the draws come as a long data frame", {
  for (d in list(small_data(), three_pools())) {
    fit <- fast_fit(d, chains = 2, burnin = 2, draws = 3, thin = 2, seed = 4)
    frame <- as.data.frame(fit)
    pools <- fit$settings$pools
    sources <- colnames(d$sources)
    several <- length(pools) > 1
    expect_identical(names(frame), c("chain", "iteration",
                                     if (several) "pool", "source", "value"))
    expect_equal(nrow(frame), 2 * 3 * length(pools) * length(sources))
    for (i in c(1, 8, nrow(frame))) {
      row <- frame[i, ]
      column <- if (several) paste(row$pool, row$source, sep = ":") else row$source
      chain <- fit$contributions[[row$chain]]
      draw <- match(row$iteration, stats::time(chain))
      expect_identical(row$value, unname(unclass(chain)[draw, column]), info = i)
    }
    expect_identical(unique(frame$iteration), c(4, 6, 8))
  }
})

test_that("the hierarchical prior gives draws of its concentration and mean", {
  d <- three_pools()
  fit <- fast_fit(d, chains = 2, burnin = 0, draws = 50, seed = 3,
                  contrib_prior = msa_hierarchical(shape = 3, rate = 0.2))
  expect_s3_class(fit$settings$contrib_prior, "msa_hierarchical")
  hyper <- coda::as.mcmc.list(fit, "hyper")
  expect_identical(hyper, fit$hyper)
  expect_identical(coda::varnames(hyper),
                   c("concentration", "mean:north", "mean:east", "mean:south",
                     "mean:west"))
  for (k in 1:2) {
    h <- unclass(hyper[[k]])
    expect_true(all(h[, 1] > 0))
    expect_equal(unname(rowSums(h[, -1])), rep(1, 50), tolerance = 1e-6)
    expect_equal(fit$last[[k]]$concentration, unname(h[50, 1]))
    expect_equal(fit$last[[k]]$mu, unname(h[50, -1]))
  }
  # With burn-in 0 the proposals never move from their defaults, and the
  # steps do accept and reject.
  expect_true(all(fit$acceptance > 0 & fit$acceptance < 1))
  expect_error(coda::as.mcmc.list(fit, "frequencies"), "keep_frequencies = TRUE",
               class = "brelmora_error_argument")
  independent <- fast_fit(d, chains = 1, burnin = 0, draws = 2, seed = 3)
  expect_error(coda::as.mcmc.list(independent, "hyper"), "msa_hierarchical",
               class = "brelmora_error_argument")
  expect_output(print(msa_hierarchical()), "Gamma\\(shape = 2, rate = 0.1\\)")
  printed <- capture.output(suppressWarnings(print(fit)))
  expect_match(printed[2], "hierarchical contributions \\(concentration ~ Gamma\\(3, 0.2\\)\\)")
  concentration <- unlist(lapply(hyper, function(chain) unclass(chain)[, 1]))
  expect_match(printed[length(printed)],
               sprintf("Concentration of the hierarchical prior: posterior mean %s,",
                       format(signif(mean(concentration), 3))), fixed = TRUE)
})

test_that("pools without individuals give back the hierarchical prior", {
  # Nothing is seen in the pools, so the concentration keeps its
  # Gamma(shape, rate) prior and the mean its flat Dirichlet.
  sources <- matrix(c(5L, 1L, 1L, 1L, 5L, 1L, 1L, 1L, 5L), 3,
                    dimnames = list(c("a", "b", "c"), c("x", "y", "z")))
  d <- pools_data(matrix(0L, 3, 2, dimnames = list(NULL, c("P", "Q"))), sources)
  shape <- 2
  rate <- 0.5
  fit <- fast_fit(d, chains = 4, burnin = 500, draws = 5000, seed = 1,
                  contrib_prior = msa_hierarchical(shape = shape, rate = rate))
  hyper <- do.call(rbind, lapply(fit$hyper, unclass))
  ess <- coda::effectiveSize(fit$hyper)
  within <- function(values, mean, sd, n) abs(mean(values) - mean) < 4 * sd / sqrt(n)
  prior_sd <- sqrt(shape) / rate
  expect_true(within(hyper[, "concentration"], shape / rate, prior_sd,
                     ess[["concentration"]]))
  expect_lt(abs(stats::sd(hyper[, "concentration"]) / prior_sd - 1), 0.06)
  for (source in c("x", "y", "z")) {
    column <- paste0("mean:", source)
    expect_true(within(hyper[, column], 1 / 3, sqrt(2 / 36), ess[[column]]),
                label = column)
  }
})

test_that("the hierarchical prior pulls the pools together", {
  # Two pools of the same small sample: a strong prior on a large
  # concentration must bring their contributions closer than independent
  # priors do.
  pool <- c(4L, 0L, 1L)
  d <- pools_data(cbind(one = pool, two = rev(pool)), small_data()$sources)
  apart <- fast_fit(d, burnin = 300, draws = 1000, seed = 5)
  linked <- fast_fit(d, burnin = 300, draws = 1000, seed = 5,
                     contrib_prior = msa_hierarchical(shape = 400, rate = 1))
  gap <- function(fit) {
    draws <- contribution_draws(fit)
    abs(mean(draws$one[, "north"]) - mean(draws$two[, "north"]))
  }
  expect_lt(gap(linked), gap(apart) / 3)
  expect_gt(mean(unclass(linked$hyper[[1]])[, "concentration"]), 100)
})

# The exact posterior of the contributions of one pool of two sources with
# fixed haplotype frequencies q (2 x H, a row per source) and a
# Dirichlet(a) prior: the likelihood expands into a mixture of Betas over
# the number K of the pool's n individuals that come from source 1.
exact_posterior <- function(pool, q, a) {
  # Generating polynomial in K: haplotype h adds k of its n_h individuals
  # to source 1 with weight choose(n_h, k) q1h^k q2h^(n_h - k).
  weights <- 1
  for (h in seq_along(pool)) {
    n <- pool[h]
    term <- choose(n, 0:n) * q[1, h]^(0:n) * q[2, h]^(n - 0:n)
    weights <- stats::convolve(weights, rev(term), type = "open")
  }
  N <- sum(pool)
  K <- 0:N
  weights <- weights * beta(a[1] + K, a[2] + N - K)
  weights <- weights / sum(weights)
  shape1 <- a[1] + K
  shape2 <- a[2] + N - K
  mean <- sum(weights * shape1 / (shape1 + shape2))
  second <- sum(weights * shape1 * (shape1 + 1) /
                  ((shape1 + shape2) * (shape1 + shape2 + 1)))
  list(mean = mean, sd = sqrt(second - mean^2),
       below_half = sum(weights * stats::pbeta(0.5, shape1, shape2)))
}

test_that("the conditional model agrees with the exact posterior on tiny data", {
  sources <- matrix(c(8L, 2L, 3L, 7L), 2, dimnames = list(c("h1", "h2"),
                                                          c("r1", "r2")))
  pools <- cbind(A = c(3L, 1L), B = c(0L, 4L))
  d <- pools_data(pools, sources)
  a <- c(0.7, 1.3)
  fit <- fast_fit(d, chains = 4, burnin = 200, draws = 6000, seed = 17,
                  model = "conditional", contrib_prior = a,
                  keep_frequencies = TRUE)
  # The frequencies are held at (y + alpha) / (n + sum alpha), with alpha
  # the default prior: sqrt of the harmonic mean of the source sizes,
  # spread by the mean frequency of each haplotype over the sources.
  n <- colSums(sources)
  alpha <- sqrt(length(n) / sum(1 / n)) * rowMeans(sweep(sources, 2, n, "/"))
  q <- t(sweep(sources + alpha, 2, n + sum(alpha), "/"))
  held <- unclass(fit$frequencies[[1]])
  expect_equal(unname(held[1, ]), as.vector(t(q)), tolerance = 1e-6)
  expect_equal(unname(apply(held, 2, stats::sd)), rep(0, 4))
  draws <- contribution_draws(fit)
  for (pool in c("A", "B")) {
    exact <- exact_posterior(pools[, pool], q, a)
    theta <- draws[[pool]][, "r1"]
    ess <- coda::effectiveSize(coda::mcmc.list(lapply(fit$contributions, function(ch) {
      coda::mcmc(unclass(ch)[, paste0(pool, ":r1")])
    })))
    error <- exact$sd / sqrt(ess)
    expect_lt(abs(mean(theta) - exact$mean), 4 * error, label = pool)
    expect_lt(abs(stats::sd(theta) - exact$sd), 0.05 * exact$sd, label = pool)
    p <- exact$below_half
    expect_lt(abs(mean(theta < 0.5) - p), 4 * sqrt(p * (1 - p) / ess), label = pool)
  }
})

test_that("the assignment probabilities are Bayes' rule averaged over the kept draws", {
  for (model in c("full", "conditional")) {
    d <- three_pools()
    fit <- fast_fit(d, chains = 2, burnin = 20, draws = 30, thin = 2,
                    seed = 6, model = model, keep_frequencies = TRUE)
    R <- 4
    H <- 10
    theta <- do.call(rbind, lapply(fit$contributions, unclass))
    q <- do.call(rbind, lapply(fit$frequencies, unclass))
    expected <- array(0, c(H, R, 3))
    for (i in seq_len(nrow(theta))) {
      by_source <- matrix(q[i, ], R, H, byrow = TRUE)
      for (j in 1:3) {
        joint <- theta[i, 4 * (j - 1) + 1:4] * by_source
        expected[, , j] <- expected[, , j] + t(sweep(joint, 2, colSums(joint), "/"))
      }
    }
    expected <- expected / nrow(theta)
    expect_equal(unname(fit$assignment), expected, tolerance = 1e-5, info = model)

    table <- msa_assign(fit)
    expect_identical(names(table), c("pool", "haplotype", "source", "probability"))
    pools <- brelmora:::pool_matrix(d)
    seen <- which(pools > 0, arr.ind = TRUE)
    expect_equal(nrow(table), nrow(seen) * R)
    # Each seen haplotype of a pool has its sources in order, summing to 1.
    expect_identical(table$source, rep(colnames(d$sources), nrow(seen)))
    sums <- tapply(table$probability, paste(table$pool, table$haplotype), sum)
    expect_equal(as.vector(sums), rep(1, nrow(seen)), tolerance = 1e-6)
    row <- table[table$pool == "ground_B" & table$haplotype == "hap03" &
                   table$source == "south", ]
    expect_equal(row$probability, expected[3, 3, 2], tolerance = 1e-5)
    expect_false(any(table$pool == "ground_A" &
                       table$haplotype %in% rownames(pools)[pools[, 1] == 0]))
  }
})

test_that("the credible intervals of several pools cover the contributions they came from", {
  set.seed(30)
  H <- 8
  freqs <- cbind(a = c(45, 35, 5, 5, 4, 2, 2, 2), b = c(2, 2, 45, 35, 5, 5, 4, 2),
                 c = c(2, 2, 4, 5, 5, 2, 45, 35))
  freqs <- sweep(freqs, 2, colSums(freqs), "/")
  truth <- cbind(p1 = c(0.6, 0.3, 0.1), p2 = c(0.2, 0.2, 0.6), p3 = c(0.1, 0.7, 0.2))
  covered <- list(independent = logical(), hierarchical = logical())
  widths <- numeric()
  for (i in 1:6) {
    sources <- sapply(1:3, function(r) rmultinom(1, 100, freqs[, r]))
    dimnames(sources) <- list(paste0("H", 1:H), colnames(freqs))
    pools <- sapply(1:3, function(j) rmultinom(1, 150, freqs %*% truth[, j]))
    colnames(pools) <- colnames(truth)
    d <- pools_data(pools, sources)
    for (prior in names(covered)) {
      fit <- fast_fit(d, chains = 2, burnin = 300, draws = 600, seed = i,
                      contrib_prior = if (prior == "hierarchical") msa_hierarchical())
      # Convergence is not the point here: a warning of a slow chain may come.
      s <- suppressWarnings(summary(fit, level = 0.9))
      covered[[prior]] <- c(covered[[prior]], s$lower <= truth & truth <= s$upper)
      widths <- c(widths, s$upper - s$lower)
    }
  }
  # 54 intervals each at 90%: 40 or fewer covering is below 1 in 500.
  expect_gt(mean(covered$independent), 0.75)
  expect_gt(mean(covered$hierarchical), 0.75)
  expect_lt(mean(widths), 0.35)
})

test_that("more haplotypes and sources than the one-pool sampler holds are fitted", {
  set.seed(12)
  H <- 150
  R <- 3
  sources <- matrix(rpois(H * R, 2), H, R,
                    dimnames = list(sprintf("h%03d", 1:H), c("r1", "r2", "r3")))
  sources[1, ] <- sources[1, ] + 1L
  pools <- cbind(P = rpois(H, 1), Q = rpois(H, 1))
  pools[1, ] <- pools[1, ] + 1L
  d <- pools_data(pools, sources)
  fit <- fast_fit(d, chains = 2, burnin = 5, draws = 10, seed = 1,
                  contrib_prior = msa_hierarchical())
  expect_identical(coda::niter(fit$contributions), 10L)
  expect_identical(dim(fit$assignment), c(150L, 3L, 2L))
  expect_identical(dim(fit$last[[1]]$q), c(150L, 3L))
  expect_equal(nrow(msa_assign(fit)), 3 * (sum(pools[, "P"] > 0) + sum(pools[, "Q"] > 0)))
})
