# Runs the testthat suite against the installed package. It prints the
# details of every failure, error and warning (where, what, and for errors
# the calls that led there), one line per reason for skipped tests, and
# one summary line at the end; nothing for the tests that pass. The exit
# status is non-zero when any expectation failed or any test raised an
# error.
library(testthat)
started <- proc.time()[["elapsed"]]
results <- test_dir("tests/testthat", package = "brelmora",
                    load_package = "installed", reporter = "silent",
                    stop_on_failure = FALSE, stop_on_warning = FALSE)

kind_of <- function(result) {
  kinds <- c(error = "expectation_error", failure = "expectation_failure",
             warning = "expectation_warning", skip = "expectation_skip",
             success = "expectation_success")
  hit <- vapply(kinds, function(k) inherits(result, k), logical(1))
  if (any(hit)) names(kinds)[hit][1] else "other"
}

# file:line of an expectation, or the file alone.
where <- function(test, result) {
  line <- if (!is.null(result$srcref)) sprintf(":%d", result$srcref[1]) else ""
  paste0(test$file, line)
}

show_problem <- function(test, result, kind) {
  cat(sprintf("-- %s (%s): %s\n", toupper(kind), where(test, result), test$test))
  cat(conditionMessage(result), "\n", sep = "")
  if (kind == "error" && !is.null(result$trace)) {
    trace <- tryCatch(format(result$trace), error = function(e) character())
    if (length(trace) > 0L) cat(utils::head(trace, 25L), sep = "\n")
  }
  cat("\n")
}

counts <- c(success = 0L, failure = 0L, error = 0L, warning = 0L, skip = 0L,
            other = 0L)
skips <- character()
for (test in results) {
  for (result in test$results) {
    kind <- kind_of(result)
    counts[[kind]] <- counts[[kind]] + 1L
    if (kind %in% c("failure", "error", "warning")) show_problem(test, result, kind)
    if (kind == "skip") skips <- c(skips, conditionMessage(result))
  }
}
if (length(skips) > 0L) {
  reasons <- table(skips)
  cat(sprintf("skipped %d: %s\n", as.vector(reasons), names(reasons)), sep = "")
}
cat(sprintf("testthat: %d passed, %d failed, %d errors, %d warnings, %d skipped (%d files, %.0f s)\n",
            counts[["success"]], counts[["failure"]], counts[["error"]],
            counts[["warning"]], counts[["skip"]],
            length(unique(vapply(results, `[[`, "", "file"))),
            proc.time()[["elapsed"]] - started))
if (counts[["failure"]] + counts[["error"]] > 0L) quit(status = 1)
