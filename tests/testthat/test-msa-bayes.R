# msa_bayes(): the fit's structure, the recording rule of its chains, their
# random streams, continuation by update() and the session's generator.

test_that("a fit holds one chain per source, named, with the sampler's layout", {
  fit <- fast_fit(small_data(), burnin = 3, draws = 5, thin = 2, seed = 11,
                  keep_frequencies = TRUE)
  expect_s3_class(fit, "msa_bayes")
  expect_equal(fit$settings$chains, 2)
  expect_equal(fit$settings$starts, c(1L, 2L))
  expect_equal(fit$settings$seed, 11L)
  expect_identical(fit$settings$pools, "pool")
  expect_identical(fit$settings$model, "full")
  expect_length(fit$contributions, 2)
  expect_s3_class(fit$contributions, "mcmc.list")
  expect_null(fit$hyper)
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
    expect_equal(as.vector(last$theta), unname(contrib[5, ]))
    expect_equal(dim(last$q), c(3L, 2L))
    expect_equal(as.vector(last$q), unname(freq[5, ]))
    expect_equal(last$sweeps, 13)
    expect_identical(last$seed[1], 10407L)
  }
  expect_false(identical(fit$contributions[[1]], fit$contributions[[2]]))
  expect_identical(dimnames(fit$assignment),
                   list(haplotype = c("a", "b", "c"), source = c("north", "south"),
                        pool = "pool"))
  expect_equal(apply(fit$assignment, c(1, 3), sum), matrix(1, 3, 1,
               dimnames = list(haplotype = c("a", "b", "c"), pool = "pool")),
               tolerance = 1e-6)
  expect_true(all(is.na(fit$acceptance)))
  expect_equal(dim(fit$acceptance), c(2L, 2L))
})

test_that("the frequencies' draws are kept only when asked for", {
  kept <- fast_fit(small_data(), burnin = 3, draws = 5, seed = 11,
                   keep_frequencies = TRUE)
  lean <- fast_fit(small_data(), burnin = 3, draws = 5, seed = 11)
  expect_null(lean$frequencies)
  expect_false(lean$settings$keep_frequencies)
  # Keeping them changes no other draw.
  expect_identical(lean$contributions, kept$contributions)
  expect_identical(lean$last, kept$last)
  expect_identical(lean$assignment, kept$assignment)
})

test_that("one pool draws the chains of the one-pool sampler as it stood", {
  # Stored from the fit made before the sampler of several pools existed:
  # the same call, its draws and the chains' streams, then update(draws = 4).
  ref <- readRDS(test_path("fixtures", "one-pool-chains.rds"))
  fit <- fast_fit(example_data(), burnin = 7, draws = 6, thin = 3, seed = 31,
                  keep_frequencies = TRUE)
  more <- update(fit, draws = 4, progress = FALSE)
  for (case in list(list(fit, ref$fit), list(more, ref$updated))) {
    got <- case[[1]]
    want <- case[[2]]
    for (k in 1:4) {
      expect_identical(unname(unclass(got$contributions[[k]]))[, ],
                       unname(want$contributions[[k]])[, ])
      expect_identical(unname(unclass(got$frequencies[[k]]))[, ],
                       unname(want$frequencies[[k]])[, ])
      expect_identical(got$last[[k]]$seed, want$seeds[[k]])
      expect_identical(got$last[[k]]$sweeps, want$sweeps[[k]])
    }
  }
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
    fit <- fast_fit(d, chains = 2, burnin = b, draws = n, thin = th, seed = 5,
                    keep_frequencies = TRUE)
    for (k in 1:2) {
      # Every sweep of one long run under the chain's stream, of which the
      # chain must keep b + th, b + 2 th, ..., b + n th.
      every <- with_stream(chain_stream(5, k), function() {
        every_sweep(d$pool, d$sources, b + n * th, start = k)
      })
      expect_identical(chain_matrix(fit, k), every[b + th * seq_len(n), ],
                       info = info)
      # One call of the sampler's entry recording those sweeps gives the
      # same draws, leaves the stream where the chain leaves it, and ends
      # in the chain's last state.
      one <- with_stream(chain_stream(5, k), function() {
        run <- call_gibbs_run(d$pool, d$sources, total = b + n * th,
                              burnin = b + th - 1, thin = th, start = k)
        c(run, list(stream = .Random.seed))
      })
      expect_identical(chain_matrix(fit, k), one$draws, info = info)
      expect_identical(fit$last[[k]]$seed, one$stream, info = info)
      expect_identical(as.vector(fit$last[[k]]$theta), one$last$fval, info = info)
      expect_identical(as.vector(fit$last[[k]]$q), one$last$rookfreqval,
                       info = info)
    }
  }
})

