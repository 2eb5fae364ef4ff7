example_draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)

test_that("msa_write_coda writes the index and output lines of a matrix", {
  base <- tempfile("coda")
  files <- msa_write_coda(example_draws, base)
  expect_equal(files, paste0(base, c(".ind", ".out")))
  expect_identical(readLines(files[1]), c("var1 1 3", "var2 4 6", "var3 7 9"))
  expect_identical(readLines(files[2]), c(
    "1 0.25", "2 0.5", "3 0.75",
    "1 1", "2 2", "3 3",
    "1 0.1", "2 0.2", "3 0.3"))
  expect_identical(readBin(files[1], "raw", 100)[1:9],
                   charToRaw("var1 1 3\n"))
})

test_that("coda reads back the draws, their names and iterations", {
  skip_if_not_installed("coda")
  set.seed(2)
  draws <- matrix(rnorm(40 * 8, sd = 10), nrow = 40)
  base <- tempfile("coda")
  msa_write_coda(draws, base)
  x <- coda::read.coda(paste0(base, ".out"), paste0(base, ".ind"),
                       quiet = TRUE)
  expect_identical(coda::varnames(x), paste0("var", 1:8))
  expect_equal(as.numeric(time(x)), 1:40)
  expect_identical(unname(unclass(x))[, ], draws)
})

test_that("no variables give empty files, and no draws are refused, writing nothing", {
  base <- tempfile("coda")
  writeLines("old", paste0(base, ".ind"))
  msa_write_coda(matrix(numeric(0), nrow = 5, ncol = 0), base)
  expect_identical(file.size(paste0(base, c(".ind", ".out"))), c(0, 0))

  writeLines("old", paste0(base, ".ind"))
  for (columns in c(3, .Machine$integer.max - 1)) {
    error <- expect_error(
      msa_write_coda(matrix(numeric(0), nrow = 0, ncol = columns), base),
      "'x' has no draws", class = "brelmora_error_argument")
    expect_identical(error$argument, "x")
  }
  expect_identical(readLines(paste0(base, ".ind")), "old")
  expect_identical(file.size(paste0(base, ".out")), 0)
})

test_that("a base name in a missing directory is refused, writing nothing", {
  nowhere <- file.path(tempfile("missing"), "draws")
  expect_error(msa_write_coda(example_draws, nowhere),
               "the directory of 'base' does not exist",
               class = "brelmora_error_argument")
  expect_false(file.exists(paste0(nowhere, ".ind")))
})

test_that("values that are not finite are written as R spells them", {
  base <- tempfile("coda")
  msa_write_coda(matrix(c(NA, NaN, Inf, -Inf, -0, 1.5), ncol = 1), base)
  expect_identical(readLines(paste0(base, ".out")),
                   c("1 NA", "2 NaN", "3 Inf", "4 -Inf", "5 -0", "6 1.5"))
})

test_that("files that cannot be opened or written are file errors", {
  base <- tempfile("coda")
  # A directory in place of the output file cannot be opened for writing.
  dir.create(paste0(base, ".out"))
  expect_error(msa_write_coda(example_draws, base),
               paste0("Can't open output file ", base, ".out"), fixed = TRUE,
               class = "brelmora_error_file")
  expect_identical(file.size(paste0(base, ".ind")), 0)

  skip_if_not(file.access("/dev/full", 2) == 0, "no /dev/full")
  full <- tempfile("coda")
  file.symlink("/dev/full", paste0(full, ".out"))
  expect_error(msa_write_coda(example_draws, full),
               paste0("Can't write output file ", full, ".out"), fixed = TRUE,
               class = "brelmora_error_file")
  expect_identical(readLines(paste0(full, ".ind")),
                   c("var1 1 3", "var2 4 6", "var3 7 9"))
})

test_that("a long write stops at an interrupt, leaving the old files as they were", {
  # Ten million lines take seconds; the elapsed-time limit raises its error
  # where the writer looks for a user interrupt.
  base <- tempfile("coda")
  old <- msa_write_coda(example_draws, base)
  before <- lapply(old, readBin, what = "raw", n = 1e4)
  many <- matrix(0.5, nrow = 1e7, ncol = 1)
  setTimeLimit(elapsed = 0.3, transient = TRUE)
  expect_error(msa_write_coda(many, base), "elapsed time limit")
  setTimeLimit()
  expect_identical(lapply(old, readBin, what = "raw", n = 1e4), before)
  expect_setequal(list.files(dirname(base), basename(base)), basename(old))
  open_files <- Sys.readlink(list.files("/proc/self/fd", full.names = TRUE))
  expect_false(any(grepl(basename(base), open_files, fixed = TRUE)))
  unlink(old)
})

