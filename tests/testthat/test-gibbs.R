# gibbs_msa and the sampler's .C entry: arguments, rejections, recording,
# trace files, continuation runs and repeatability.

pool <- c(a = 4, b = 3, c = 2)
rook <- matrix(c(6, 2, 1, 1, 3, 5), 3, 2,
               dimnames = list(c("a", "b", "c"), c("north", "south")))

test_that("draws have one row per recorded sweep and named columns", {
  set.seed(1)
  fit <- gibbs_msa(pool, rook, total = 50, burnin = 10, thin = 4)
  expect_s3_class(fit, "gibbs_msa")
  expect_equal(dim(fit$draws), c(10, 2 * 4))
  expect_equal(colnames(fit$draws),
               c("north", "south", "north:a", "north:b", "north:c",
                 "south:a", "south:b", "south:c"))
  expect_equal(rowSums(fit$contributions), rep(1, 10), tolerance = 1e-6)
  expect_equal(rowSums(fit$draws[, 3:5]), rep(1, 10), tolerance = 1e-6)
})

test_that("the same seed gives the same draws and the same trace files", {
  prefix <- tempfile("same")
  runs <- lapply(1:2, function(i) {
    set.seed(42)
    m <- gibbs_msa(pool, rook, total = 30, burnin = 5)$draws
    set.seed(42)
    gibbs_msa(pool, rook, total = 30, burnin = 5, trace_prefix = prefix)
    list(m = m, bot = readLines(paste0(prefix, ".bot")),
         frq = readLines(paste0(prefix, ".frq")))
  })
  expect_identical(runs[[1]], runs[[2]])
  set.seed(43)
  expect_false(identical(gibbs_msa(pool, rook, total = 30, burnin = 5)$draws, runs[[1]]$m))
})

test_that("trace files hold the draws of the matrix, one line per recorded sweep", {
  prefix <- tempfile("trace")
  set.seed(7)
  in_matrix <- gibbs_msa(pool, rook, total = 21, burnin = 1, thin = 5)
  set.seed(7)
  in_files <- gibbs_msa(pool, rook, total = 21, burnin = 1, thin = 5,
                        trace_prefix = prefix)
  expect_equal(in_files$draws, in_matrix$draws, tolerance = 1e-8)
  bot <- readLines(paste0(prefix, ".bot"))
  expect_length(bot, 4)
  expect_true(all(grepl("^([^ ]+ ){2}$", bot)))
  expect_true(all(grepl("^([^ ]+ ){6}$", readLines(paste0(prefix, ".frq")))))
})

test_that("trace files take every recorded sweep, the matrix whole rows only", {
  # total, burn-in, thin, draws in the files, rows of the matrix
  # (runs that would record nothing are refused; see below)
  cases <- rbind(c(10, 0, 1, 10, 10), c(11, 2, 3, 3, 3), c(7, 0, 3, 3, 2))
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    set.seed(i)
    files <- gibbs_msa(pool, rook, total = k[1], burnin = k[2], thin = k[3],
                       trace_prefix = tempfile("count"))
    set.seed(i)
    in_matrix <- gibbs_msa(pool, rook, total = k[1], burnin = k[2], thin = k[3])
    expect_equal(nrow(files$draws), k[4], info = paste(k, collapse = " "))
    expect_equal(nrow(in_matrix$draws), k[5], info = paste(k, collapse = " "))
    shared <- seq_len(min(k[4], k[5]))
    expect_equal(files$draws[shared, ], in_matrix$draws[shared, ], tolerance = 1e-8)
  }
})

test_that("a continuation run goes on from the last recorded draw", {
  set.seed(5)
  whole <- gibbs_msa(pool, rook, total = 15, burnin = 0)$draws
  set.seed(5)
  first <- gibbs_msa(pool, rook, total = 10, burnin = 0)
  expect_output(second <- gibbs_msa(pool, rook, total = 5, burnin = 0,
                                    continue_from = first, start = 2),
                "continuation run")
  expect_identical(unname(second$draws), unname(whole[11:15, ]))
})

test_that("a continuation run reads the last draw as doubles whatever its storage", {
  set.seed(5)
  first <- gibbs_msa(pool, rook, total = 3, burnin = 0)
  first$draws[] <- 0
  first$draws[3, ] <- c(1, 0, 1, 0, 0, 0, 1, 0)
  whole_numbers <- first
  storage.mode(whole_numbers$draws) <- "integer"
  run_from <- function(previous) {
    set.seed(6)
    capture.output(fit <- gibbs_msa(pool, rook, total = 3, burnin = 0,
                                    continue_from = previous))
    fit$draws
  }
  expect_identical(run_from(whole_numbers), run_from(first))
  as_text <- first
  storage.mode(as_text$draws) <- "character"
  expect_error(gibbs_msa(pool, rook, total = 3, burnin = 0, continue_from = as_text),
               "'continue_from' must have recorded draws")
})

