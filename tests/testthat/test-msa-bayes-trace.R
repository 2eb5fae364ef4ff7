# Trace files: one pair per chain, holding exactly that chain's draws.

read_trace <- function(file) {
  lines <- readLines(file)
  expect_true(all(grepl(" $", lines)))
  do.call(rbind, lapply(strsplit(trimws(lines), " "), as.numeric))
}

test_that("each chain's trace files hold its draws and nothing else", {
  prefix <- file.path(tempdir(), "fit")
  d <- example_data()
  for (thin in c(1, 4)) {
    traced <- fast_fit(d, burnin = 3, draws = 6, thin = thin, seed = 13,
                       trace_prefix = prefix, keep_frequencies = TRUE)
    # Writing the files changes nothing in the fit.
    expect_same_fit(traced, fast_fit(d, burnin = 3, draws = 6, thin = thin,
                                     seed = 13, keep_frequencies = TRUE),
                    info = thin)
    for (k in 1:4) {
      files <- paste0(prefix, "_chain", k, c(".bot", ".frq"))
      bot <- read_trace(files[1])
      frq <- read_trace(files[2])
      expect_equal(dim(bot), c(6, 4))
      expect_equal(dim(frq), c(6, 40))
      expect_equal(bot, unname(unclass(traced$contributions[[k]]))[, ], tolerance = 1e-8)
      expect_equal(frq, unname(unclass(traced$frequencies[[k]]))[, ], tolerance = 1e-8)
    }
  }
})

test_that("one pool's trace files are those of the one-pool sampler", {
  prefix <- file.path(tempdir(), "same")
  d <- example_data()
  fast_fit(d, chains = 1, burnin = 5, draws = 4, thin = 2, seed = 3,
           trace_prefix = prefix)
  with_stream(chain_stream(3, 1), function() {
    call_gibbs_run(d$pool, d$sources, total = 13, burnin = 6, thin = 2,
                   start = 1L, prefix = file.path(tempdir(), "gibbs"))
  })
  for (ext in c(".bot", ".frq")) {
    expect_identical(readBin(paste0(prefix, "_chain1", ext), "raw", 1e5),
                     readBin(file.path(tempdir(), paste0("gibbs", ext)), "raw", 1e5),
                     info = ext)
  }
})

test_that("with several pools each line holds every pool's contributions", {
  prefix <- file.path(tempdir(), "pools")
  fit <- fast_fit(three_pools(), chains = 2, burnin = 2, draws = 5, seed = 9,
                  trace_prefix = prefix)
  for (k in 1:2) {
    bot <- read_trace(paste0(prefix, "_chain", k, ".bot"))
    expect_equal(dim(bot), c(5, 12))
    expect_equal(bot, unname(unclass(fit$contributions[[k]]))[, ], tolerance = 1e-8)
  }
})

test_that("a traced fit continues like any other", {
  prefix <- file.path(tempdir(), "cont")
  d <- small_data()
  traced <- fast_fit(d, burnin = 2, draws = 4, thin = 3, seed = 6,
                     trace_prefix = prefix)
  expect_same_fit(update(traced, draws = 5, progress = FALSE),
                  fast_fit(d, burnin = 2, draws = 9, thin = 3, seed = 6))
  # update writes no trace files: the old ones stay as they were.
  expect_length(readLines(paste0(prefix, "_chain1.bot")), 4)
})

test_that("a relative prefix names files in the working directory", {
  dir <- tempfile("wd")
  dir.create(dir)
  old <- setwd(dir)
  on.exit(setwd(old))
  fast_fit(small_data(), burnin = 0, draws = 2, seed = 1, trace_prefix = "rel")
  expect_setequal(list.files(dir), c("rel_chain1.bot", "rel_chain1.frq",
                                     "rel_chain2.bot", "rel_chain2.frq"))
})

