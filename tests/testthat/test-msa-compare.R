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

test_that("fits with draws or replicates bring their medians, ML fits none", {
  data <- compare_data()
  bayes <- msa_bayes(data, burnin = 50, draws = 100, seed = 1, progress = FALSE)
  boot <- msa_boot(data, nboot = 100, seed = 2, progress = FALSE)
  cmp <- msa_compare(Bayes = bayes, ML = msa_ml(data), Boot = boot)
  draws <- as.matrix(coda::as.mcmc.list(bayes))
  rows <- cmp[cmp$fit == "Bayes", ]
  expect_equal(rows$median,
               unname(apply(draws, 2, stats::median)[as.character(rows$source)]))
  expect_true(all(is.na(cmp$median[cmp$fit == "ML"])))
  expect_false(anyNA(cmp$median[cmp$fit == "Boot"]))
  expect_identical(names(msa_estimates(bayes)),
                   c("source", "estimate", "median", "lower", "upper"))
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

test_that("Bayesian and ML fits of several pools compare pool by pool", {
  file <- system.file("extdata", "feeding_grounds.csv", package = "brelmora")
  grounds <- msa_data_long(file, quiet = TRUE)
  bayes <- msa_bayes(grounds, chains = 2, burnin = 50, draws = 60, seed = 3,
                     progress = FALSE)
  estimates <- msa_estimates(bayes, level = 0.9)
  # Short chains: the R-hat warning is not what this test is about.
  posterior <- suppressWarnings(summary(bayes, level = 0.9))
  expect_identical(names(estimates), c("pool", "source", "estimate", "median", "lower", "upper"))
  expect_identical(estimates$pool, as.character(posterior$pool))
  expect_identical(estimates$source, as.character(posterior$source))
  expect_equal(estimates$estimate, posterior$estimate)
  expect_equal(estimates$upper, posterior$upper)
  ml <- msa_ml(grounds)
  comparison <- msa_compare(bayes = bayes, ml = ml, level = 0.9)
  table <- as.data.frame(comparison)
  expect_setequal(unique(table$pool), colnames(grounds$pool))
  expect_equal(nrow(table), 2L * nrow(estimates))
  key <- function(x) paste(x$pool, x$source, sep = ":")
  from_ml <- table[table$fit == "ml", ]
  ml_table <- msa_estimates(ml, level = 0.9)
  expect_equal(from_ml$estimate[match(key(ml_table), key(from_ml))],
               ml_table$estimate)
})
