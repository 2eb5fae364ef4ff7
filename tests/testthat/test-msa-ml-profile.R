# Profile-likelihood intervals against a brute-force profile computed here:
# the likelihood maximised by optimize() and optim() with one contribution
# held, and the interval ends found by uniroot().

profile_sources <- matrix(c(12, 6, 3, 2,
                            3, 10, 6, 4,
                            2, 4, 9, 11), nrow = 4,
                          dimnames = list(paste0("h", 1:4), c("A", "B", "C")))
profile_pool <- c(h1 = 14, h2 = 15, h3 = 9, h4 = 7)

softmax <- function(v) exp(v - max(v)) / sum(exp(v - max(v)))

# The log-likelihood kernel at contribution r held at c, maximised over the
# other two contributions (1 - c shared as s, 1 - s) and, under the full
# model, over every source's frequencies.
brute_profile <- function(c, r, pool, sources, model) {
  others <- setdiff(1:3, r)
  theta_at <- function(s) replace(numeric(3), c(r, others), c(c, (1 - c) * s, (1 - c) * (1 - s)))
  kernel <- function(theta, P) {
    m <- drop(P %*% theta)
    value <- sum(pool[pool > 0] * log(m[pool > 0]))
    if (model == "full") value <- value + sum(sources * log(P))
    value
  }
  sample_freq <- sweep(sources, 2, colSums(sources), "/")
  if (model == "conditional") {
    return(stats::optimize(function(s) kernel(theta_at(s), sample_freq), c(0, 1),
                           maximum = TRUE, tol = 1e-10)$objective)
  }
  start <- c(0, log(sample_freq[-4, ]) - rep(log(sample_freq[4, ]), each = 3))
  objective <- function(v) {
    P <- sapply(1:3, function(k) softmax(c(v[1 + (k - 1) * 3 + 1:3], 0)))
    -kernel(theta_at(stats::plogis(v[1])), P)
  }
  best <- stats::optim(start, objective, method = "BFGS",
                       control = list(maxit = 2000, reltol = 1e-14))
  -best$value
}

brute_interval <- function(r, fit, level, pool, sources) {
  counts <- brelmora:::ml_counts(fit$data, fit$model)
  top <- fit$loglik - brelmora:::multinomial_constant(counts$pools, counts$sources, fit$model)
  cut <- top - stats::qchisq(level, 1) / 2
  gap <- function(c) brute_profile(c, r, pool, sources, fit$model) - cut
  estimate <- unname(coef(fit))[r]
  lower <- if (estimate == 0 || gap(1e-9) > 0) 0 else {
    stats::uniroot(gap, c(1e-9, estimate), tol = 1e-9)$root
  }
  upper <- if (gap(1 - 1e-9) > 0) 1 else {
    stats::uniroot(gap, c(max(estimate, 1e-9), 1 - 1e-9), tol = 1e-9)$root
  }
  c(lower, upper)
}

test_that("profile intervals match a brute-force profile", {
  data <- msa_data(profile_pool, profile_sources, quiet = TRUE)
  for (model in c("conditional", "full")) {
    fit <- msa_ml(data, model = model)
    ci <- confint(fit, level = 0.9, type = "profile")
    for (r in 1:3) {
      expect_equal(unname(ci[r, ]), brute_interval(r, fit, 0.9, profile_pool, profile_sources),
                   tolerance = 1e-4, label = sprintf("%s model, source %d", model, r))
    }
    # Each interval holds its estimate, and the profile there lies at half
    # the cutoff below the maximum.
    expect_true(all(ci[, 1] <= coef(fit) & coef(fit) <= ci[, 2]))
  }
})

test_that("an estimate at 0 gets a profile interval [0, u]", {
  sources <- matrix(c(10, 10, 0, 0,
                      0, 10, 10, 0,
                      0, 0, 10, 10), nrow = 4,
                    dimnames = list(paste0("h", 1:4), c("A", "B", "C")))
  pool <- c(h1 = 20, h2 = 25, h3 = 5, h4 = 0)
  data <- msa_data(pool, sources, quiet = TRUE)
  fit <- msa_ml(data, model = "conditional")
  expect_identical(unname(coef(fit)[["C"]]), 0)
  ci <- confint(fit, "C", level = 0.95)
  expect_identical(ci[1, 1], 0)
  expect_equal(ci[1, 2], brute_interval(3, fit, 0.95, pool, sources)[2],
               tolerance = 1e-4)
  # A wider level gives a wider interval.
  expect_gt(confint(fit, "C", level = 0.99)[1, 2], ci[1, 2])
})
