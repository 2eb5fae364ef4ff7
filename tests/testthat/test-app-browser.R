# The app in a real browser: headless Chromium, driven by shinytest2,
# goes through the example, a download with no table yet, a bad upload,
# an upload whose pool column must be chosen, a good upload, the Bayesian fit
# (cancelled once, then run), the ML fit and the bootstrap, the results and
# the downloads of a table and of the script, whose run gives the table's
# numbers; and a fit of the covariate prior from two uploaded tables of
# covariates. Screenshots of the main screens are kept in
# .build/app-screenshots (or the folder BRELMORA_ARTEFACTS names).
#
# It takes a browser and about half a minute, so it runs only where the
# Makefile's test-r asks for it (BRELMORA_BROWSER_TESTS=true), not under
# R CMD check nor in the sanitizer run.

skip_unless_browser <- function() {
  skip_if_not(identical(Sys.getenv("BRELMORA_BROWSER_TESTS"), "true"),
              "the browser test of the app runs in make test-r (BRELMORA_BROWSER_TESTS=true)")
  for (package in c("shiny", "callr", "shinytest2", "chromote")) {
    skip_if_not_installed(package)
  }
  chrome <- Sys.getenv("CHROMOTE_CHROME", Sys.which("chromium"))
  skip_if(!nzchar(chrome) || !file.exists(chrome),
          "the browser test of the app needs Chromium (Debian: apt-get install chromium)")
  chrome
}

screenshot_dir <- function() {
  dir <- Sys.getenv("BRELMORA_ARTEFACTS",
                    file.path(test_path("..", ".."), ".build", "app-screenshots"))
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  normalizePath(dir)
}

# Starts the app of the installed package in a background R process,
# driven by a new headless Chromium; with `data`, the app starts with them.
start_app <- function(chrome, data = NULL) {
  old <- Sys.getenv(c("NOT_CRAN", "CHROMOTE_CHROME"), unset = NA)
  Sys.setenv(NOT_CRAN = "true", CHROMOTE_CHROME = chrome)
  withr_restore <- function() {
    for (name in names(old)) {
      if (is.na(old[[name]])) Sys.unsetenv(name) else do.call(Sys.setenv, as.list(old[name]))
    }
  }
  dir <- tempfile("brelmora-app-")
  dir.create(dir)
  if (is.null(data)) {
    writeLines("brelmora:::app_object()", file.path(dir, "app.R"))
  } else {
    saveRDS(data, file.path(dir, "data.rds"))
    writeLines('brelmora:::app_object(readRDS("data.rds"))', file.path(dir, "app.R"))
  }
  # Started from the app's own folder, so that the driver takes it as an
  # app and not as the package sources it would load.
  here <- setwd(dir)
  on.exit(setwd(here))
  driver <- shinytest2::AppDriver$new(dir, name = "brelmora", width = 1300,
                                      height = 1000, timeout = 30000,
                                      load_timeout = 60000)
  list(driver = driver, restore = withr_restore)
}

output_text <- function(driver, id) {
  value <- driver$get_value(output = id)
  if (is.list(value)) value <- value$html
  paste(as.character(value), collapse = "\n")
}

# Waits until output `id` matches `pattern`, then gives its text.
wait_for_output <- function(driver, id, pattern, seconds = 60) {
  deadline <- Sys.time() + seconds
  repeat {
    text <- tryCatch(output_text(driver, id), error = function(e) "")
    if (grepl(pattern, text)) return(text)
    if (Sys.time() > deadline) {
      fail(sprintf("output '%s' never matched '%s'; it holds: %s", id, pattern,
                   substr(text, 1, 500)))
      return(text)
    }
    Sys.sleep(0.25)
  }
}

