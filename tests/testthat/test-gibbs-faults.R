# The sampler under faults from outside: a SIGINT to the R process running
# it, trace files whose directory goes away, and writes that fail. Runs
# that must be disturbed happen in a child R process, so that the test's own
# R is never at risk.

pool <- c(4, 3, 2)
rook <- matrix(c(6, 2, 1, 1, 3, 5), 3, 2)
bot_line <- "^([^ ]+ ){2}$"
frq_line <- "^([^ ]+ ){6}$"

# Starts Rscript on the lines of code in the background, in dir, with the
# library paths of this R; the child's exit status lands in dir/status.
start_child <- function(code, dir, shell_setup = "") {
  script <- file.path(dir, "child.R")
  writeLines(c("suppressPackageStartupMessages(library(brelmora))",
               sprintf("dir <- %s", deparse(dir)), code), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  command <- sprintf("%s %s --vanilla %s >%s 2>&1; echo $? >%s", shell_setup,
                     shQuote(rscript), shQuote(script),
                     shQuote(file.path(dir, "output")),
                     shQuote(file.path(dir, "status")))
  libraries <- paste(.libPaths(), collapse = .Platform$path.sep)
  system2("sh", c("-c", shQuote(command)), wait = FALSE,
          env = paste0("R_LIBS=", shQuote(libraries)))
}

# Waits until file exists and is not empty, at most timeout seconds.
wait_for_file <- function(file, timeout) {
  deadline <- Sys.time() + timeout
  while (!(file.exists(file) && file.size(file) > 0)) {
    if (Sys.time() > deadline) return(FALSE)
    Sys.sleep(0.05)
  }
  TRUE
}

# Waits until done() is TRUE, at most timeout seconds.
wait_for <- function(done, timeout) {
  deadline <- Sys.time() + timeout
  while (!done()) {
    if (Sys.time() > deadline) return(FALSE)
    Sys.sleep(0.05)
  }
  TRUE
}

child_status <- function(dir, timeout = 120) {
  status_file <- file.path(dir, "status")
  if (!wait_for_file(status_file, timeout)) return(NA_integer_)
  Sys.sleep(0.05)  # the line end
  as.integer(readLines(status_file, warn = FALSE))
}

test_that("SIGINT to an R process running the sampler interrupts the run, not R", {
  skip_on_os("windows")
  dir <- tempfile("sigint")
  dir.create(dir)
  start_child(c(
    "set.seed(21)",
    "before <- .Random.seed",
    "writeLines(as.character(Sys.getpid()), file.path(dir, 'pid'))",
    "pool <- c(4, 3, 2); rook <- matrix(c(6, 2, 1, 1, 3, 5), 3, 2)",
    "outcome <- tryCatch(msa_gibbs(pool, rook, total = 4e6, burnin = 0,",
    "                              trace_prefix = file.path(dir, 'trace')),",
    "                    interrupt = function(cond) 'interrupted')",
    "after <- .Random.seed",
    "# R carries on after the interrupt: a short run still works.",
    "more <- msa_gibbs(pool, rook, total = 3, burnin = 0)",
    "saveRDS(list(outcome = outcome, before = before, after = after,",
    "             more = nrow(more$draws)), file.path(dir, 'result.rds'))"),
    dir)
  # The signal comes once the run has written draws to its trace files.
  expect_true(wait_for_file(file.path(dir, "trace.bot"), 60))
  pid <- as.integer(readLines(file.path(dir, "pid")))
  Sys.sleep(0.2)
  tools::pskill(pid, tools::SIGINT)
  status <- child_status(dir)
  if (!identical(status, 0L)) tools::pskill(pid, tools::SIGKILL)
  expect_identical(status, 0L, info = paste(readLines(file.path(dir, "output")), collapse = "\n"))
  result <- readRDS(file.path(dir, "result.rds"))
  expect_identical(result$outcome, "interrupted")
  expect_identical(result$more, 3L)
  bot <- readLines(file.path(dir, "trace.bot"))
  frq <- readLines(file.path(dir, "trace.frq"))
  expect_gt(length(bot), 0)
  expect_length(frq, length(bot))
  expect_true(all(grepl(bot_line, bot)))
  expect_true(all(grepl(frq_line, frq)))
  # The saved state is the generator's after exactly the recorded sweeps:
  # replaying them from the same seed ends in the same state.
  expect_false(identical(result$after, result$before))
  assign(".Random.seed", result$before, envir = globalenv())
  replay <- msa_gibbs(pool, rook, total = length(bot), burnin = 0)
  expect_identical(.Random.seed, result$after)
  expect_equal(unname(replay$draws[length(bot), 1:2]),
               as.numeric(strsplit(bot[length(bot)], " ")[[1]]), tolerance = 1e-6)
})

test_that("a run whose trace directory is removed midway still returns all its draws", {
  skip_on_os("windows")
  dir <- tempfile("vanishing")
  dir.create(dir)
  prefix <- file.path(dir, "trace")
  # The directory goes once the first draws have reached the file; the open
  # files live on unnamed, and the draws come from the sampler's matrix.
  system(sprintf("(while [ ! -s %s ]; do sleep 0.02; done; rm -rf %s) >/dev/null 2>&1",
                 shQuote(paste0(prefix, ".bot")), shQuote(dir)), wait = FALSE)
  set.seed(3)
  fit <- msa_gibbs(pool, rook, total = 3e5, burnin = 0, trace_prefix = prefix)
  expect_identical(nrow(fit$draws), 300000L)
  set.seed(3)
  expect_identical(msa_gibbs(pool, rook, total = 3e5, burnin = 0)$draws,
                   fit$draws)
  expect_true(wait_for(function() !dir.exists(dir), 10))
})

test_that("a write to a full device is reported, not ignored", {
  skip_if_not(file.exists("/dev/full"))
  prefix <- tempfile("full")
  # The sampler creates its files with "w", which follows the links.
  file.symlink("/dev/full", paste0(prefix, ".bot"))
  expect_output(call_gibbswrap(3, 2, rook, pool, -1, total = 2000L, to_files = 1L,
                               prefix = prefix),
                sprintf("error writing trace file .*%s\\.bot", basename(prefix)))
  expect_length(readLines(paste0(prefix, ".frq")), 2000)
  # Through msa_gibbs the failure is the run's error, and nothing is printed.
  set.seed(1)
  printed <- capture.output(error <- tryCatch(
    msa_gibbs(pool, rook, total = 2000, burnin = 0, trace_prefix = prefix),
    error = function(e) e))
  expect_s3_class(error, "brelmora_error_sampler")
  expect_identical(error$status, 7L)
  expect_match(conditionMessage(error),
               sprintf("error writing trace file .*%s\\.bot", basename(prefix)))
  expect_identical(printed, character())
})

test_that("a trace file that reaches the file size limit makes msa_gibbs fail", {
  skip_on_os("windows")
  dir <- tempfile("fsize")
  dir.create(dir)
  # Beyond the limit of 16 blocks a write fails (SIGXFSZ is ignored, so it
  # does not end the process), as on a full disk.
  start_child(c(
    "pool <- c(4, 3, 2); rook <- matrix(c(6, 2, 1, 1, 3, 5), 3, 2)",
    "set.seed(1)",
    "printed <- capture.output(error <- tryCatch({",
    "  msa_gibbs(pool, rook, total = 20000, burnin = 0,",
    "            trace_prefix = file.path(dir, 'trace')); NULL",
    "}, error = function(e) e))",
    "saveRDS(list(error = error, printed = printed), file.path(dir, 'result.rds'))"),
    dir, shell_setup = "trap '' XFSZ; ulimit -f 16;")
  expect_identical(child_status(dir), 0L)
  result <- readRDS(file.path(dir, "result.rds"))
  expect_s3_class(result$error, "brelmora_error_sampler")
  expect_identical(result$error$status, 7L)
  expect_match(conditionMessage(result$error),
               "error writing trace file .*trace\\.(bot|frq)")
  expect_identical(result$printed, character())
})
