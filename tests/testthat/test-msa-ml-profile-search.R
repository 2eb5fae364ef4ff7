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
  expect_identical(confint(fit, parm = picked, cores = 3), serial[picked, , drop = FALSE])
})

test_that("confint checks cores", {
  fit <- refit(earlier_intervals[[5]])
  expect_error(confint(fit, cores = 0), class = "brelmora_error_argument")
  err <- tryCatch(confint(fit, cores = "two"), error = identity)
  expect_identical(err$argument, "cores")
})
