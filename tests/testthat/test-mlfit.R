simulate_mixed_stock <- function(contrib, freq, n_pool, n_rook) {
  H <- nrow(freq)
  R <- ncol(freq)
  rook <- sapply(seq_len(R), function(r) rmultinom(1, n_rook, freq[, r]))
  origin <- rmultinom(1, n_pool, contrib)
  pool <- rowSums(sapply(seq_len(R), function(r) rmultinom(1, origin[r], freq[, r])))
  list(pool = pool, rook = matrix(rook, H, R))
}

test_that("a fit on large simulated samples recovers the contributions", {
  set.seed(2024)
  contrib <- c(0.5, 0.3, 0.2)
  freq <- matrix(c(0.60, 0.20, 0.10, 0.05, 0.05,
                   0.05, 0.60, 0.20, 0.10, 0.05,
                   0.10, 0.05, 0.10, 0.25, 0.50), 5, 3)
  data <- simulate_mixed_stock(contrib, freq, 20000, 20000)
  colnames(data$rook) <- c("north", "east", "south")
  fit <- mixstock_mlfit(data$pool, data$rook)
  expect_identical(fit$convergence, 0L)
  expect_equal(unname(fit$contributions), contrib, tolerance = 0.03)
  expect_named(fit$contributions, c("north", "east", "south"))
  expect_equal(sum(fit$contributions), 1)
  expect_equal(unname(fit$frequencies), freq, tolerance = 0.03)
  expect_equal(colSums(fit$frequencies), c(north = 1, east = 1, south = 1))
  # The minimum is the likelihood at the returned coordinates, and no worse
  # than the likelihood at the true values.
  expect_equal(fit$value, mixstock_nll(fit$coordinates, data$pool, data$rook,
                                       layout = "coordinates"))
  expect_lte(fit$value, mixstock_nll(c(contrib, freq), data$pool, data$rook))
})

test_that("with one rookery the fit is the pooled sample frequency", {
  pool <- c(30, 50, 20)
  rook <- matrix(c(40, 50, 10), 3, 1)
  fit <- mixstock_mlfit(pool, rook)
  expect_identical(unname(fit$contributions), 1)
  expect_equal(c(fit$frequencies), c(pool + rook) / sum(pool + rook),
               tolerance = 1e-5)
})

test_that("mixstock_mlfit checks its starting coordinates", {
  expect_error(mixstock_mlfit(c(1, 2), matrix(1, 2, 2), start = c(0, 0)),
               "'start' must have length 3, not 2")
  fit <- mixstock_mlfit(c(10, 10), matrix(c(10, 0, 0, 10), 2, 2),
                        start = c(0, 0, 0))
  expect_equal(unname(fit$contributions), c(0.5, 0.5), tolerance = 1e-3)
})
