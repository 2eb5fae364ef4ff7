# Runs the testthat suite against the installed package and ends with a
# summary line; the exit status is non-zero when any expectation failed.
library(testthat)
# Every failure is reported, not only the first ten.
options(testthat.progress.max_fails = .Machine$integer.max)
results <- as.data.frame(test_dir("tests/testthat", package = "brelmora",
                                  load_package = "installed",
                                  reporter = "progress",
                                  stop_on_failure = FALSE))
failed <- sum(results$failed) + sum(results$error)
cat(sprintf("testthat: %d passed, %d failed, %d skipped\n",
            sum(results$passed), failed, sum(results$skipped)))
if (failed > 0) quit(status = 1)
