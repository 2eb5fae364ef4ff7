# The coverage of a simulation study counted both ways: over the intervals
# there are, and over all data sets with a missing interval as a miss.

test_that("missing intervals count as misses in coverage_all", {
  contrib <- c(A = 0.5, B = 0.5)
  freq <- cbind(c(0.9, 0.1), c(0.2, 0.8))
  # Intervals by data set: A holds its truth in sets 1 and 2 and has none in
  # set 3; B holds it in set 1 only and has none in sets 2 and 3.
  lower <- rbind(c(0.4, 0.4), c(0.4, NA), c(NA, NA), c(0.1, 0.6))
  upper <- rbind(c(0.6, 0.6), c(0.6, NA), c(NA, NA), c(0.2, 0.9))
  i <- 0
  fit <- function(d) {
    i <<- i + 1
    structure(list(estimate = contrib, lower = lower[i, ], upper = upper[i, ]),
              class = "canned_interval_fit")
  }
  registerS3method("msa_estimates", "canned_interval_fit", function(fit, level, ...) {
    data.frame(source = c("A", "B"), estimate = fit$estimate, lower = fit$lower,
               upper = fit$upper)
  }, envir = asNamespace("brelmora"))
  study <- msa_sim_study(contrib, freq, 20, 20, nsim = 4, fit = fit, seed = 1)
  expect_equal(study$table$coverage, c(2 / 3, 1 / 2))
  expect_equal(study$table$coverage_all, c(2 / 4, 1 / 4))
  expect_identical(study$table$intervals, c(3, 2))
  expect_output(print(study),
                "60.0% of the 5 intervals there are, 37.5% of all 8 counting a missing interval as a miss",
                fixed = TRUE)
})