test_that("start rules, priors and progress reach the sampler", {
  set.seed(3)
  expect_output(gibbs_msa(pool, rook, total = 25, burnin = 0, print_every = 10),
                "it. 0\nit. 10\nit. 20")
  expect_silent(gibbs_msa(pool, rook, total = 5, burnin = 0, start = "equal"))
  expect_silent(gibbs_msa(pool, rook, total = 5, burnin = 0, start = "south"))
  expect_silent(gibbs_msa(pool, rook, total = 5, burnin = 0, start = 1))
  # A heavy prior on the first rookery pulls its contribution up.
  set.seed(3)
  heavy <- gibbs_msa(pool, rook, total = 3000, burnin = 100,
                     contribution_prior = c(200, 1))
  expect_gt(mean(heavy$contributions[, 1]), 0.9)
})

test_that("runs the sampler rejects print its reason and stop", {
  cases <- list(
    list(args = list(rep(1, 101), matrix(1, 101, 2)),
         out = "# haplotypes \\(101\\) exceeds maximum \\(100\\)"),
    list(args = list(c(1, 1), matrix(1, 2, 101)),
         out = "# rookeries \\(101\\) exceeds maximum \\(100\\)"),
    list(args = list(pool, cbind(rook, empty = 0)),
         out = "Can't do Gibbs with all-missing loci \\.\\.\\."),
    list(args = list(pool, rook, start = 3), out = "startfval must be between 0 and R"),
    list(args = list(pool, rook, thin = 0), out = "thin \\(0\\) must be at least 1"),
    list(args = list(pool, rook, trace_prefix = file.path(tempdir(), "no-such-dir", "x")),
         out = "cannot create trace file .*no-such-dir/x\\.bot"),
    list(args = list(rep(1, 101), matrix(1, 101, 2), trace_prefix = tempfile("cap")),
         out = "# haplotypes \\(101\\) exceeds maximum \\(100\\)"))
  for (case in cases) {
    expect_output(expect_error(do.call(gibbs_msa, c(case$args, total = 20, burnin = 0)),
                               "did not run|do not hold the run's draws"), case$out)
  }
})

test_that("deviate errors in a sweep reach R as errors", {
  # gibbs_msa refuses these counts itself; the entry meets them in a sweep.
  expect_error(call_gibbswrap(3, 1, rook[, 1], pool, double(4 * 4)), "ncat <= 1")
  expect_error(call_gibbswrap(3, 2, rook, c(-1, 3, 2), double(4 * 8)), "n < 0")
})

test_that("arguments of the wrong type, length or shape are refused in R", {
  cases <- list(
    list(pool = "a", rookeries = rook, msg = "'pool' must be a vector of whole numbers"),
    list(pool = c(1, NA, 2), rookeries = rook, msg = "'pool'"),
    list(pool = c(1, 2.5, 2), rookeries = rook, msg = "'pool'"),
    list(pool = c(1, 2, 3e10), rookeries = rook, msg = "'pool'"),
    list(pool = pool, rookeries = c(1, 2, 3), msg = "'rookeries' must be a matrix"),
    list(pool = pool, rookeries = rook[1:2, ], msg = "one row per element of 'pool'"),
    list(pool = pool, rookeries = rook, total = c(10, 20), msg = "'total'"),
    list(pool = pool, rookeries = rook, thin = 1.5, msg = "'thin'"),
    list(pool = pool, rookeries = rook, burnin = -1, msg = "'burnin' must be at least 0"),
    list(pool = pool, rookeries = rook, prior_scale = "x", msg = "'prior_scale'"),
    list(pool = pool, rookeries = rook, contribution_prior = c(1, 1, 1),
         msg = "one value per rookery"),
    list(pool = pool, rookeries = rook, start = "middle", msg = "'start'"),
    list(pool = pool, rookeries = rook, start = 0, msg = "'start'"),
    list(pool = pool, rookeries = rook, continue_from = list(draws = 1),
         msg = "'continue_from'"),
    list(pool = pool, rookeries = rook, trace_prefix = c("a", "b"), msg = "'trace_prefix'"))
  for (case in cases) {
    msg <- case$msg
    case$msg <- NULL
    args <- utils::modifyList(list(total = 5, burnin = 0), case)
    expect_error(do.call(gibbs_msa, args), msg)
  }
  set.seed(1)
  other <- gibbs_msa(c(1, 2), matrix(1:4, 2), total = 5, burnin = 0)
  expect_error(gibbs_msa(pool, rook, total = 5, continue_from = other), "same haplotypes")
})

