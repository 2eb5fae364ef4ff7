# Seeded draws large enough that a wrong mean, spread or shape is far outside
# the tolerances, which are about four standard errors.

test_that("msa_rdirichlet draws from the Dirichlet distribution", {
  shapes <- list(c(a = 1, b = 2, c = 3.5), c(0.5, 0.5), c(0.3, 4, 0.3, 10))
  n <- 4000L
  set.seed(11)
  for (alpha in shapes) {
    x <- msa_rdirichlet(n, alpha)
    total <- sum(alpha)
    mean <- alpha / total
    variance <- alpha * (total - alpha) / (total^2 * (total + 1))
    expect_identical(dim(x), c(n, length(alpha)))
    expect_identical(colnames(x), names(alpha))
    expect_equal(rowSums(x), rep(1, n), tolerance = 1e-12)
    expect_true(all(abs(colMeans(x) - mean) < 4 * sqrt(variance / n)))
    expect_equal(unname(apply(x, 2, var)), unname(variance), tolerance = 0.15)
    # Each marginal is Beta(alpha_i, sum(alpha) - alpha_i).
    for (i in seq_along(alpha)) {
      p <- suppressWarnings(stats::ks.test(x[, i], "pbeta", alpha[i],
                                           total - alpha[i])$p.value)
      expect_gt(p, 0.001)
    }
  }
})

test_that("msa_rdirichlet repeats after set.seed, one library draw per row", {
  alpha <- c(2, 1, 0.5)
  set.seed(5)
  first <- msa_rdirichlet(4, alpha)
  second <- msa_rdirichlet(4, alpha)
  set.seed(5)
  expect_identical(msa_rdirichlet(4, alpha), first)
  expect_false(identical(first, second))
  set.seed(5)
  expect_identical(first, t(replicate(4, .C("rdirichwrap", alpha, 3L,
                                            out = double(3),
                                            PACKAGE = "brelmora")$out)))
})

test_that("msa_rdirichlet with n = 0 gives an empty matrix and draws nothing", {
  set.seed(1)
  before <- .Random.seed
  x <- msa_rdirichlet(0, c(u = 1, v = 1))
  expect_identical(dim(x), c(0L, 2L))
  expect_identical(colnames(x), c("u", "v"))
  expect_identical(.Random.seed, before)
})

test_that("shapes so small that a draw underflows are an error, not NaN", {
  # With shapes of 1e-3 both gamma variates of a draw underflow to 0 about
  # once in five draws.
  set.seed(1)
  expect_error(msa_rdirichlet(50, c(1e-3, 1e-3)), "too small",
               class = "brelmora_error_argument")
})

test_that("msa_rmultinom draws from the multinomial distribution", {
  cases <- list(
    list(prob = c(a = 0.2, b = 0.3, c = 0.5), p = c(0.2, 0.3, 0.5)),
    list(prob = c(0.7, 0.2, 0.1), p = c(0.7, 0.2, 0.1)),
    # Unnormalised weights, one of them 0.
    list(prob = c(2, 6, 0, 2), p = c(0.2, 0.6, 0, 0.2)),
    # A last probability of 0 that the library's deviate would refuse in
    # this order.
    list(prob = c(0.5, 0.5, 0), p = c(0.5, 0.5, 0)),
    list(prob = rep(1, 4), p = rep(0.25, 4)))
  n <- 3000L
  size <- 20
  set.seed(21)
  for (case in cases) {
    x <- msa_rmultinom(n, size, case$prob)
    p <- case$p
    expect_true(is.integer(x))
    expect_identical(dim(x), c(n, length(p)))
    expect_identical(colnames(x), names(case$prob))
    expect_true(all(rowSums(x) == size))
    expect_true(all(x[, p == 0] == 0))
    drawn <- p > 0
    sd <- sqrt(size * p * (1 - p))
    expect_true(all(abs(colMeans(x) - size * p)[drawn] < 4 * sd[drawn] / sqrt(n)))
    expect_equal(unname(apply(x, 2, var))[drawn], sd[drawn]^2, tolerance = 0.15)
    expect_equal(cov(x[, 1], x[, 2]), -size * p[1] * p[2], tolerance = 0.2)
    # All trials together: one multinomial of n * size trials.
    fit <- stats::chisq.test(colSums(x)[drawn], p = p[drawn])
    expect_gt(fit$p.value, 0.001)
  }
})

test_that("msa_rmultinom gives a single positive category every trial without a draw", {
  set.seed(2)
  before <- .Random.seed
  x <- msa_rmultinom(3, 17, c(a = 0, b = 0.4, c = 0))
  expect_identical(x, matrix(c(0L, 17L, 0L), 3, 3, byrow = TRUE,
                             dimnames = list(NULL, c("a", "b", "c"))))
  expect_identical(msa_rmultinom(2, 9, 1), matrix(9L, 2, 1))
  expect_identical(.Random.seed, before)
})

test_that("msa_rmultinom with no trials or no draws gives zeros or nothing", {
  expect_identical(msa_rmultinom(3, 0, c(0.2, 0.8)), matrix(0L, 3, 2))
  expect_identical(dim(msa_rmultinom(0, 5, c(0.2, 0.8))), c(0L, 2L))
})

test_that("msa_rmultinom repeats after set.seed", {
  prob <- c(0.1, 0.6, 0.3)
  set.seed(9)
  first <- msa_rmultinom(5, 30, prob)
  second <- msa_rmultinom(5, 30, prob)
  set.seed(9)
  expect_identical(msa_rmultinom(5, 30, prob), first)
  expect_false(identical(first, second))
})
