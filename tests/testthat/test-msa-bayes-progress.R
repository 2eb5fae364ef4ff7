# Progress as a user of Rscript sees it: on a terminal a bar on the error
# stream with progress = TRUE, one bar across parallel chains; on a file or
# a pipe a line at a few milestones; and silence otherwise.

# Runs a fit in a new Rscript process and gives what it wrote on each
# stream. `setup` runs before the fit, `env` adds to the environment and
# `stderr` is "file" (a file) or "pipe" (read through a pipe).
rscript_fit <- function(arguments, setup = character(), env = character(),
                        stderr = "file") {
  script <- tempfile(fileext = ".R")
  writeLines(c("library(brelmora)", setup,
               "data <- msa_data(msa_example$pool, msa_example$sources)",
               sprintf("fit <- msa_bayes(data, burnin = 400, draws = 400, seed = 1, %s)",
                       arguments),
               "cat('draws:', coda::niter(fit$contributions), '\\n')"), script)
  out <- tempfile()
  err <- tempfile()
  rscript <- file.path(R.home("bin"), "Rscript")
  env <- c(paste0("R_LIBS=", paste(.libPaths(), collapse = ":")), env)
  status <- if (identical(stderr, "pipe")) {
    system2("sh", c("-c", shQuote(sprintf("%s %s 2>&1 >%s | cat >%s",
                                          shQuote(rscript), shQuote(script),
                                          shQuote(out), shQuote(err)))),
            env = env)
  } else {
    system2(rscript, script, stdout = out, stderr = err, env = env)
  }
  # As written: readLines() would take a carriage return for a line end.
  size <- file.size(err)
  list(status = status, out = readLines(out),
       err = if (size > 0) sub("\n$", "", readChar(err, size, useBytes = TRUE)) else "")
}

# The bar redraws its percentage on every update; it is drawn anew (from
# 0%) once per bar.
percentages <- function(text) {
  as.integer(regmatches(text, gregexpr("[0-9]+(?=%)", text, perl = TRUE))[[1]])
}

# What a stream that is no terminal must get: a few whole lines, no
# carriage return, the share done rising from 0% to 100%.
expect_milestone_lines <- function(text, unit, info = NULL) {
  expect_false(grepl("\r", text, fixed = TRUE), info = info)
  lines <- strsplit(text, "\n", fixed = TRUE)[[1]]
  expect_lte(length(lines), 5L)
  expect_gte(length(lines), 3L)
  expect_true(all(grepl(sprintf("^[A-Za-z]+: [0-9]+%% \\([0-9,]+ of [0-9,]+ %s\\)$",
                                unit), lines)), info = info)
  shown <- percentages(text)
  expect_identical(shown[1], 0L, info = info)
  expect_identical(shown[length(shown)], 100L, info = info)
  expect_false(is.unsorted(shown, strictly = TRUE), info = info)
}

test_that("a terminal gets a bar under Rscript, on the error stream", {
  # The option stands for a terminal; RStudio's console is one too.
  forced <- "options(brelmora.progress_bar = TRUE)"
  cases <- list(serial = list("progress = TRUE", forced),
                forked = list("progress = TRUE, cores = 2", forced),
                rstudio = list("progress = TRUE", character(), "RSTUDIO=1"))
  if (.Platform$OS.type == "windows") cases$forked <- NULL
  for (name in names(cases)) {
    run <- do.call(rscript_fit, cases[[name]])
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

test_that("a file or a pipe gets a line at a few milestones, not a bar", {
  cases <- list(serial = list("progress = TRUE"),
                forked = list("progress = TRUE, cores = 2"),
                pipe = list("progress = TRUE", stderr = "pipe"),
                refused = list("progress = TRUE", "options(brelmora.progress_bar = FALSE)",
                               "RSTUDIO=1"))
  if (.Platform$OS.type == "windows") cases$forked <- NULL
  for (name in names(cases)) {
    run <- do.call(rscript_fit, cases[[name]])
    expect_identical(run$status, 0L, info = name)
    expect_identical(run$out, "draws: 400 ", info = name)
    expect_milestone_lines(run$err, "sweeps", info = name)
  }
})

test_that("a sink is no terminal: the bar becomes lines, unless asked for", {
  data <- msa_data(msa_example$pool, msa_example$sources)
  err <- capture.output(type = "message", invisible(msa_bayes(
    data, burnin = 100, draws = 100, seed = 1, progress = TRUE)))
  expect_milestone_lines(paste(err, collapse = "\n"), "sweeps")
  out <- capture.output(invisible(msa_boot(data, nboot = 12, seed = 1,
                                              progress = TRUE)))
  expect_milestone_lines(paste(out, collapse = "\n"), "replicates")
  old <- options(brelmora.progress_bar = TRUE)
  on.exit(options(old))
  out <- capture.output(invisible(msa_boot(data, nboot = 12, seed = 1,
                                              progress = TRUE)))
  expect_match(paste(out, collapse = ""), "\r", fixed = TRUE)
  expect_identical(max(percentages(paste(out, collapse = ""))), 100L)
})
