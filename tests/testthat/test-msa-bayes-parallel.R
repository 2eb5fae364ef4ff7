# Where the chains run does not change the fit; failures in workers reach
# the caller as errors.

fit_args <- list(burnin = 10, draws = 15, thin = 2, seed = 77, progress = FALSE)

test_that("forked cores give the fit of a serial run", {
  skip_on_os("windows")
  serial <- do.call(msa_bayes, c(list(example_data()), fit_args))
  forked <- do.call(msa_bayes, c(list(example_data(), cores = 2), fit_args))
  expect_identical(forked, serial)
  expect_identical(update(forked, draws = 5, cores = 2, progress = FALSE),
                   update(serial, draws = 5, progress = FALSE))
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
  expect_output(do.call(msa_bayes, c(list(example_data(), cl = cl),
                                     modifyList(fit_args, list(progress = TRUE)))),
                "chain 4 finished: 40 sweeps")

  # A chain that fails on a worker fails the call.
  prefix <- file.path(tempdir(), "cluster-blocked")
  dir.create(paste0(prefix, "_chain1.bot"), showWarnings = FALSE)
  on.exit(unlink(paste0(prefix, "_chain1.bot"), recursive = TRUE), add = TRUE)
  expect_error(do.call(msa_bayes, c(list(example_data(), cl = cl,
                                         trace_prefix = prefix), fit_args)),
               "^chain 1 failed: cannot create trace file .*cluster-blocked_chain1\\.bot",
               class = "brelmora_error_sampler")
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
  expect_s3_class(error, "brelmora_error_sampler")
  expect_identical(error$status, 5L)
  expect_match(conditionMessage(error),
               "^chain 3 failed: cannot create trace file .*fork-blocked_chain3\\.bot")
})