test_that("a progress bar splits the calls of a chain without changing it", {
  d <- example_data()
  for (prior in list(NULL, msa_hierarchical())) {
    fit <- fast_fit(d, burnin = 130, draws = 70, thin = 3, seed = 8,
                    contrib_prior = prior)
    capture.output(shown <- msa_bayes(d, burnin = 130, draws = 70, thin = 3,
                                      seed = 8, contrib_prior = prior,
                                      progress = TRUE), type = "message")
    expect_same_fit(shown, fit)
  }
  # The calls of a stage (sweeps, unit): whole multiples of the unit that
  # add up to the stage, all in one call for one step.
  cases <- rbind(c(0, 1), c(1, 1), c(130, 1), c(210, 3),
                 c(7, 7), c(12000, 4), c(3 * 2^31, 3))
  for (i in seq_len(nrow(cases))) {
    sweeps <- cases[i, 1]
    unit <- cases[i, 2]
    for (steps in c(1, 20, 50)) {
      sizes <- brelmora:::call_sizes(sweeps, unit, steps)
      info <- paste(sweeps, unit, steps)
      expect_identical(sum(sizes), sweeps, info = info)
      expect_true(all(sizes %% unit == 0 & sizes <= .Machine$integer.max),
                  info = info)
      if (steps == 1 && sweeps <= .Machine$integer.max) {
        expect_length(sizes, 1)
      }
      if (steps > 1 && sweeps >= 100 * unit) {
        expect_gt(length(sizes), steps / 2)
        expect_lte(length(sizes), steps + 1)
      }
    }
  }
})

test_that("update continues the chains exactly as one longer run", {
  d <- example_data()
  cases <- list(list(thin = 1, prior = NULL, model = "full"),
                list(thin = 3, prior = NULL, model = "full"),
                list(thin = 2, prior = msa_hierarchical(), model = "full"),
                list(thin = 1, prior = msa_hierarchical(1, 0.5), model = "conditional"))
  for (case in cases) {
    info <- paste(case$thin, is.null(case$prior), case$model)
    run <- function(draws) {
      fast_fit(d, burnin = 4, draws = draws, thin = case$thin, seed = 21,
               contrib_prior = case$prior, model = case$model,
               keep_frequencies = TRUE)
    }
    long <- run(9)
    short <- run(5)
    expect_same_fit(update(short, draws = 4, progress = FALSE), long, info = info)
    twice <- update(update(short, draws = 1, progress = FALSE), draws = 3,
                    progress = FALSE)
    expect_same_fit(twice, long, info = info)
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
  base <- fast_fit(d, burnin = 0, draws = 3, seed = 4, keep_frequencies = TRUE)
  expect_false(identical(fast_fit(d, burnin = 0, draws = 3, seed = 4,
                                  prior_scale = 5,
                                  keep_frequencies = TRUE)$frequencies,
                         base$frequencies))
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
  expect_s3_class(error, "brelmora_error_file")
  expect_match(conditionMessage(error), "blocked_chain2.bot", fixed = TRUE)
  expect_identical(error$argument, "trace_prefix")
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

test_that("a serial run shows a progress bar on the error stream and nothing else", {
  out <- capture.output(err <- capture.output(
    fit <- msa_bayes(small_data(), burnin = 30, draws = 20, seed = 1,
                     progress = TRUE), type = "message"))
  expect_identical(out, character())
  expect_match(paste(err, collapse = ""), "100%")
  quiet <- capture.output(err <- capture.output(
    fit_quiet <- fast_fit(small_data(), burnin = 30, draws = 20, seed = 1),
    type = "message"))
  expect_identical(c(quiet, err), character())
  expect_same_fit(fit_quiet, fit)
})

test_that("one pool held as a one-column matrix gives the fit of the vector", {
  d <- small_data()
  from_vector <- fast_fit(d, burnin = 3, draws = 4, seed = 2)
  expect_identical(fast_fit(pools_data(cbind(pool = d$pool), d$sources),
                            burnin = 3, draws = 4, seed = 2), from_vector)
  # The pool keeps its name, and the one-pool functions still get a vector.
  named <- fast_fit(pools_data(cbind(ground = d$pool), d$sources),
                    burnin = 3, draws = 4, seed = 2)
  expect_identical(named$settings$pools, "ground")
  expect_identical(named$data$pool, d$pool)
  expect_identical(dimnames(named$assignment)$pool, "ground")
  expect_identical(unique(msa_assign(named)$pool), "ground")
  expect_identical(named$contributions, from_vector$contributions)
})