# A screenshot of the page as it stands, replacing one of an earlier run.
# Runs brelmora_analysis.R in `dir` with the libraries of this session.
run_script <- function(dir) {
  here <- setwd(dir)
  on.exit(setwd(here))
  output <- system2(file.path(R.home("bin"), "Rscript"), "brelmora_analysis.R",
                    stdout = TRUE, stderr = TRUE,
                    env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
  expect_null(attr(output, "status"), info = paste(output, collapse = "\n"))
}

shoot <- function(driver, name) {
  file <- file.path(screenshot_dir(), paste0(name, ".png"))
  unlink(file)
  driver$get_screenshot(file)
}

test_that("the app runs a whole analysis in a browser and keeps running after a bad upload", {
  chrome <- skip_unless_browser()
  started <- start_app(chrome)
  app <- started$driver
  on.exit({
    app$stop()
    started$restore()
  })
  expect_match(output_text(app, "data_messages"), "Load the example data")

  # The example, with one click.
  app$click("load_example")
  wait_for_output(app, "data_overview",
                  "Example: feeding_grounds.csv: 9 haplotypes, 4 sources, 3 pool")
  expect_match(output_text(app, "data_messages"), "dropped 1 haplotype")
  shoot(app, "01-data-example")

  # No fit yet, so no table: the download fails and says why, serving no
  # file (an empty one would look like a table of nothing). The server
  # answers "not found", which shinytest2 prints and turns into an error.
  app$set_inputs(tab = "downloads")
  app$wait_for_idle()
  utils::capture.output(expect_error(app$get_download("download_table"),
                                     "Unable request data from server"))
  wait_for_output(app, "download_messages", "no table to download yet")
  app$set_inputs(tab = "data")

  # A bad upload shows the package's message; the app goes on.
  dir <- tempfile("uploads-")
  dir.create(dir)
  bad <- file.path(dir, "bad_counts.csv")
  writeLines(c("haplotype,north,south,pool", "h1,3,-2,4", "h2,1,5,2"), bad)
  app$upload_file(upload = bad)
  wait_for_output(app, "data_messages", "Error: negative count -2")
  # Nothing of the example is left to choose or to fit.
  app$wait_for_idle()
  expect_length(app$get_value(input = "pools"), 0L)
  shoot(app, "02-bad-upload")

  # Counts without a column named "pool": no column is taken for a pool
  # until the user chooses one, and no fit starts before.
  catch <- file.path(dir, "catch.csv")
  utils::write.csv(data.frame(haplotype = names(msa_example$pool),
                              msa_example$sources, catch = msa_example$pool),
                   catch, row.names = FALSE)
  app$upload_file(upload = catch)
  wait_for_output(app, "data_messages",
                  "Choose the pool column\\(s\\) of catch.csv.*north.*catch")
  expect_match(output_text(app, "file_preview"),
               "The first rows of catch.csv \\(comma-separated, UTF-8\\)")
  app$wait_for_idle()
  expect_length(app$get_value(input = "pool_columns"), 0L)
  expect_length(app$get_value(input = "pools"), 0L)
  shoot(app, "02b-choose-pool-columns")
  app$set_inputs(tab = "ml")
  app$click("run_ml")
  wait_for_output(app, "ml_messages", "choose the pool column\\(s\\) of the file")
  expect_identical(output_text(app, "ml_summary"), "")
  app$set_inputs(tab = "data")
  app$set_inputs(pool_columns = "catch")
  wait_for_output(app, "data_overview", "catch.csv: 10 haplotypes, 4 sources, 1 pool")
  expect_identical(app$get_value(input = "pools"), "catch")

  counts <- file.path(dir, "counts.csv")
  utils::write.csv(data.frame(haplotype = names(msa_example$pool),
                              msa_example$sources, pool = msa_example$pool),
                   counts, row.names = FALSE)
  app$upload_file(upload = counts)
  wait_for_output(app, "data_overview", "counts.csv: 10 haplotypes, 4 sources, 1 pool")
  expect_no_match(output_text(app, "data_messages"), "Error")
  app$set_inputs(groups = "north east: north, east\nsouth west: south, west")

  # The Bayesian fit: a long run shows its progress and is cancelled.
  app$set_inputs(tab = "bayes")
  app$set_inputs(bayes_model = "conditional", chains = 2, burnin = 0,
                 draws = 1e6, bayes_seed = 11)
  app$click("run_bayes")
  wait_for_output(app, "bayes_status", "Bayesian fit running: [1-9][0-9]?%")
  shoot(app, "03-bayes-running")
  app$click("cancel_bayes")
  wait_for_output(app, "bayes_messages", "cancelled")
  expect_identical(output_text(app, "bayes_status"), "")

  app$set_inputs(burnin = 500, draws = 1000)
  app$click("run_bayes")
  summary_html <- wait_for_output(app, "bayes_summary", "rhat")
  expect_match(summary_html, "north")
  shoot(app, "04-bayes-results")

  # Maximum likelihood and the bootstrap.
  app$set_inputs(tab = "ml")
  app$set_inputs(ml_model = "conditional", nboot = 50, boot_seed = 4)
  app$click("run_ml")
  wait_for_output(app, "ml_summary", "north")
  app$click("run_boot")
  wait_for_output(app, "boot_summary", "north")
  shoot(app, "05-ml-bootstrap")

  # The results: the plots and the tables.
  app$set_inputs(tab = "results")
  app$set_inputs(plot_kind = "comparison")
  app$wait_for_idle()
  shoot(app, "06-results-plot")
  app$set_inputs(results_view = "tables")
  tables <- wait_for_output(app, "result_tables", "north east")
  expect_match(tables, "Assignment probabilities")
  shoot(app, "07-results-tables")

  # The downloads: the Bayesian summary, the first table, chosen from the
  # start, and the script that makes it.
  app$set_inputs(tab = "downloads")
  app$wait_for_idle()
  expect_identical(app$get_value(input = "table_choice"), "bayes_summary")
  expect_no_match(output_text(app, "download_messages"), "no table")
  shoot(app, "08-downloads")
  table_file <- app$get_download("download_table")
  downloaded <- utils::read.csv(table_file, check.names = FALSE)
  direct <- summary(msa_bayes(msa_read(counts), chains = 2, burnin = 500,
                              draws = 1000, model = "conditional", seed = 11,
                              progress = FALSE))
  expect_equal(downloaded$estimate, direct$estimate, tolerance = 1e-12)
  expect_equal(downloaded$rhat, direct$rhat, tolerance = 1e-12)

  script <- app$get_download("download_script")
  run_dir <- tempfile("script-run-")
  dir.create(run_dir)
  file.copy(script, file.path(run_dir, "brelmora_analysis.R"))
  file.copy(counts, file.path(run_dir, "counts.csv"))
  run_script(run_dir)
  from_script <- utils::read.csv(file.path(run_dir, "bayes_summary.csv"),
                                 check.names = FALSE)
  expect_equal(from_script, downloaded, tolerance = 1e-12)
  expect_true(all(file.exists(file.path(run_dir, c(
    "ml_summary.csv", "boot_summary.csv", "groups.csv", "comparison.csv")))))
})

test_that("the app started with data fits them, and its script reads the data it saves", {
  chrome <- skip_unless_browser()
  pools <- cbind(bay = msa_example$pool, reef = rev(msa_example$pool))
  data <- msa_data(pools, msa_example$sources)
  started <- start_app(chrome, data)
  app <- started$driver
  on.exit({
    app$stop()
    started$restore()
  })
  wait_for_output(app, "data_overview",
                  "The data given to msa_app\\(\\): 10 haplotypes, 4 sources, 2 pool")
  # Both pools under the hierarchical prior, with their sizes: where each
  # source's animals go.
  app$set_inputs(pool_sizes = "bay: 5000\nreef: 2000")
  # Groups naming a source that is not there: the groups' table is left
  # out, and its place on the Results tab says why.
  app$set_inputs(groups = "far: north, wast")
  app$set_inputs(tab = "bayes")
  app$set_inputs(bayes_prior = "hierarchical", burnin = 300, draws = 300,
                 bayes_seed = 5)
  app$click("run_bayes")
  wait_for_output(app, "bayes_summary", "reef")
  app$set_inputs(tab = "results")
  app$set_inputs(plot_kind = "trace")
  app$set_inputs(plot_pool = "reef")
  app$wait_for_idle()
  shoot(app, "09-results-traces")
  app$set_inputs(results_view = "tables")
  tables <- wait_for_output(app, "result_tables", "Where each source")
  expect_match(tables, paste0(
    "Contributions of the reporting groups.*Error: this table needs the ",
    "reporting groups given on the Data tab, which cannot be used: ",
    ".wast. in group .far. is not a source"))
  shoot(app, "10-results-groups-left-out")
  app$set_inputs(tab = "downloads")
  app$set_inputs(table_choice = "destinations")
  both_dir <- tempfile("script-run-")
  dir.create(both_dir)
  file.copy(app$get_download("download_table"),
            file.path(both_dir, "app_destinations.csv"))
  file.copy(app$get_download("download_data"),
            file.path(both_dir, "brelmora_data.rds"))
  file.copy(app$get_download("download_script"),
            file.path(both_dir, "brelmora_analysis.R"))
  run_script(both_dir)
  expect_equal(utils::read.csv(file.path(both_dir, "destinations.csv")),
               utils::read.csv(file.path(both_dir, "app_destinations.csv")),
               tolerance = 1e-12)

  # Then the one pool "reef", by maximum likelihood; the Bayesian fit of
  # both pools is no longer the current one.
  run_dir <- tempfile("script-run-")
  dir.create(run_dir)
  app$set_inputs(tab = "data")
  app$set_inputs(pools = "reef")
  app$set_inputs(tab = "ml")
  app$click("run_ml")
  wait_for_output(app, "ml_summary", "north")
  app$set_inputs(tab = "downloads")
  app$wait_for_idle()
  # The table chosen before is gone: the first one there is chosen.
  expect_identical(app$get_value(input = "table_choice"), "ml_summary")
  file.copy(app$get_download("download_table"), file.path(run_dir, "app.csv"))
  file.copy(app$get_download("download_data"),
            file.path(run_dir, "brelmora_data.rds"))
  file.copy(app$get_download("download_script"),
            file.path(run_dir, "brelmora_analysis.R"))
  run_script(run_dir)
  from_app <- utils::read.csv(file.path(run_dir, "app.csv"))
  expect_equal(from_app$estimate,
               unname(coef(msa_ml(msa_data(pools[, "reef", drop = FALSE],
                                           msa_example$sources)))),
               tolerance = 1e-12)
  expect_equal(utils::read.csv(file.path(run_dir, "ml_summary.csv")), from_app,
               tolerance = 1e-12)
  expect_false(file.exists(file.path(run_dir, "bayes_summary.csv")))
})

test_that("the app fits a covariate prior from two uploaded tables, and its script repeats the fit", {
  chrome <- skip_unless_browser()
  started <- start_app(chrome)
  app <- started$driver
  on.exit({
    app$stop()
    started$restore()
  })
  extdata <- function(file) system.file("extdata", file, package = "brelmora")
  dir <- tempfile("covariate-uploads-")
  dir.create(dir)
  files <- c("turtle_counts.csv", "rookery_sizes.csv", "distances.csv")
  file.copy(vapply(files, extdata, ""), file.path(dir, files))
  grounds <- c("Bahamas", "Brazil", "Cape Verde")
  app$upload_file(upload = file.path(dir, "turtle_counts.csv"))
  wait_for_output(app, "data_messages", "Choose the pool column")
  app$set_inputs(pool_columns = grounds)
  wait_for_output(app, "data_overview",
                  "turtle_counts.csv: 12 haplotypes, 10 sources, 3 pool")

  # No covariates yet: no covariate prior to choose.
  app$set_inputs(tab = "bayes")
  app$wait_for_idle()
  expect_no_match(app$get_html("#bayes_prior"), "covariates")
  app$upload_file(covariates_upload = file.path(dir, "rookery_sizes.csv"))
  app$upload_file(covariates_upload2 = file.path(dir, "distances.csv"))
  wait_for_output(app, "covariate_messages",
                  "log_size \\(rookery_sizes.csv\\); distance \\(distances.csv\\)")
  expect_match(app$get_html("#bayes_prior"), "covariates")
  shoot(app, "11-covariates-uploaded")

  app$set_inputs(bayes_prior = "covariates", chains = 2, burnin = 300,
                 draws = 500, bayes_seed = 6)
  app$click("run_bayes")
  wait_for_output(app, "bayes_summary", "Cape Verde")
  hyper <- wait_for_output(app, "hyper_summary", "beta:distance")
  expect_match(hyper, "beta:log_size")
  expect_match(hyper, "concentration")
  shoot(app, "12-covariates-fit")

  app$set_inputs(tab = "downloads")
  app$set_inputs(table_choice = "hyper_summary")
  run_dir <- tempfile("script-run-")
  dir.create(run_dir)
  file.copy(file.path(dir, files), file.path(run_dir, files))
  file.copy(app$get_download("download_table"), file.path(run_dir, "app.csv"))
  file.copy(app$get_download("download_script"),
            file.path(run_dir, "brelmora_analysis.R"))
  run_script(run_dir)
  expect_equal(utils::read.csv(file.path(run_dir, "hyper_summary.csv")),
               utils::read.csv(file.path(run_dir, "app.csv")),
               tolerance = 1e-12)
})
