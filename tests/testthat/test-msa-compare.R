# Comparisons put every fit's own estimates side by side.

compare_data <- function() msa_data(msa_example$pool, msa_example$sources)

test_that("a comparison holds each fit's estimates, source by source", {
  data <- compare_data()
  bayes <- msa_bayes(data, burnin = 50, draws = 100, seed = 1, progress = FALSE)
  ml <- msa_ml(data)
  conditional <- msa_ml(data, model = "conditional")
  cmp <- msa_compare(Bayes = bayes, ml, conditional, level = 0.9)
  expect_s3_class(cmp, "msa_comparison")
  expect_identical(levels(cmp$fit), c("Bayes", "ML full", "ML conditional"))
  expect_identical(levels(cmp$source), colnames(data$sources))
  expect_identical(nrow(cmp), 12L)
  for (pair in list(list("Bayes", bayes), list("ML conditional", conditional))) {
    rows <- cmp[cmp$fit == pair[[1]], ]
    expected <- msa_estimates(pair[[2]], level = 0.9)
    expect_equal(rows$estimate, expected$estimate)
    expect_equal(rows$upper, expected$upper)
    expect_identical(as.character(rows$source), expected$source)
  }
  north <- cmp[cmp$fit == "ML conditional" & cmp$source == "north", ]
  expect_output(print(cmp), sprintf("%.3f (%.3f, %.3f)", north$estimate,
                                    north$lower, north$upper), fixed = TRUE)
  # Two fits of the same kind get names of their own.
  expect_identical(levels(msa_compare(ml, ml)$fit),
                   c("ML full", "ML full 1"))
})

test_that("fits of other sources cannot be compared", {
  data <- compare_data()
  other <- data
  colnames(other$sources)[1] <- "far"
  expect_error(msa_compare(A = msa_ml(data, model = "conditional"),
                           B = msa_ml(other, model = "conditional")),
               "fit 'B' does not have the sources of fit 'A'",
               class = "brelmora_error_argument")
})

test_that("a comparison plots to a device, with the truth marked", {
  cmp <- msa_compare(msa_ml(compare_data(), model = "conditional"),
                     msa_ml(compare_data()))
  file <- tempfile(fileext = ".png")
  grDevices::png(file)
  on.exit(unlink(file))
  expect_identical(plot(cmp, truth = msa_example$contributions), cmp)
  grDevices::dev.off()
  expect_gt(file.size(file), 1000)
})