test_that("every double reads back as the same double, the tiny and the huge too", {
  values <- c(1e-300, 4.9e-7, 1e-7, -2.5e-8, 1 / 3, pi * 1e10, 0.1,
              .Machine$double.xmax, .Machine$double.xmin, 5e-324, 123456789.125)
  base <- tempfile("exact")
  files <- msa_write_coda(matrix(values, ncol = 1), base)
  x <- coda::read.coda(files[2], files[1], quiet = TRUE)
  expect_identical(as.numeric(unclass(x)), values)
  # Fifteen digits where they read back, seventeen where they do not.
  expect_identical(readLines(files[2])[c(1, 5, 7)],
                   c("1 1e-300", "5 0.33333333333333331", "7 0.1"))
})

test_that("a write that fails for want of room leaves the old files, naming the file and 'base'", {
  skip_on_os("windows")
  # Old files of a few bytes; new ones far past a limit of 64 kB, in the
  # output file (many draws) or in the index (many long names).
  long_names <- matrix(0.5, nrow = 1, ncol = 4000,
                       dimnames = list(NULL, sprintf("%s%04d", strrep("v", 60), 1:4000)))
  cases <- list(
    list(new = "matrix(runif(20000), ncol = 1)", failing = ".out"),
    list(new = deparse1(long_names), failing = ".ind"))
  for (case in cases) {
    dir <- tempfile("full")
    dir.create(dir)
    base <- file.path(dir, "draws")
    msa_write_coda(example_draws, base)
    before <- directory_contents(dir)
    error <- run_with_file_limit(c(
      sprintf("new <- %s", case$new),
      "result <- tryCatch(msa_write_coda(new, file.path(dir, 'draws')),",
      "                   error = function(e) e)"), dir, kilobytes = 64)
    expect_s3_class(error, "brelmora_error_file")
    expect_identical(error$argument, "base")
    expect_identical(conditionMessage(error),
                     paste0("Can't write output file ", base, case$failing))
    expect_identical(directory_contents(dir), before, info = case$failing)
  }
})

test_that("the .Call writer refuses no iterations and a bad list of names, writing nothing", {
  ns <- asNamespace("brelmora")
  dir <- tempfile("refused")
  dir.create(dir)
  base <- file.path(dir, "coda")
  # entry arguments after the matrix, the argument at fault
  cases <- list(
    list(args = list(0L, .Machine$integer.max, 0L, base, NULL), argument = "niter"),
    list(args = list(.Machine$integer.max, .Machine$integer.max, 0L, base, NULL),
         argument = "niter"),
    list(args = list(0L, 2L, 1L, base, "a"), argument = "names"),
    list(args = list(0L, 2L, 1L, base, c("a", NA)), argument = "names"),
    list(args = list(0L, 2L, 1L, base, 1:2), argument = "names"))
  for (case in cases) {
    error <- expect_error(do.call(.Call, c(list(ns$C_write_coda, c(1, 2)), case$args)),
                          class = "brelmora_error_argument")
    expect_identical(error$argument, case$argument)
  }
  expect_identical(list.files(dir), character(0))
})

test_that("old files in a directory that cannot be written to are kept, and the error says why", {
  skip_on_os("windows")
  skip_if(Sys.info()[["effective_user"]] == "root",
          "root writes to any directory, so none can be made read-only")
  dir <- tempfile("readonly")
  dir.create(dir)
  base <- file.path(dir, "draws")
  msa_write_coda(example_draws, base)
  before <- directory_contents(dir)
  Sys.chmod(dir, "555")
  on.exit(Sys.chmod(dir, "755"))
  error <- expect_error(msa_write_coda(example_draws * 2, base),
                        class = "brelmora_error_file")
  expect_identical(error$argument, "base")
  expect_match(conditionMessage(error),
               paste0("^Can't open output file ", base,
                      "[.]ind: no file can be made beside it to replace it"))
  expect_identical(directory_contents(dir), before)
})
