# The chain's correctness: posterior means against the exact posterior of a
# small problem, and credible intervals against known contributions.

# The source frequency prior the sampler builds from the source samples.
source_prior <- function(sources, prior_scale) {
  sizes <- colSums(sources)
  hmean <- 1 / mean(1 / sizes)
  hapfreq <- rowMeans(sweep(sources, 2, sizes, "/"))
  sqrt(hmean) * prior_scale * hapfreq
}

lbeta_multi <- function(a) sum(lgamma(a)) - lgamma(sum(a))

# Exact posterior means of the contributions and source frequencies of a
# two-source problem, summing over every assignment of the pool
# individuals with the Dirichlet-multinomial formulas.
exact_posterior_means <- function(pool, sources, alpha, prior_scale) {
  beta <- source_prior(sources, prior_scale)
  choices <- expand.grid(lapply(pool, function(n) 0:n))
  logw <- numeric(nrow(choices))
  f1 <- numeric(nrow(choices))
  theta <- matrix(0, nrow(choices), length(sources))
  for (i in seq_len(nrow(choices))) {
    t1 <- unlist(choices[i, ])
    t <- cbind(t1, pool - t1)
    totals <- colSums(t)
    post <- sources + t + beta
    logw[i] <- sum(lchoose(pool, t1)) + lbeta_multi(alpha + totals) +
      lbeta_multi(post[, 1]) + lbeta_multi(post[, 2])
    f1[i] <- (alpha[1] + totals[1]) / (sum(alpha) + sum(pool))
    theta[i, ] <- c(sweep(post, 2, colSums(post), "/"))
  }
  w <- exp(logw - max(logw))
  w <- w / sum(w)
  c(sum(w * f1), 1 - sum(w * f1), colSums(w * theta))
}

batch_se <- function(x, batches = 50) {
  means <- tapply(x, rep(seq_len(batches), each = length(x) %/% batches)[seq_along(x)], mean)
  sd(means) / sqrt(batches)
}

test_that("posterior means agree with the exact posterior", {
  pool <- c(2, 1, 1)
  sources <- matrix(c(5, 2, 1, 1, 3, 4), 3, 2)
  cases <- list(list(alpha = NULL, scale = 1), list(alpha = c(2, 0.5), scale = 2.5))
  set.seed(101)
  for (case in cases) {
    alpha <- if (is.null(case$alpha)) c(0.5, 0.5) else case$alpha
    exact <- exact_posterior_means(pool, sources, alpha, case$scale)
    fit <- msa_gibbs(pool, sources, total = 201000, burnin = 1000,
                     prior_scale = case$scale, contrib_prior = case$alpha)
    means <- colMeans(fit$draws)
    se <- apply(fit$draws, 2, batch_se)
    expect_true(all(se < 0.01))
    expect_true(all(abs(means - exact) < 4 * se + 1e-4),
                info = paste(round(means, 4), round(exact, 4), collapse = " / "))
  }
})

test_that("credible intervals cover the contributions data were simulated from", {
  set.seed(2024)
  H <- 6
  R <- 3
  covered <- 0
  widths <- numeric()
  for (k in 1:20) {
    truth <- msa_rdirichlet(1, rep(1.5, R))[1, ]
    freqs <- msa_rdirichlet(R, rep(0.7, H))
    sources <- sapply(1:R, function(r) rmultinom(1, 60, freqs[r, ]))
    pool <- rmultinom(1, 100, colSums(truth * freqs))[, 1]
    fit <- msa_gibbs(pool, sources, total = 3000, burnin = 500)
    post <- summary(fit, level = 0.9)
    covered <- covered + sum(truth >= post$lower & truth <= post$upper)
    widths <- c(widths, post$upper - post$lower)
  }
  expect_gte(covered / (20 * R), 0.8)
  expect_lt(mean(widths), 0.6)
})
