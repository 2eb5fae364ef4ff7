example_draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)

test_that("msa_write_coda writes the index and output lines of a matrix", {
  base <- tempfile("coda")
  files <- msa_write_coda(example_draws, base)
  expect_equal(files, paste0(base, c(".ind", ".out")))
  expect_identical(readLines(files[1]), c("var1 1 3", "var2 4 6", "var3 7 9"))
  expect_identical(readLines(files[2]), c(
    "1 0.250000", "2 0.500000", "3 0.750000",
    "1 1.000000", "2 2.000000", "3 3.000000",
    "1 0.100000", "2 0.200000", "3 0.300000"))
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
  expect_lte(max(abs(unclass(x) - draws)), 5e-7)
})

test_that("no variables or no iterations give the edge layouts", {
  base <- tempfile("coda")
  writeLines("old", paste0(base, ".ind"))
  msa_write_coda(matrix(numeric(0), nrow = 5, ncol = 0), base)
  expect_identical(file.size(paste0(base, c(".ind", ".out"))), c(0, 0))

  msa_write_coda(matrix(numeric(0), nrow = 0, ncol = 3), base)
  expect_identical(readLines(paste0(base, ".ind")),
                   c("var1 1 0", "var2 1 0", "var3 1 0"))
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
                   c("1 NA", "2 NaN", "3 Inf", "4 -Inf", "5 -0.000000",
                     "6 1.500000"))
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

test_that("a long write stops at an interrupt with the files closed", {
  # Two billion index lines would take many minutes; the elapsed-time limit
  # raises its error where the writer looks for a user interrupt.
  base <- tempfile("coda")
  many <- matrix(0, nrow = 0, ncol = .Machine$integer.max - 1)
  setTimeLimit(elapsed = 0.5, transient = TRUE)
  expect_error(msa_write_coda(many, base), "elapsed time limit")
  setTimeLimit()
  lines <- readLines(paste0(base, ".ind"))
  expect_gt(length(lines), 0)
  expect_identical(lines, sprintf("var%d 1 0", seq_along(lines)))
  open_files <- Sys.readlink(list.files("/proc/self/fd", full.names = TRUE))
  expect_false(any(grepl(basename(base), open_files, fixed = TRUE)))
  unlink(paste0(base, c(".ind", ".out")))
})
