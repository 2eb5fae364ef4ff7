# Runs the testthat suite against the installed package and ends with a
# summary line; the exit status is non-zero when any expectation failed.
library(testthat)
results <- as.data.frame(test_dir("tests/testthat", package = "brelmora",
                                  load_package = "installed",
                                  reporter = "progress",
                                  stop_on_failure = FALSE))
failed <- sum(results$failed) + sum(results$error)
cat(sprintf("testthat: %d passed, %d failed, %d skipped\n",
            sum(results$passed), failed, sum(results$skipped)))
if (failed > 0) quit(status = 1)
