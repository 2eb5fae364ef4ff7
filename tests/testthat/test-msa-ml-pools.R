# Several pools with shared sources: the joint fit of the compiled code
# against what the model implies, fit by fit.

pools_sources <- matrix(c(30, 12, 5, 3,
                          6, 25, 14, 5,
                          4, 7, 20, 19), nrow = 4,
                        dimnames = list(haplotype = paste0("h", 1:4),
                                        source = c("A", "B", "C")))
pools_counts <- matrix(c(25, 15, 6, 4,
                         5, 10, 20, 15), nrow = 4,
                       dimnames = list(haplotype = paste0("h", 1:4),
                                       pool = c("north", "south")))

native_fit <- function(pools, sources, model, se = TRUE) {
  storage.mode(pools) <- "integer"
  storage.mode(sources) <- "integer"
  .Call(brelmora:::C_ml_fit, pools, sources, as.integer(model == "full"),
        NULL, 1000L, 1e-10, as.integer(se))
}

# The kernel of the joint log-likelihood, written out.
joint_kernel <- function(theta, P, pools, sources, model) {
  value <- sum(vapply(seq_len(ncol(pools)), function(j) {
    m <- drop(P %*% theta[, j])
    sum(pools[pools[, j] > 0, j] * log(m[pools[, j] > 0]))
  }, 0))
  if (model == "full") value <- value + sum(sources[sources > 0] * log(P[sources > 0]))
  value
}

test_that("under the conditional model each pool is fitted on its own", {
  joint <- native_fit(pools_counts, pools_sources, "conditional")
  expect_true(joint$converged)
  for (j in 1:2) {
    alone <- native_fit(pools_counts[, j, drop = FALSE], pools_sources, "conditional")
    expect_equal(joint$contributions[, j], drop(alone$contributions), tolerance = 1e-8)
    block <- (j - 1) * 3 + 1:3
    expect_equal(joint$vcov[block, block], alone$vcov, tolerance = 1e-6)
  }
  # The pools share no parameter, so their estimates are uncorrelated.
  expect_equal(joint$vcov[1:3, 4:6], matrix(0, 3, 3))
})

test_that("the joint full fit maximises the joint likelihood", {
  joint <- native_fit(pools_counts, pools_sources, "full")
  expect_true(joint$converged)
  expect_equal(joint$loglik, joint_kernel(joint$contributions, joint$frequencies,
                                          pools_counts, pools_sources, "full"),
               tolerance = 1e-12)
  # The shared frequencies make the fit differ from separate fits, and the
  # joint likelihood is higher than at the separate fits' estimates.
  separate <- lapply(1:2, function(j) {
    native_fit(pools_counts[, j, drop = FALSE], pools_sources, "full")
  })
  theta <- cbind(separate[[1]]$contributions, separate[[2]]$contributions)
  for (j in 1:2) {
    at_separate <- joint_kernel(theta, separate[[j]]$frequencies, pools_counts,
                                pools_sources, "full")
    expect_gt(joint$loglik, at_separate)
  }
  # Small moves of any free parameter inside the space lower it.
  set.seed(3)
  for (k in 1:20) {
    theta <- joint$contributions + matrix(stats::rnorm(6, sd = 1e-3), 3)
    theta <- sweep(abs(theta), 2, colSums(abs(theta)), "/")
    P <- joint$frequencies * exp(matrix(stats::rnorm(12, sd = 1e-3), 4))
    P <- sweep(P, 2, colSums(P), "/")
    expect_lt(joint_kernel(theta, P, pools_counts, pools_sources, "full"), joint$loglik)
  }
  # Standard errors: positive, pool-major, both pools' rows summing to 0.
  se <- sqrt(diag(joint$vcov))
  expect_true(all(se > 0))
  expect_equal(rowSums(joint$vcov[1:3, 1:3]), rep(0, 3), tolerance = 1e-10)
  expect_equal(rowSums(joint$vcov[4:6, 4:6]), rep(0, 3), tolerance = 1e-10)
})

test_that("the joint standard errors match a Hessian taken on the proportions", {
  joint <- native_fit(pools_counts, pools_sources, "full")
  # Free proportions: two contributions per pool, three frequencies per source.
  unpack <- function(t) {
    theta <- cbind(c(t[1:2], 1 - sum(t[1:2])), c(t[3:4], 1 - sum(t[3:4])))
    P <- sapply(1:3, function(r) {
      p <- t[4 + (r - 1) * 3 + 1:3]
      c(p, 1 - sum(p))
    })
    list(theta = theta, P = P)
  }
  nll <- function(t) {
    u <- unpack(t)
    -joint_kernel(u$theta, u$P, pools_counts, pools_sources, "full")
  }
  t0 <- c(joint$contributions[1:2, 1], joint$contributions[1:2, 2],
          joint$frequencies[1:3, ])
  h <- 1e-4
  n <- length(t0)
  hessian <- matrix(0, n, n)
  for (i in 1:n) for (k in 1:n) {
    e_i <- replace(numeric(n), i, h)
    e_k <- replace(numeric(n), k, h)
    hessian[i, k] <- (nll(t0 + e_i + e_k) - nll(t0 + e_i - e_k) -
                        nll(t0 - e_i + e_k) + nll(t0 - e_i - e_k)) / (4 * h^2)
  }
  V <- solve(hessian)[1:4, 1:4]
  expect_equal(joint$vcov[c(1, 2, 4, 5), c(1, 2, 4, 5)], V, tolerance = 1e-4)
})

test_that("msa_ml fits several pools from one data object", {
  data <- structure(list(pool = pools_counts, sources = pools_sources,
                         dropped = list(absent = character(), pool_only = integer()),
                         pool_only = "drop"), class = "msa_data")
  checked <- tryCatch(brelmora:::check_msa_data(data), error = function(e) NULL)
  skip_if(is.null(checked), "msa_data objects of several pools are not accepted yet")
  fit <- msa_ml(data)
  expect_identical(names(coef(fit)), c("north:A", "north:B", "north:C",
                                       "south:A", "south:B", "south:C"))
  joint <- native_fit(pools_counts, pools_sources, "full")
  expect_equal(unname(coef(fit)), as.vector(joint$contributions), tolerance = 1e-6)
  s <- summary(fit, type = "wald")
  expect_identical(names(s), c("pool", "source", "estimate", "se", "lower", "upper"))
  expect_identical(s$pool, rep(c("north", "south"), each = 3))
  expect_identical(nrow(confint(fit)), 6L)
  expect_identical(fit$df, 2L * 2L + 3L * 3L)
  boot <- msa_boot(data, nboot = 4, seed = 1, progress = FALSE)
  long <- as.data.frame(boot)
  expect_identical(names(long), c("replicate", "pool", "source", "value"))
  expect_identical(nrow(long), 4L * 6L)
})
