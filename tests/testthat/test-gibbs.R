# msa_gibbs and the sampler's entries: recording, last states and
# continuation, trace files, rejections, summaries and repeatability.

pool <- c(a = 4, b = 3, c = 2)
rook <- matrix(c(6, 2, 1, 1, 3, 5), 3, 2,
               dimnames = list(c("a", "b", "c"), c("north", "south")))

test_that("draws have one row per recorded sweep and named columns", {
  set.seed(1)
  fit <- msa_gibbs(pool, rook, total = 50, burnin = 10, thin = 4)
  expect_s3_class(fit, "msa_gibbs")
  expect_equal(dim(fit$draws), c(10, 2 * 4))
  expect_equal(colnames(fit$draws),
               c("north", "south", "north:a", "north:b", "north:c",
                 "south:a", "south:b", "south:c"))
  expect_identical(fit$contributions, fit$draws[, 1:2])
  expect_equal(unname(rowSums(fit$contributions)), rep(1, 10), tolerance = 1e-6)
  expect_equal(unname(rowSums(fit$draws[, 3:5])), rep(1, 10), tolerance = 1e-6)
  # Unnamed counts get names of their own.
  set.seed(1)
  plain <- msa_gibbs(unname(pool), unname(rook), total = 3, burnin = 0)
  expect_identical(colnames(plain$draws)[c(1, 2, 8)], c("S1", "S2", "S2:H3"))
})

test_that("every recorded sweep is a row, the last one too, and the last state is the last sweep's", {
  # total, burn-in, thin: the recorded sweeps are burnin, burnin + thin,
  # ... below total, whether or not thin divides total - burnin.
  cases <- rbind(c(10, 0, 1), c(11, 2, 3), c(7, 0, 3), c(8, 0, 3),
                 c(12, 10, 3), c(6, 6, 1), c(4, 9, 1), c(0, 0, 1))
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    info <- paste(k, collapse = " ")
    set.seed(i)
    every <- every_sweep(pool, rook, max(k[1], 1))
    set.seed(i)
    fit <- msa_gibbs(pool, rook, total = k[1], burnin = k[2], thin = k[3])
    recorded <- if (k[2] < k[1]) seq(k[2], k[1] - 1, by = k[3]) else integer()
    expect_identical(unname(fit$draws), every[recorded + 1, , drop = FALSE],
                     info = info)
    if (k[1] > 0) {
      expect_identical(unname(c(fit$last$fval, fit$last$rookfreqval)),
                       every[k[1], ], info = info)
    }
  }
})

test_that("a run of no sweeps hands back its start", {
  set.seed(2)
  fit <- msa_gibbs(pool, rook, total = 0, burnin = 0, start = "south")
  expect_identical(dim(fit$draws), c(0L, 8L))
  expect_equal(unname(fit$last$fval), c(0.05, 0.95), tolerance = 1e-7)
  expect_equal(sum(fit$last$rookfreqval[1:3]), 1, tolerance = 1e-6)
  expect_identical(names(fit$last$fval), c("north", "south"))
})

test_that("a continuation goes on exactly from the last state, recorded or not", {
  set.seed(5)
  whole <- every_sweep(pool, rook, 15)
  # First runs that end on a recorded sweep, on one that is not, and on a
  # burn-in that records nothing.
  firsts <- list(list(burnin = 0, thin = 1), list(burnin = 0, thin = 4),
                 list(burnin = 10, thin = 1))
  for (first_args in firsts) {
    set.seed(5)
    first <- do.call(msa_gibbs, c(list(pool, rook, total = 10), first_args))
    expect_silent(second <- msa_gibbs(pool, rook, total = 5, burnin = 0,
                                      continue_from = first, start = 2))
    expect_identical(unname(second$draws), whole[11:15, ],
                     info = paste(first_args, collapse = " "))
  }
})

