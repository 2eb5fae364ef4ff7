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
                       trace_prefix = prefix)
    # Reading the draws back from the files gives the fit made without them.
    expect_identical(traced, fast_fit(d, burnin = 3, draws = 6, thin = thin,
                                      seed = 13), info = thin)
    for (k in 1:4) {
      files <- paste0(prefix, "_chain", k, c(".bot", ".frq"))
      bot <- read_trace(files[1])
      frq <- read_trace(files[2])
      expect_equal(dim(bot), c(6, 4))
      expect_equal(dim(frq), c(6, 40))
      expect_equal(bot, unname(as.matrix(traced$contributions[[k]])), tolerance = 1e-8)
      expect_equal(frq, unname(as.matrix(traced$frequencies[[k]])), tolerance = 1e-8)
    }
  }
})

test_that("a traced fit continues like any other", {
  prefix <- file.path(tempdir(), "cont")
  d <- small_data()
  traced <- fast_fit(d, burnin = 2, draws = 4, thin = 3, seed = 6,
                     trace_prefix = prefix)
  expect_identical(update(traced, draws = 5, progress = FALSE),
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
