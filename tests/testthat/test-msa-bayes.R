# msa_bayes(): the fit's structure, the recording rule of its chains, their
# random streams, continuation by update() and the session's generator.

test_that("a fit holds one chain per source, named, with the sampler's layout", {
  fit <- fast_fit(small_data(), burnin = 3, draws = 5, thin = 2, seed = 11)
  expect_s3_class(fit, "msa_bayes")
  expect_equal(fit$settings$chains, 2)
  expect_equal(fit$settings$starts, c(1L, 2L))
  expect_equal(fit$settings$seed, 11L)
  expect_length(fit$contributions, 2)
  expect_s3_class(fit$contributions, "mcmc.list")
  for (k in 1:2) {
    contrib <- fit$contributions[[k]]
    freq <- fit$frequencies[[k]]
    expect_equal(dim(contrib), c(5, 2))
    expect_equal(colnames(contrib), c("north", "south"))
    expect_equal(colnames(freq), c("north:a", "north:b", "north:c",
                                   "south:a", "south:b", "south:c"))
    # Sweeps counted from 1: the first kept one is burnin + thin.
    expect_equal(coda::mcpar(contrib), c(5, 13, 2))
    expect_equal(coda::mcpar(freq), c(5, 13, 2))
    expect_equal(unname(rowSums(contrib)), rep(1, 5), tolerance = 1e-6)
    expect_equal(unname(rowSums(freq[, 1:3])), rep(1, 5), tolerance = 1e-6)
    last <- fit$last[[k]]
    expect_equal(last$fval, unname(contrib[5, ]))
    expect_equal(last$rookfreqval, unname(freq[5, ]))
    expect_equal(last$sweeps, 13)
    expect_identical(last$seed[1], 10407L)
  }
  expect_false(identical(fit$contributions[[1]], fit$contributions[[2]]))
})

test_that("more chains than sources take the start rules in turn", {
  fit <- fast_fit(small_data(), chains = 5, burnin = 0, draws = 1, seed = 1)
  expect_equal(fit$settings$starts, c(1L, 2L, 1L, 2L, 1L))
  expect_length(fit$last, 5)
})

test_that("each chain keeps every thin-th sweep after the burn-in, ending on one", {
  d <- example_data()
  cases <- list(c(burnin = 0, draws = 4, thin = 1), c(burnin = 5, draws = 6, thin = 3),
                c(burnin = 1, draws = 3, thin = 7))
  for (case in cases) {
    b <- case[["burnin"]]; n <- case[["draws"]]; th <- case[["thin"]]
    info <- paste(case, collapse = " ")
    fit <- fast_fit(d, chains = 2, burnin = b, draws = n, thin = th, seed = 5)
    for (k in 1:2) {
      # Every sweep of one long run under the chain's stream, of which the
      # chain must keep b + th, b + 2 th, ..., b + n th.
      every <- with_stream(chain_stream(5, k), function() {
        every_sweep(d$pool, d$sources, b + n * th, start = k)
      })
      expect_identical(unname(chain_matrix(fit, k)), every[b + th * seq_len(n), ],
                       info = info)
      # One call of the sampler's entry recording those sweeps gives the
      # same draws, leaves the stream where the chain leaves it, and ends
      # in the chain's last state.
      one <- with_stream(chain_stream(5, k), function() {
        run <- call_gibbs_run(d$pool, d$sources, total = b + n * th,
                              burnin = b + th - 1, thin = th, start = k)
        c(run, list(stream = .Random.seed))
      })
      expect_identical(unname(chain_matrix(fit, k)), one$draws, info = info)
      expect_identical(fit$last[[k]]$seed, one$stream, info = info)
      expect_identical(fit$last[[k]][c("fval", "rookfreqval")], one$last,
                       info = info)
    }
  }
})

test_that("a progress bar splits the calls of a chain without changing it", {
  d <- example_data()
  fit <- fast_fit(d, burnin = 130, draws = 70, thin = 3, seed = 8)
  capture.output(shown <- msa_bayes(d, burnin = 130, draws = 70, thin = 3,
                                    seed = 8, progress = TRUE))
  expect_identical(shown, fit)
  # The calls of a stage (sweeps, unit): whole multiples of the unit that add up to
  # the stage, all in one call without a progress bar.
  cases <- rbind(c(0, 1), c(1, 1), c(130, 1), c(210, 3),
                 c(7, 7), c(12000, 4), c(3 * 2^31, 3))
  for (i in seq_len(nrow(cases))) {
    sweeps <- cases[i, 1]
    unit <- cases[i, 2]
    for (progress in c(FALSE, TRUE)) {
      sizes <- brelmora:::call_sizes(sweeps, unit, progress)
      info <- paste(sweeps, unit, progress)
      expect_identical(sum(sizes), sweeps, info = info)
      expect_true(all(sizes %% unit == 0 & sizes <= .Machine$integer.max),
                  info = info)
      if (!progress && sweeps <= .Machine$integer.max) {
        expect_length(sizes, 1)
      }
      if (progress && sweeps >= 100 * unit) {
        expect_gt(length(sizes), 10)
      }
    }
  }
})