test_that("start rules, priors and progress reach the sampler", {
  set.seed(3)
  expect_output(msa_gibbs(pool, rook, total = 25, burnin = 0, print_every = 10),
                "it. 0\nit. 10\nit. 20")
  expect_silent(msa_gibbs(pool, rook, total = 5, burnin = 0, start = "equal"))
  set.seed(3)
  equal <- msa_gibbs(pool, rook, total = 0, burnin = 0, start = "equal")
  expect_equal(unname(equal$last$fval), c(0.5, 0.5))
  by_name <- msa_gibbs(pool, rook, total = 0, burnin = 0, start = "north")
  expect_equal(unname(by_name$last$fval), c(0.95, 0.05), tolerance = 1e-7)
  # A heavy prior on the first source pulls its contribution up.
  set.seed(3)
  heavy <- msa_gibbs(pool, rook, total = 3000, burnin = 100,
                     contrib_prior = c(200, 1))
  expect_gt(mean(heavy$contributions[, 1]), 0.9)
})

test_that("each run the sampler rejects raises its own message, printing nothing", {
  blocked <- tempfile("blocked")
  dir.create(paste0(blocked, ".bot"))
  cases <- list(
    list(args = list(rep(1, 101), matrix(1, 101, 2)), status = 1L,
         message = "# haplotypes (101) exceeds maximum (100)"),
    list(args = list(c(1, 1), matrix(1, 2, 101)), status = 1L,
         message = "# rookeries (101) exceeds maximum (100)"),
    list(args = list(pool, cbind(rook, empty = 0)), status = 2L,
         message = "Can't do Gibbs with all-missing loci ..."),
    list(args = list(pool, rook, start = 3), status = 3L,
         message = "startfval must be between 0 and R"),
    list(args = list(pool, rook, trace_prefix = blocked), status = 5L,
         message = paste0(blocked, ".bot")))
  for (case in cases) {
    error <- NULL
    printed <- capture.output(error <- tryCatch(
      do.call(msa_gibbs, c(case$args, total = 20, burnin = 0)),
      error = function(e) e))
    expect_s3_class(error, "brelmora_error_sampler")
    expect_identical(error$status, case$status)
    expect_null(error$argument)
    if (case$status == 5L) {
      expect_match(conditionMessage(error), case$message, fixed = TRUE)
    } else {
      expect_identical(conditionMessage(error), case$message)
    }
    expect_identical(printed, character())
  }
})

test_that("a trace prefix longer than the sampler takes is refused, touching no file", {
  dir <- tempfile("long")
  dir.create(dir)
  limit <- brelmora:::library_capacity("prefix_bytes")
  long <- file.path(dir, strrep("p", limit + 20 - nchar(dir) - 1))
  expect_identical(nchar(long, type = "bytes"), limit + 20L)
  # A file named by the prefix cut to the limit, as a truncating writer
  # would open it, is left as it was.
  unrelated <- paste0(substr(long, 1, limit), ".bot")
  writeLines("keep me", unrelated)
  set.seed(1)
  before <- .Random.seed
  error <- tryCatch(msa_gibbs(pool, rook, total = 5, burnin = 0,
                              trace_prefix = long), error = function(e) e)
  expect_s3_class(error, "brelmora_error_argument")
  expect_identical(error$argument, "trace_prefix")
  expect_identical(readLines(unrelated), "keep me")
  expect_identical(list.files(dir), basename(unrelated))
  expect_identical(.Random.seed, before)
  # A prefix of exactly the limit is taken.
  exact <- substr(long, 1, limit)
  fit <- msa_gibbs(pool, rook, total = 5, burnin = 0, trace_prefix = exact)
  expect_length(readLines(paste0(exact, ".frq")), 5)
})