test_that("summary and print give means and credible intervals", {
  set.seed(11)
  fit <- gibbs_msa(pool, rook, total = 2000, burnin = 200)
  s <- summary(fit, level = 0.8)
  expect_equal(s$rookery, c("north", "south"))
  expect_equal(s$mean, unname(colMeans(fit$contributions)))
  expect_equal(s$lower, unname(apply(fit$contributions, 2, quantile, 0.1)))
  expect_equal(s$upper, unname(apply(fit$contributions, 2, quantile, 0.9)))
  expect_output(print(fit), "80%|95%")
  expect_output(print(fit), "north")
  expect_output(print(s), "80% credible intervals")
})

test_that("an R error at a sweep boundary closes the files with complete lines", {
  # An elapsed-time limit raises its R error where the sampler looks for a
  # user interrupt, between two sweeps; the same path as Ctrl-C.
  prefix <- tempfile("limit")
  set.seed(9)
  seed_before <- .Random.seed
  setTimeLimit(elapsed = 0.3, transient = TRUE)
  expect_error(gibbs_msa(pool, rook, total = 5e7, burnin = 0, trace_prefix = prefix),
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
  again <- gibbs_msa(pool, rook, total = length(bot), burnin = 0)
  expect_identical(.Random.seed, state_after)
  expect_equal(unname(again$draws[length(bot), 1:2]),
               as.numeric(strsplit(bot[length(bot)], " ")[[1]]), tolerance = 1e-8)
})

test_that("gibbswrap copies column-major matrices and leaves R's prior vector", {
  dprior <- c(-1, 7, 7)
  rooksamp <- matrix(c(5, 1, 2, 6, 3, 3), 2, 3)
  set.seed(2)
  out <- call_gibbswrap(2, 3, rooksamp, c(4, 4), double(4 * 9), dprior = dprior)
  expect_identical(out[[10]], c(-1, 7, 7))
  draws <- matrix(out$outmat, 4)
  expect_equal(rowSums(draws[, 1:3]), rep(1, 4), tolerance = 1e-6)
  # The same counts through gibbs_msa give the same chain.
  set.seed(2)
  fit <- gibbs_msa(c(4, 4), rooksamp, total = 4, burnin = 0)
  expect_identical(unname(fit$draws), draws)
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
  # SIGINT, as Ctrl-C sends it, half a second into a run that would take
  # minutes; the time limit only guards against a signal that never comes.
  system(sprintf("(sleep 0.5; kill -INT %d)", Sys.getpid()), wait = FALSE)
  setTimeLimit(elapsed = 60, transient = TRUE)
  outcome <- tryCatch(gibbs_msa(pool, rook, total = 5e7, burnin = 0, trace_prefix = prefix),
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
  gibbs_msa(pool, rook, total = length(bot), burnin = 0)
  expect_identical(.Random.seed, state_after)
})

test_that("a run that would record no draws is refused before it starts", {
  cases <- list(
    list(total = 10, burnin = 10, thin = 1, trace = FALSE),
    list(total = 12, burnin = 10, thin = 3, trace = FALSE),
    list(total = 0, burnin = 0, thin = 1, trace = FALSE),
    list(total = 4, burnin = 9, thin = 1, trace = FALSE),
    list(total = 10, burnin = 10, thin = 1, trace = TRUE),
    list(total = 0, burnin = 0, thin = 1, trace = TRUE)
  )
  for (case in cases) {
    prefix <- if (case$trace) tempfile("none") else NULL
    set.seed(4)
    before <- .Random.seed
    expect_error(gibbs_msa(pool, rook, total = case$total, burnin = case$burnin,
                           thin = case$thin, trace_prefix = prefix),
                 "the run would record no draws")
    expect_identical(.Random.seed, before)
  }
  # A start the sampler would refuse no longer passes unnoticed.
  expect_error(gibbs_msa(pool, rook, total = 5, burnin = 5, start = 3),
               "record no draws")
  # One recorded sweep is enough for trace files, whatever thin is.
  fit <- gibbs_msa(pool, rook, total = 12, burnin = 10, thin = 3,
                   trace_prefix = tempfile("one"))
  expect_identical(nrow(fit$draws), 1L)
})
