# Where the chains run does not change the fit; failures in workers reach
# the caller as errors.

fit_args <- list(burnin = 10, draws = 15, thin = 2, seed = 77, progress = FALSE)

# A progress bar's output on the error stream, and the fit. The capture is
# no terminal, so the bar is asked for.
with_bar <- function(call) {
  old <- options(brelmora.progress_bar = TRUE)
  on.exit(options(old))
  err <- capture.output(fit <- call(), type = "message")
  list(fit = fit, bar = paste(err, collapse = ""))
}

# How many times the bar was drawn: every update redraws its percentage.
bar_updates <- function(bar) length(gregexpr("%", bar, fixed = TRUE)[[1]])

test_that("forked cores give the fit of a serial run", {
  skip_on_os("windows")
  serial <- do.call(msa_bayes, c(list(example_data()), fit_args))
  forked <- do.call(msa_bayes, c(list(example_data(), cores = 2), fit_args))
  expect_identical(forked, serial)
  expect_identical(update(forked, draws = 5, cores = 2, progress = FALSE),
                   update(serial, draws = 5, progress = FALSE))
  # Several pools, the hierarchical prior, and a bar that advances as the
  # chains run in rounds.
  args <- modifyList(fit_args, list(contrib_prior = msa_hierarchical()))
  pools <- do.call(msa_bayes, c(list(three_pools()), args))
  shown <- with_bar(function() {
    do.call(msa_bayes, c(list(three_pools(), cores = 2),
                         modifyList(args, list(progress = TRUE))))
  })
  expect_same_fit(shown$fit, pools)
  expect_match(shown$bar, "100%")
  expect_gt(bar_updates(shown$bar), 10)
})

test_that("a socket cluster gives the fit of a serial run", {
  cl <- tryCatch(parallel::makeCluster(2), error = function(e) NULL)
  skip_if(is.null(cl), "a socket cluster cannot start here")
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  serial <- do.call(msa_bayes, c(list(example_data()), fit_args))
  clustered <- do.call(msa_bayes, c(list(example_data(), cl = cl), fit_args))
  expect_identical(clustered, serial)
  expect_identical(update(clustered, draws = 5, cl = cl, progress = FALSE),
                   update(serial, draws = 5, progress = FALSE))
  shown <- with_bar(function() {
    do.call(msa_bayes, c(list(example_data(), cl = cl),
                         modifyList(fit_args, list(progress = TRUE))))
  })
  expect_same_fit(shown$fit, serial)
  expect_match(shown$bar, "100%")
  expect_gt(bar_updates(shown$bar), 10)

  # A chain that fails on a worker fails the call.
  prefix <- file.path(tempdir(), "cluster-blocked")
  dir.create(paste0(prefix, "_chain1.bot"), showWarnings = FALSE)
  on.exit(unlink(paste0(prefix, "_chain1.bot"), recursive = TRUE), add = TRUE)
  expect_error(do.call(msa_bayes, c(list(example_data(), cl = cl,
                                         trace_prefix = prefix), fit_args)),
               "^chain 1 failed: cannot create trace file .*cluster-blocked_chain1\\.bot",
               class = "brelmora_error_file")
})

test_that("a chain that fails in a forked child fails the call", {
  skip_on_os("windows")
  prefix <- file.path(tempdir(), "fork-blocked")
  dir.create(paste0(prefix, "_chain3.bot"), showWarnings = FALSE)
  on.exit(unlink(paste0(prefix, "_chain3.bot"), recursive = TRUE))
  error <- tryCatch(do.call(msa_bayes, c(list(example_data(), cores = 2,
                                              trace_prefix = prefix), fit_args)),
                    error = function(e) e)
  # The chain's own error, its class and fields kept, led by its number.
  expect_s3_class(error, "brelmora_error_file")
  expect_identical(error$argument, "trace_prefix")
  expect_match(conditionMessage(error),
               "^chain 3 failed: cannot create trace file .*fork-blocked_chain3\\.bot")
})
