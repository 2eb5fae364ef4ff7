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

# A baseline of genotypes whose pool animals carry many distinct genotypes
# (12 alleles at 30 diploid loci): the log-probability table of the native
# path, distinct genotypes x sources, is far larger than the pool animals'
# assignment probabilities.
many_genotypes <- function() {
  g <- msa_sim_genotypes(sources = 3, loci = 30, alleles = 12, source_size = 15,
                         pool_size = 60, seed = 4)
  msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id", quiet = TRUE)
}

test_that("the estimate of a genotype fit covers the native path's tables", {
  d <- many_genotypes()
  R <- length(d$sources)
  N <- nrow(d$pool_alleles)
  # The distinct genotypes that the pool animals carry, counted here.
  distinct <- sum(vapply(seq_along(d$loci), function(l) {
    calls <- d$pool_alleles[, 2L * l - c(1L, 0L), drop = FALSE]
    calls <- calls[stats::complete.cases(calls), , drop = FALSE]
    nrow(unique(cbind(pmin(calls[, 1], calls[, 2]), pmax(calls[, 1], calls[, 2]))))
  }, numeric(1)))
  expect_gt(distinct, 10 * N)
  estimate <- brelmora:::fit_memory_bytes(
    brelmora:::fit_memory_sizes(d, 1), chains = 1, draws = 1,
    keep_frequencies = FALSE, hyper_columns = 0)
  # ratios and sums (N x R), the assignment twice, the log table, the
  # logs of the frequencies (alleles x R).
  tables <- 8 * (4 * N * R + distinct * R + nrow(d$source_counts) * R)
  expect_gt(estimate, tables)
  expect_lt(estimate, 10 * tables)
})

test_that("a genotype fit too large for the memory is refused, saying what to change", {
  d <- many_genotypes()
  need <- function(...) {
    brelmora:::fit_memory_bytes(brelmora:::fit_memory_sizes(d, 1), ...,
                                hyper_columns = 0)
  }
  with_frequencies <- need(chains = 2, draws = 400, keep_frequencies = TRUE)
  without <- need(chains = 2, draws = 400, keep_frequencies = FALSE)
  cases <- list(
    list(limit = (with_frequencies + without) / 2, keep = TRUE,
         argument = "keep_frequencies",
         advice = sprintf("with keep_frequencies = FALSE it would need %s$",
                          brelmora:::format_bytes(without))),
    list(limit = without / 2, keep = FALSE, argument = "draws",
         advice = paste("fewer draws or chains need less; besides its draws",
                        "every chain holds [0-9.]+ [kMGT]?B for its 60 pool",
                        "animals and 3 sources$")))
  for (case in cases) {
    error <- with_memory_limit(case$limit, tryCatch(
      fast_fit(d, chains = 2, burnin = 0, draws = 400,
               keep_frequencies = case$keep, seed = 1),
      error = function(e) e))
    expect_s3_class(error, "brelmora_error_argument")
    expect_identical(error$argument, case$argument)
    expect_match(conditionMessage(error), paste0(
      "^2 chains of 400 draws.* would need [0-9.]+ [kMGT]?B of memory, more ",
      "than the [0-9.]+ [kMGT]?B that the option brelmora.memory_limit ",
      "allows: ", case$advice))
  }
  # The advice holds: without the frequencies' draws the fit runs.
  fit <- with_memory_limit(cases[[1]]$limit, fast_fit(
    d, chains = 2, burnin = 0, draws = 400, keep_frequencies = FALSE, seed = 1))
  expect_s3_class(fit, "msa_bayes")
})
