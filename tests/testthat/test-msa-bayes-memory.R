# The memory a Bayesian fit would need, estimated before its chains start:
# requests too large for the machine are refused, naming the argument that
# makes them large. The limit is set by the option, so that the cases do
# not depend on the machine.

with_memory_limit <- function(bytes, code) {
  old <- options(brelmora.memory_limit = bytes)
  on.exit(options(old))
  code
}

test_that("fits too large for the memory are refused before they start", {
  wide <- msa_data(rep(1L, 200), matrix(1L, 200, 20), quiet = TRUE)
  cases <- list(
    list(args = list(example_data(), chains = 2000, draws = 10),
         argument = "chains", what = "2000 chains of 10 draws"),
    list(args = list(example_data(), draws = 20000),
         argument = "draws", what = "4 chains of 20000 draws"),
    list(args = list(wide, draws = 50, keep_frequencies = TRUE),
         argument = "keep_frequencies",
         what = "20 chains of 50 draws with their frequencies"))
  for (case in cases) {
    error <- with_memory_limit(1e6, tryCatch(
      do.call(fast_fit, c(case$args, list(burnin = 0, seed = 1))),
      error = function(e) e))
    expect_s3_class(error, "brelmora_error_argument")
    expect_identical(error$argument, case$argument, info = case$what)
    expect_match(conditionMessage(error), paste0(
      "^", case$what, " would need [0-9.]+ [kMGT]?B of memory, more than the ",
      "1 MB that the option brelmora.memory_limit allows$"), info = case$what)
  }
})

test_that("update() is refused when the longer chains would not fit", {
  fit <- fast_fit(example_data(), burnin = 0, draws = 10, seed = 1)
  error <- with_memory_limit(1e6, tryCatch(update(fit, draws = 20000,
                                                  progress = FALSE),
                                           error = function(e) e))
  expect_s3_class(error, "brelmora_error_argument")
  expect_identical(error$argument, "draws")
  expect_match(conditionMessage(error), "^4 chains of 20010 draws would need")
})

test_that("the estimate covers what a fit holds, and fits within it run", {
  data <- example_data()
  fit <- fast_fit(data, chains = 3, burnin = 0, draws = 2000,
                  keep_frequencies = TRUE, seed = 1)
  estimate <- brelmora:::fit_memory_bytes(
    brelmora:::fit_memory_sizes(fit$data, 1), chains = 3, draws = 2000,
    keep_frequencies = TRUE, hyper_columns = 0)
  held <- as.double(utils::object.size(fit))
  expect_gt(estimate, held)
  expect_lt(estimate, 10 * held)
  again <- with_memory_limit(estimate, fast_fit(
    data, chains = 3, burnin = 0, draws = 2000, keep_frequencies = TRUE,
    seed = 1))
  expect_identical(again$contributions, fit$contributions)
})