test_that("trace files hold the recorded draws, one line per recorded sweep", {
  prefix <- tempfile("trace")
  set.seed(7)
  fit <- msa_gibbs(pool, rook, total = 21, burnin = 1, thin = 6,
                   trace_prefix = prefix)
  set.seed(7)
  expect_identical(msa_gibbs(pool, rook, total = 21, burnin = 1, thin = 6)$draws,
                   fit$draws)
  bot <- readLines(paste0(prefix, ".bot"))
  frq <- readLines(paste0(prefix, ".frq"))
  expect_length(bot, 4)
  expect_true(all(grepl("^([^ ]+ ){2}$", bot)))
  expect_true(all(grepl("^([^ ]+ ){6}$", frq)))
  from_files <- cbind(do.call(rbind, lapply(strsplit(bot, " "), as.numeric)),
                      do.call(rbind, lapply(strsplit(frq, " "), as.numeric)))
  expect_equal(from_files, unname(fit$draws), tolerance = 1e-9)
})

test_that("a trace prefix starting with ~ names files in the home directory", {
  with_temporary_home(function(home) {
    set.seed(1)
    fit <- msa_gibbs(pool, rook, total = 3, burnin = 0, trace_prefix = "~/run")
    expect_setequal(list.files(home), c("run.bot", "run.frq"))
    expect_identical(fit$settings$trace_prefix, file.path(home, "run"))
  })
})

test_that("the same seed gives the same draws, another seed others", {
  set.seed(42)
  a <- msa_gibbs(pool, rook, total = 30, burnin = 5)
  set.seed(42)
  expect_identical(msa_gibbs(pool, rook, total = 30, burnin = 5), a)
  set.seed(43)
  expect_false(identical(msa_gibbs(pool, rook, total = 30, burnin = 5)$draws,
                         a$draws))
})

test_that("deviate errors in a sweep of the .C entry reach R as classed errors", {
  # msa_gibbs refuses these counts itself; the entry meets them in a sweep.
  expect_error(call_gibbswrap(3, 1, rook[, 1], pool, double(4 * 4)), "ncat <= 1",
               class = "brelmora_error_sampler")
  expect_error(call_gibbswrap(3, 2, rook, c(-1, 3, 2), double(4 * 8)), "n < 0",
               class = "brelmora_error_sampler")
})

test_that("the .C and the .Call entries run the same chain", {
  dprior <- c(-1, 7, 7)
  rooksamp <- matrix(c(5, 1, 2, 6, 3, 3), 2, 3)
  set.seed(2)
  out <- call_gibbswrap(2, 3, rooksamp, c(4, 4), double(4 * 9), dprior = dprior)
  expect_identical(out[[10]], c(-1, 7, 7))
  draws <- matrix(out$outmat, 4)
  after_c <- .Random.seed
  set.seed(2)
  fit <- msa_gibbs(c(4, 4), rooksamp, total = 4, burnin = 0)
  expect_identical(unname(fit$draws), draws)
  expect_identical(.Random.seed, after_c)
})

test_that("summary and print give the posterior summary of the contributions", {
  set.seed(11)
  fit <- msa_gibbs(pool, rook, total = 2000, burnin = 200)
  s <- summary(fit, level = 0.8)
  expect_s3_class(s, "summary.msa_gibbs")
  expect_identical(names(s), c("source", "estimate", "sd", "median", "lower",
                               "upper"))
  expect_identical(s$source, c("north", "south"))
  contributions <- unname(fit$contributions)
  expect_equal(s$estimate, colMeans(contributions))
  expect_equal(s$sd, apply(contributions, 2, sd))
  expect_equal(s$median, apply(contributions, 2, median))
  expect_equal(s$lower, apply(contributions, 2, quantile, 0.1, names = FALSE))
  expect_equal(s$upper, apply(contributions, 2, quantile, 0.9, names = FALSE))
  expect_output(print(fit), "2000 sweeps, burn-in 200, thinning 1")
  expect_output(print(fit), "north")
  expect_output(print(s), "80% credible intervals")
  nothing <- msa_gibbs(pool, rook, total = 3, burnin = 3)
  expect_output(print(nothing), "0 recorded draws")
  expect_error(summary(nothing), "no recorded draws",
               class = "brelmora_error_argument")
})

