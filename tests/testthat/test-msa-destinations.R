# msa_destinations(): the fraction of each source's animals in each pool.

two_pool_data <- pools_data(cbind(near = c(2L, 1L, 0L), far = c(0L, 1L, 3L)),
                            matrix(c(3L, 1L, 0L, 0L, 1L, 3L), 3,
                                   dimnames = list(c("a", "b", "c"), c("x", "y"))))

# Two chains of two draws: near's contributions of x and y, then far's.
hand_destinations_fit <- function() {
  fit_by_hand(two_pool_data,
              list(rbind(c(0.8, 0.2, 0.1, 0.9), c(0.6, 0.4, 0.5, 0.5)),
                   rbind(c(1.0, 0.0, 0.3, 0.7), c(0.5, 0.5, 0.25, 0.75))))
}

test_that("every draw's fractions follow from the contributions and the sizes", {
  fit <- hand_destinations_fit()
  theta_near <- c(0.8, 0.6, 1.0, 0.5)
  theta_far <- c(0.1, 0.5, 0.3, 0.25)
  cases <- list(fixed = c(near = 100, far = 300),
                reordered = c(far = 300, near = 100),
                unnamed = c(100, 300),
                per_draw = cbind(near = c(100, 200, 100, 50), far = c(300, 300, 100, 50)))
  for (name in names(cases)) {
    sizes <- cases[[name]]
    P <- if (is.matrix(sizes)) sizes else matrix(c(100, 300), 4, 2, byrow = TRUE)
    out <- msa_destinations(fit, sizes, level = 0.5)
    expect_s3_class(out, "msa_destinations")
    expect_identical(names(out$draws), c("x", "y"))
    x_near <- theta_near * P[, 1] / (theta_near * P[, 1] + theta_far * P[, 2])
    expect_equal(out$draws$x[, "near"], x_near, info = name)
    expect_equal(out$draws$x[, "far"], 1 - x_near, info = name)
    y_near <- (1 - theta_near) * P[, 1] /
      ((1 - theta_near) * P[, 1] + (1 - theta_far) * P[, 2])
    expect_equal(out$draws$y[, "near"], y_near, info = name)
    s <- out$summary
    expect_identical(names(s), c("source", "pool", "estimate", "sd", "median",
                                 "lower", "upper"))
    expect_identical(s$source, c("x", "x", "y", "y"))
    expect_identical(s$pool, c("near", "far", "near", "far"))
    expect_equal(s$estimate[1], mean(x_near), info = name)
    expect_equal(s$sd[3], stats::sd(y_near), info = name)
    expect_equal(s$lower[1], unname(stats::quantile(x_near, 0.25)), info = name)
    expect_equal(s$upper[3], unname(stats::quantile(y_near, 0.75)), info = name)
    expect_identical(attr(s, "level"), 0.5)
  }
  expect_output(print(msa_destinations(fit, c(1, 1))),
                "Fractions of each source's animals in each pool")
})

test_that("a source absent from every pool in a draw is left out of it, with a warning", {
  fit <- hand_destinations_fit()
  # In chain 2's first draw y contributes nothing to near; make it nothing
  # to far as well.
  chain <- unclass(fit$contributions[[2]])
  chain[1, ] <- c(1, 0, 1, 0)
  fit$contributions[[2]] <- coda::mcmc(chain)
  expect_warning(out <- msa_destinations(fit, c(1, 1)),
                 "source 'y' contributes nothing to any pool in 1 draw",
                 class = "brelmora_warning_data")
  expect_true(all(is.na(out$draws$y[3, ])))
  defined <- out$draws$y[-3, "near"]
  expect_equal(out$summary$estimate[3], mean(defined))
})

test_that("the destinations of a sampled fit are fractions of every source", {
  fit <- fast_fit(three_pools(), chains = 2, burnin = 20, draws = 40, seed = 2)
  out <- msa_destinations(fit, c(ground_A = 1e4, ground_B = 5e3, ground_C = 2e3))
  for (source in names(out$draws)) {
    expect_equal(unname(rowSums(out$draws[[source]])), rep(1, 80), tolerance = 1e-12)
  }
  # With one pool every source's animals are all in it.
  one <- msa_destinations(fast_fit(small_data(), burnin = 2, draws = 5, seed = 1), 10)
  expect_equal(one$summary$estimate, c(1, 1))
})