test_that("a trace prefix too long for a chain's files is refused before any file is written", {
  dir <- tempfile("long")
  dir.create(dir)
  dir <- normalizePath(dir)
  limit <- brelmora:::library_capacity("prefix_bytes")
  # "_chain1" makes the first chain's name 7 bytes longer than the prefix.
  fits <- file.path(dir, strrep("p", limit - 7 - nchar(dir) - 1))
  too_long <- paste0(fits, "q")
  set.seed(1)
  before <- .Random.seed
  error <- tryCatch(fast_fit(small_data(), burnin = 1, draws = 2, seed = 1,
                             trace_prefix = too_long), error = function(e) e)
  expect_s3_class(error, "brelmora_error_argument")
  expect_identical(error$argument, "trace_prefix")
  expect_identical(list.files(dir), character())
  expect_identical(.Random.seed, before)
  fast_fit(small_data(), burnin = 1, draws = 2, seed = 1, trace_prefix = fits)
  expect_setequal(list.files(dir), paste0(basename(fits), "_chain", c(1, 1, 2, 2),
                                          c(".bot", ".frq")))
})

test_that("a trace prefix starting with ~ names files in the home directory", {
  with_temporary_home(function(home) {
    fast_fit(small_data(), burnin = 0, draws = 2, seed = 1, trace_prefix = "~/fit")
    expect_setequal(list.files(home), c("fit_chain1.bot", "fit_chain1.frq",
                                        "fit_chain2.bot", "fit_chain2.frq"))
  })
})

test_that("a run whose trace files cannot be written whole leaves the old ones as they were", {
  skip_on_os("windows")
  # Old trace files of a short run; the long run's pass a limit of 64 kB.
  cases <- list(
    list(run = "msa_gibbs(c(4, 3, 2), matrix(c(6, 2, 1, 1, 3, 5), 3, 2), total = %d, burnin = 0, trace_prefix = file.path(dir, 'trace'))",
         failed = "^error writing trace file .*/trace\\.bot",
         # The one-pool sampler's run ends with its status.
         class = "brelmora_error_sampler", fields = list(status = 7L)),
    list(run = "msa_bayes(msa_data(c(4, 3, 2), matrix(c(6, 2, 1, 1, 3, 5), 3, 2)), burnin = 0, draws = %d, seed = 1, progress = FALSE, trace_prefix = file.path(dir, 'trace'))",
         failed = "^error writing trace file .*/trace_chain1\\.bot",
         class = "brelmora_error_file", fields = list(argument = "trace_prefix")))
  for (case in cases) {
    dir <- tempfile("tracefull")
    dir.create(dir)
    eval(parse(text = sprintf(case$run, 3L)))
    before <- directory_contents(dir)
    error <- run_with_file_limit(c(
      sprintf("result <- tryCatch(%s, error = function(e) e)", sprintf(case$run, 20000L))),
      dir, kilobytes = 64)
    expect_s3_class(error, case$class)
    expect_identical(unclass(error)[names(case$fields)], case$fields, info = case$run)
    expect_match(conditionMessage(error), case$failed)
    expect_identical(directory_contents(dir), before, info = case$run)
  }
})

test_that("an interrupted run leaves trace files it would replace as they were", {
  prefix <- tempfile("kept")
  pool <- c(4, 3, 2)
  rook <- matrix(c(6, 2, 1, 1, 3, 5), 3, 2)
  set.seed(2)
  msa_gibbs(pool, rook, total = 3, burnin = 0, trace_prefix = prefix)
  files <- paste0(prefix, c(".bot", ".frq"))
  before <- lapply(files, readLines)
  setTimeLimit(elapsed = 0.3, transient = TRUE)
  expect_error(msa_gibbs(pool, rook, total = 2e6, burnin = 0, trace_prefix = prefix),
               "elapsed time limit")
  setTimeLimit()
  expect_identical(lapply(files, readLines), before)
  expect_setequal(list.files(dirname(prefix), basename(prefix)), basename(files))
})