test_that("an R error at a sweep boundary closes the files with complete lines", {
  # An elapsed-time limit raises its R error where the sampler looks for a
  # user interrupt, between two sweeps; the same path as Ctrl-C.
  prefix <- tempfile("limit")
  set.seed(9)
  seed_before <- .Random.seed
  setTimeLimit(elapsed = 0.3, transient = TRUE)
  expect_error(msa_gibbs(pool, rook, total = 2e6, burnin = 0, trace_prefix = prefix),
               "elapsed time limit")
  setTimeLimit()
  state_after <- .Random.seed
  bot <- readLines(paste0(prefix, ".bot"))
  frq <- readLines(paste0(prefix, ".frq"))
  expect_gt(length(bot), 0)
  expect_length(frq, length(bot))
  expect_true(all(grepl("^([^ ]+ ){2}$", bot)))
  expect_true(all(grepl("^([^ ]+ ){6}$", frq)))
  open_files <- Sys.readlink(list.files("/proc/self/fd", full.names = TRUE))
  expect_false(any(grepl(basename(prefix), open_files, fixed = TRUE)))
  # The generator is left where a run of exactly those sweeps leaves it.
  assign(".Random.seed", seed_before, envir = globalenv())
  again <- msa_gibbs(pool, rook, total = length(bot), burnin = 0)
  expect_identical(.Random.seed, state_after)
  expect_equal(unname(again$draws[length(bot), 1:2]),
               as.numeric(strsplit(bot[length(bot)], " ")[[1]]), tolerance = 1e-8)
})

test_that("gibbswrap leaves outmat alone for trace files and for rejected sizes", {
  prefix <- tempfile("wrap")
  out <- call_gibbswrap(3, 2, rook, pool, -1, to_files = 1L, prefix = prefix)
  expect_identical(out$outmat, -1)
  expect_length(readLines(paste0(prefix, ".bot")), 4)
  expect_output(out <- call_gibbswrap(101, 2, matrix(1L, 101, 2), rep(1L, 101),
                                      rep(-2, 4 * 2 * 102)),
                "exceeds maximum")
  expect_true(all(out$outmat == -2))
})

test_that("a user interrupt stops a run between sweeps and R carries on", {
  skip_on_os("windows")
  prefix <- tempfile("interrupt")
  set.seed(21)
  seed_before <- .Random.seed
  # SIGINT, as Ctrl-C sends it, once the run has written its first trace
  # lines (a fixed delay may fire before a slow start reaches the sampler),
  # into a run that would take seconds; the time limit only guards against
  # a signal that never comes.
  system(sprintf(paste("(for i in $(seq 600); do [ -s '%s.bot' ] && break;",
                       "sleep 0.05; done; kill -INT %d)"),
                 prefix, Sys.getpid()), wait = FALSE)
  setTimeLimit(elapsed = 90, transient = TRUE)
  outcome <- tryCatch(msa_gibbs(pool, rook, total = 2e6, burnin = 0, trace_prefix = prefix),
                      interrupt = function(cond) "interrupted")
  setTimeLimit()
  expect_identical(outcome, "interrupted")
  state_after <- .Random.seed
  bot <- readLines(paste0(prefix, ".bot"))
  expect_gt(length(bot), 0)
  expect_length(readLines(paste0(prefix, ".frq")), length(bot))
  expect_true(all(grepl("^([^ ]+ ){2}$", bot)))
  open_files <- Sys.readlink(list.files("/proc/self/fd", full.names = TRUE))
  expect_false(any(grepl(basename(prefix), open_files, fixed = TRUE)))
  assign(".Random.seed", seed_before, envir = globalenv())
  msa_gibbs(pool, rook, total = length(bot), burnin = 0)
  expect_identical(.Random.seed, state_after)
})