test_that("update continues the chains exactly as one longer run", {
  d <- example_data()
  for (thin in c(1, 3)) {
    long <- fast_fit(d, burnin = 4, draws = 9, thin = thin, seed = 21)
    short <- fast_fit(d, burnin = 4, draws = 5, thin = thin, seed = 21)
    expect_identical(update(short, draws = 4, progress = FALSE), long, info = thin)
    twice <- update(update(short, draws = 1, progress = FALSE), draws = 3,
                    progress = FALSE)
    expect_identical(twice, long, info = thin)
  }
})

test_that("the same seed gives the same fit, another seed another one", {
  d <- small_data()
  a <- fast_fit(d, burnin = 5, draws = 10, seed = 99)
  expect_identical(fast_fit(d, burnin = 5, draws = 10, seed = 99), a)
  expect_false(identical(fast_fit(d, burnin = 5, draws = 10, seed = 98)$contributions,
                         a$contributions))
})

test_that("the priors reach the sampler", {
  d <- small_data()
  base <- fast_fit(d, burnin = 0, draws = 3, seed = 4)
  expect_false(identical(fast_fit(d, burnin = 0, draws = 3, seed = 4,
                                  prior_scale = 5)$frequencies, base$frequencies))
  # A prior of 1/R for every source is the default.
  expect_identical(fast_fit(d, burnin = 0, draws = 3, seed = 4,
                            contrib_prior = c(0.5, 0.5))$contributions,
                   base$contributions)
  strong <- fast_fit(d, burnin = 50, draws = 200, seed = 4,
                     contrib_prior = c(1000, 1))
  expect_gt(mean(as.matrix(strong$contributions)[, "north"]), 0.95)
})

test_that("the session's generator is left as it was", {
  d <- small_data()
  suppressWarnings(RNGkind("Mersenne-Twister", "Box-Muller", "Rounding"))
  on.exit(RNGkind("default", "default", "default"), add = TRUE)
  set.seed(8)
  before <- .Random.seed
  fast_fit(d, burnin = 2, draws = 3, seed = 1)
  expect_identical(.Random.seed, before)
  expect_identical(RNGkind(), c("Mersenne-Twister", "Box-Muller", "Rounding"))
  RNGkind("default", "default", "default")

  # With no seed given, one number is drawn from the session's stream; the
  # same set.seed() then repeats the fit.
  set.seed(8)
  first <- fast_fit(d, burnin = 2, draws = 3)
  after_first <- runif(1)
  set.seed(8)
  invisible(sample.int(.Machine$integer.max, 1L))
  expect_identical(runif(1), after_first)
  set.seed(8)
  expect_identical(fast_fit(d, burnin = 2, draws = 3), first)

  # No state before the call, none after.
  rm(".Random.seed", envir = globalenv())
  fast_fit(d, burnin = 2, draws = 3, seed = 1)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
})

test_that("a failing run leaves the session's generator as it was", {
  d <- small_data()
  prefix <- file.path(tempdir(), "blocked")
  # A directory where the trace file should go cannot be opened as a file.
  dir.create(paste0(prefix, "_chain2.bot"), showWarnings = FALSE)
  on.exit(unlink(paste0(prefix, "_chain2.bot"), recursive = TRUE))
  set.seed(3)
  before <- .Random.seed
  printed <- capture.output(error <- tryCatch(
    fast_fit(d, burnin = 2, draws = 3, seed = 1, trace_prefix = prefix),
    error = function(e) e))
  # The sampler's own reason, as the error, and nothing printed.
  expect_s3_class(error, "brelmora_error_sampler")
  expect_match(conditionMessage(error), "blocked_chain2.bot", fixed = TRUE)
  expect_identical(error$status, 5L)
  expect_identical(printed, character())
  expect_identical(.Random.seed, before)
  expect_identical(RNGkind()[1], "Mersenne-Twister")
})

test_that("an interrupted run stops between sweeps and restores the generator", {
  skip_on_os("windows")
  set.seed(12)
  before <- .Random.seed
  sinks <- sink.number()
  pid <- Sys.getpid()
  signal <- parallel::mcparallel({
    Sys.sleep(0.5)
    tools::pskill(pid, tools::SIGINT)
  })
  on.exit(parallel::mccollect(signal), add = TRUE)
  started <- Sys.time()
  outcome <- tryCatch(fast_fit(example_data(), burnin = 2e5, draws = 10, seed = 1),
                      interrupt = function(e) "interrupted")
  expect_identical(outcome, "interrupted")
  expect_lt(as.numeric(Sys.time() - started, units = "secs"), 10)
  expect_identical(.Random.seed, before)
  expect_identical(RNGkind()[1], "Mersenne-Twister")
  expect_identical(sink.number(), sinks)
})

test_that("a serial run shows a progress bar and nothing else", {
  out <- capture.output(fit <- msa_bayes(small_data(), burnin = 30, draws = 20,
                                         seed = 1, progress = TRUE))
  expect_match(paste(out, collapse = ""), "100%")
  expect_false(any(grepl("continuation", out)))
  expect_identical(capture.output(quiet <- fast_fit(small_data(), burnin = 30,
                                                    draws = 20, seed = 1)),
                   character())
  expect_identical(quiet, fit)
})
