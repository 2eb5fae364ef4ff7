# The search for the profile intervals' ends against the intervals that the
# earlier search (from each edge, regula falsi on the profile itself,
# every fit started from the last one) gave on the same small fits:
# several pools, both models, estimates at 0 and 1, ends at 0 and 1. Both
# searches stop within 1e-6 of the end in c (or where the profile is within
# 1e-6 of the cutoff), so ends within 1e-5 of each other are the same
# interval.

profile_tolerance <- 1e-5
earlier_intervals <- readRDS(test_path("fixtures", "ml_profile_intervals.rds"))

refit <- function(case) {
  data <- msa_data(case$counts$pool, case$counts$sources, quiet = TRUE)
  msa_ml(data, model = case$model)
}

test_that("profile intervals are the earlier search's within its tolerance", {
  for (case in earlier_intervals) {
    fit <- refit(case)
    label <- sprintf("%s model, %d pools, %d sources", case$model,
                     length(fit$pools), length(fit$sources))
    expect_equal(unname(coef(fit)), unname(case$estimate), tolerance = 1e-6,
                 label = label)
    ends <- unname(confint(fit, level = case$level))
    expect_lt(max(abs(ends[, 1] - case$lower)), profile_tolerance, label = label)
    expect_lt(max(abs(ends[, 2] - case$upper)), profile_tolerance, label = label)
  }
})

test_that("the fixture holds the edges the search must reach", {
  lower <- unlist(lapply(earlier_intervals, `[[`, "lower"))
  upper <- unlist(lapply(earlier_intervals, `[[`, "upper"))
  estimate <- unlist(lapply(earlier_intervals, `[[`, "estimate"))
  expect_true(any(lower == 0) && any(upper == 1))
  expect_true(any(estimate == 0) && any(estimate == 1))
  expect_true(any(lower > 0 & upper < 1))
})

test_that("profile intervals do not depend on the number of cores", {
  skip_on_os("windows")
  case <- earlier_intervals[[1]]
  fit <- refit(case)
  serial <- confint(fit)
  expect_identical(confint(fit, cores = 2), serial)
  picked <- c(2L, 7L, 11L)
  expect_identical(confint(fit, parm = picked, cores = 2), serial[picked, , drop = FALSE])
})

test_that("confint checks cores", {
  fit <- refit(earlier_intervals[[5]])
  expect_error(confint(fit, cores = 0), class = "brelmora_error_argument")
  err <- tryCatch(confint(fit, cores = "two"), error = identity)
  expect_identical(err$argument, "cores")
})

# A source with a sample of one animal explains the whole pool at the
# estimate, so the full model's profile of the others has several
# branches: held at c, another source may take over what the path from
# the estimate keeps. The earlier search, started from the edge, ended the
# intervals of A and B at 0 here. The reference maximises the profile by
# optim() from several starts.
takeover_sources <- matrix(c(2, 4, 0, 1, 4, 4,
                             0, 2, 1, 4, 3, 5,
                             0, 0, 0, 0, 0, 1), ncol = 3,
                           dimnames = list(paste0("h", 1:6), c("A", "B", "C")))
takeover_pool <- c(h1 = 3, h2 = 5, h3 = 5, h4 = 10, h5 = 0, h6 = 2)

best_profile <- function(c, r, pool, sources, starts = 10) {
  keep <- pool > 0 | rowSums(sources) > 0
  pool <- pool[keep]
  sources <- sources[keep, , drop = FALSE]
  H <- nrow(sources)
  others <- setdiff(1:3, r)
  softmax <- function(v) exp(v - max(v)) / sum(exp(v - max(v)))
  kernel <- function(v) {
    share <- stats::plogis(v[1])
    theta <- replace(numeric(3), c(r, others), c(c, (1 - c) * c(share, 1 - share)))
    P <- sapply(1:3, function(k) softmax(c(v[1 + (k - 1) * (H - 1) + seq_len(H - 1)], 0)))
    m <- drop(P %*% theta)
    sum(pool[pool > 0] * log(m[pool > 0])) + sum(sources * log(P))
  }
  # Spread-out starts without touching the random number generator.
  size <- 1 + 3 * (H - 1)
  max(vapply(seq_len(starts), function(k) {
    fit <- stats::optim(2 * sin(k * seq_len(size) + k), function(v) -kernel(v),
                        method = "BFGS", control = list(maxit = 3000, reltol = 1e-14))
    -fit$value
  }, 0))
}

test_that("profile ends follow the best branch where another source takes over", {
  data <- msa_data(takeover_pool, takeover_sources, quiet = TRUE)
  fit <- msa_ml(data)
  expect_equal(unname(coef(fit)), c(0, 0, 1), tolerance = 1e-6)
  ends <- confint(fit)
  counts <- brelmora:::ml_counts(data, "full")
  kernel <- fit$loglik - brelmora:::multinomial_constant(counts$pools, counts$sources, "full")
  level <- kernel - stats::qchisq(0.95, 1) / 2
  for (r in 1:2) {
    upper <- ends[r, 2]
    expect_gt(upper, 0.1)
    expect_gt(best_profile(upper - 0.02, r, takeover_pool, takeover_sources), level)
    expect_lt(best_profile(upper + 0.02, r, takeover_pool, takeover_sources), level)
    expect_lt(abs(best_profile(upper, r, takeover_pool, takeover_sources) - level), 1e-3)
  }
})
