# Progress as a user of Rscript sees it: a bar on the error stream with
# progress = TRUE, one bar across parallel chains, and silence otherwise.

# Runs a fit in a new Rscript process and gives what it wrote on each
# stream.
rscript_fit <- function(arguments) {
  script <- tempfile(fileext = ".R")
  writeLines(c("library(brelmora)",
               "data <- msa_data(msa_example$pool, msa_example$sources)",
               sprintf("fit <- msa_bayes(data, burnin = 400, draws = 400, seed = 1, %s)",
                       arguments),
               "cat('draws:', coda::niter(fit$contributions), '\\n')"), script)
  out <- tempfile()
  err <- tempfile()
  status <- system2(file.path(R.home("bin"), "Rscript"), script, stdout = out,
                    stderr = err,
                    env = paste0("R_LIBS=", paste(.libPaths(), collapse = ":")))
  list(status = status, out = readLines(out),
       err = paste(readLines(err, warn = FALSE), collapse = "\n"))
}

# The bar redraws its percentage on every update; it is drawn anew (from
# 0%) once per bar.
percentages <- function(text) {
  as.integer(regmatches(text, gregexpr("[0-9]+(?=%)", text, perl = TRUE))[[1]])
}

test_that("progress = TRUE shows a bar under Rscript, on the error stream", {
  cases <- list(serial = "progress = TRUE",
                forked = "progress = TRUE, cores = 2")
  if (.Platform$OS.type == "windows") cases$forked <- NULL
  for (name in names(cases)) {
    run <- rscript_fit(cases[[name]])
    expect_identical(run$status, 0L, info = name)
    expect_identical(run$out, "draws: 400 ", info = name)
    shown <- percentages(run$err)
    expect_identical(sum(shown == 0), 1L, info = name)
    expect_identical(max(shown), 100L, info = name)
    expect_false(is.unsorted(shown), info = name)
    # It advances as the sweeps go, not only when a chain ends.
    expect_gt(length(unique(shown)), 10)
  }
})

test_that("progress = FALSE prints nothing under Rscript", {
  for (arguments in c("progress = FALSE", "progress = FALSE, cores = 2")) {
    run <- rscript_fit(arguments)
    expect_identical(run$status, 0L, info = arguments)
    expect_identical(run$out, "draws: 400 ", info = arguments)
    expect_identical(run$err, "", info = arguments)
  }
  # The default outside an interactive session is no bar.
  expect_identical(rscript_fit("cores = 1")$err, "")
})
