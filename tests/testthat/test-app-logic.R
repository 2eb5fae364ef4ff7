# The app's server logic, called directly: reading uploads in both
# layouts, bad uploads, the choice of pools and sources, the arguments of
# the fits, the background runs, the downloads and the reproducing script.

app <- function(name) get(name, envir = asNamespace("brelmora"))

# A CSV of the example counts, one row per haplotype, the pool column
# named `pool_name`, written to `file`.
write_example_counts <- function(file, pool_name = "pool") {
  table <- data.frame(haplotype = names(msa_example$pool),
                      msa_example$sources, check.names = FALSE)
  table[[pool_name]] <- msa_example$pool
  utils::write.csv(table, file, row.names = FALSE)
  file
}

small_analysis_data <- function() msa_data(msa_example$pool, msa_example$sources)

wait_for_job <- function(job, seconds = 60) {
  deadline <- Sys.time() + seconds
  repeat {
    polled <- app("app_poll_job")(job)
    if (polled$state == "done") return(polled)
    if (Sys.time() > deadline) {
      app("app_cancel_job")(job)
      stop("the background job did not end in time")
    }
    Sys.sleep(0.1)
  }
}

test_that("an upload of counts reads as msa_read reads it", {
  file <- write_example_counts(tempfile(fileext = ".csv"), "Bay pool")
  columns <- app("app_file_columns")(file)$value
  expect_identical(app("app_guess_layout")(columns), "counts")
  # No column is named "pool": none is ticked for the user.
  expect_identical(app("app_preset_pool_columns")(columns), character())
  input <- app("app_upload_input")(file, "/some/where/bay.csv", "counts",
                                   "Bay pool", "haplotype")
  expect_identical(input$name, "bay.csv")
  read <- app("app_read_input")(input)
  expect_null(read$error)
  expect_identical(read$value, msa_read(file, pool_column = "Bay pool"))
})

test_that("an upload of one row per animal reads as msa_data_long reads it, saying what was dropped", {
  example <- app("app_example_input")()
  columns <- app("app_file_columns")(example$path)$value
  expect_identical(app("app_guess_layout")(columns), "animals")
  read <- app("app_read_input")(example)
  expect_null(read$error)
  expect_identical(read$value, msa_data_long(example$path, quiet = TRUE))
  expect_match(read$messages, "dropped 1 haplotype\\(s\\) seen only in the pools \\(hap10\\)")
  summary <- app("app_data_summary")(read$value)
  expect_identical(summary$pools$pool, c("Florida Bay", "Bermuda", "Cuba"))
  expect_identical(summary$pools$size, c(117, 80, 59))
  expect_match(summary$dropped, "hap10 \\(4 pool individuals\\)")
  kept <- app("app_read_input")(modifyList(example, list(pool_only = "keep")))
  expect_true("hap10" %in% rownames(kept$value$sources))
})

test_that("a bad upload gives the reader's message and no data", {
  cases <- list(
    list(text = "haplotype,north,south,pool\nh1,1,2,3,4,5\n", layout = "counts",
         says = "line 2 of .* has 6 fields, the header has 4"),
    list(text = "haplotype,north,south,pool\nh1,1,2,3\nh2,4,-1,2\n",
         layout = "counts", says = "negative count -1"),
    list(text = "haplotype,north,south,catch\nh1,1,2,3\n", layout = "counts",
         says = "no column named 'pool'.*'haplotype', 'north', 'south', 'catch'"),
    list(text = "haplotype,north,south,pool\nh1,1,x,3\n", layout = "counts",
         says = "column 'south' of the counts is not numeric"),
    list(text = "haplotype,sample\nh1,north\n", layout = "animals",
         says = "'x' has no column 'type'"),
    list(text = "haplotype,sample,type\nh1,north,source\nh2,bay,nest\n",
         layout = "animals", says = "unknown sample type 'nest'"),
    list(text = "", layout = "counts", says = "file .* is empty"))
  for (case in cases) {
    file <- tempfile(fileext = ".csv")
    writeLines(case$text, file, sep = "")
    input <- app("app_upload_input")(file, "bad.csv", case$layout)
    read <- app("app_read_input")(input)
    expect_null(read$value)
    expect_match(read$error, case$says, info = case$text)
  }
  expect_match(app("app_file_columns")(tempfile())$error, "does not exist")
})

test_that("an upload of counts is read only with the pool columns the user chose", {
  # Which columns are ticked as pools before the user chooses: the column
  # named "pool" alone, never one taken for its place or its name's look.
  preset <- app("app_preset_pool_columns")
  cases <- list(
    list(columns = c("haplotype", "north", "south", "pool"), ticked = "pool"),
    list(columns = c("haplotype", "north", "south", "catch"), ticked = character()),
    list(columns = c("haplotype", "north", "pool_bay", "pool_reef"),
         ticked = character()),
    list(columns = c("Pool", "north", "south"), ticked = character()))
  for (case in cases) {
    expect_identical(preset(case$columns), case$ticked,
                     info = paste(case$columns, collapse = ","))
  }

  file <- write_example_counts(tempfile(fileext = ".csv"), "catch")
  columns <- app("app_file_columns")(file)$value
  waiting <- app("app_upload_input")(file, "catch.csv", "counts",
                                     preset(columns), "haplotype",
                                     columns = columns)
  read <- app("app_read_input")(waiting)
  expect_null(read$value)
  expect_null(read$error)
  expect_match(read$messages, paste0(
    "Choose the pool column\\(s\\) of catch.csv.*no column is taken for a ",
    "pool unless you choose it.*'haplotype', 'north', 'east', 'south', ",
    "'west', 'catch'"))
  # The fits refuse to start and say what is missing.
  expect_match(app("app_no_data_reason")(read), "choose the pool column")

  chosen <- modifyList(waiting, list(pool_columns = "catch"))
  expect_identical(app("app_read_input")(chosen)$value,
                   msa_read(file, pool_column = "catch", quiet = TRUE))
})

test_that("an upload is read with the separator and encoding chosen, and the script reads it so", {
  table <- data.frame(haplotype = names(msa_example$pool), msa_example$sources,
                      "Baía" = msa_example$pool, check.names = FALSE)
  file <- tempfile(fileext = ".csv")
  utils::write.table(table, file, sep = ";", row.names = FALSE,
                     fileEncoding = "latin1")
  # Detected, the separator and the encoding give the columns as written.
  columns <- app("app_file_columns")(file)$value
  expect_identical(columns, names(table))
  head <- app("app_file_head")(file)$value
  expect_identical(dim(head), c(5L, 6L))
  expect_identical(head$haplotype, names(msa_example$pool)[1:5])
  expect_identical(app("app_file_reading")(head), "semicolon-separated, latin1")
  expect_identical(app("app_file_columns")(file, ";", "latin1")$value, columns)
  # A separator chosen that the file does not use is the reader's error.
  expect_match(app("app_file_columns")(file, ",")$error,
               "has no comma but 5 semicolon")

  input <- app("app_upload_input")(file, "baia.csv", "counts", "Baía",
                                   "haplotype", sep = ";", encoding = "latin1",
                                   columns = columns)
  read <- app("app_read_input")(input)
  expect_null(read$error)
  expect_equal(as.vector(read$value$pool), as.vector(msa_example$pool))
  expect_identical(enc2utf8(colnames(app("pool_matrix")(read$value))), "Baía")
  script <- app("app_script")(list(input = input, level = 0.95))
  expect_match(script, 'pool_only = "drop", sep = ";", encoding = "latin1")',
               fixed = TRUE)
  expect_error(app("app_upload_input")(file, "baia.csv", sep = "|"),
               class = "brelmora_error_argument")
})

test_that("choosing pools and sources gives msa_data of the chosen counts", {
  pools <- cbind(bay = msa_example$pool, reef = rev(msa_example$pool))
  data <- msa_data(pools, msa_example$sources)
  select <- app("app_select")
  expect_identical(select(data)$value, data)
  expect_identical(select(data, c("bay", "reef"), colnames(data$sources))$value,
                   data)
  chosen <- select(data, "reef", c("north", "south", "west"))
  expect_identical(chosen$value,
                   msa_data(pools[, "reef", drop = FALSE],
                            msa_example$sources[, c("north", "south", "west")]))
  expect_match(select(data, "bay", "north")$error, "at least 2 source")
  expect_match(select(data, character(), NULL)$error, "choose at least one pool")
})

test_that("the settings become the arguments of msa_bayes, msa_ml and msa_boot", {
  args <- app("app_bayes_args")(app("app_bayes_settings")(
    model = "conditional", prior = "hierarchical", chains = NA, burnin = 10,
    draws = 20, thin = 2, seed = 5))
  expect_null(args$chains)
  expect_s3_class(args$contrib_prior, "msa_hierarchical")
  expect_identical(args[c("burnin", "draws", "thin", "model", "seed")],
                   list(burnin = 10, draws = 20, thin = 2,
                        model = "conditional", seed = 5))
  independent <- app("app_bayes_args")(app("app_bayes_settings")(chains = 3))
  expect_null(independent$contrib_prior)
  expect_identical(independent$chains, 3)
  expect_error(app("app_bayes_args")(app("app_bayes_settings")(prior = "flat")),
               class = "brelmora_error_argument")
  expect_identical(app("app_boot_args")(app("app_boot_settings")("conditional", 50, 2)),
                   list(nboot = 50, model = "conditional", seed = 2))
  ml <- app("app_run_ml")(small_analysis_data(), app("app_ml_settings")("conditional"))
  expect_identical(coef(ml$value),
                   coef(msa_ml(small_analysis_data(), model = "conditional")))
})

test_that("reporting groups and pool sizes are read from text and checked", {
  parse_groups <- app("app_parse_groups")
  sources <- c("north", "east", "south", "west")
  expect_identical(parse_groups("north east: north, east\n\n rest : south,west ",
                                sources),
                   list(`north east` = c("north", "east"),
                        rest = c("south", "west")))
  expect_null(parse_groups("  \n", sources))
  expect_error(parse_groups("north east", sources), "name: source",
               class = "brelmora_error_argument")
  expect_error(parse_groups("a: north, east\nb: south, wast", sources),
               "'wast' in group 'b' is not a source")
  parse_sizes <- app("app_parse_pool_sizes")
  expect_identical(parse_sizes("Florida Bay: 12000\nCuba = 8e3"),
                   c(`Florida Bay` = 12000, Cuba = 8000))
  expect_null(parse_sizes(""))
  expect_error(parse_sizes("Cuba: many"), "'Cuba: many'",
               class = "brelmora_error_argument")
})

test_that("a Bayesian fit in the background is the fit msa_bayes makes, with its errors told", {
  data <- small_analysis_data()
  args <- app("app_bayes_args")(app("app_bayes_settings")(
    chains = 2, burnin = 50, draws = 100, seed = 9))
  job <- app("app_start_job")("msa_bayes", data, args)
  done <- wait_for_job(job)
  expect_null(done$result$error)
  direct <- do.call(msa_bayes, c(list(data), args, list(progress = FALSE)))
  expect_identical(coda::as.mcmc.list(done$result$value),
                   coda::as.mcmc.list(direct))
  expect_false(file.exists(job$log))

  bad <- wait_for_job(app("app_start_job")("msa_bayes", data,
                                           modifyList(args, list(draws = NA))))
  expect_null(bad$result$value)
  expect_match(bad$result$error, "'draws' must be a single whole number")
})

test_that("a running job shows its progress and can be cancelled", {
  data <- small_analysis_data()
  job <- app("app_start_job")("msa_bayes", data,
                              list(chains = 1, burnin = 0, draws = 5e6, seed = 1))
  deadline <- Sys.time() + 30
  repeat {
    polled <- app("app_poll_job")(job)
    if (polled$state != "running" || polled$percent > 0 || Sys.time() > deadline) break
    Sys.sleep(0.2)
  }
  expect_identical(polled$state, "running")
  expect_gt(polled$percent, 0)
  expect_lt(polled$percent, 100)
  app("app_cancel_job")(job)
  expect_false(job$process$is_alive())
  expect_false(file.exists(job$log))
})

test_that("the progress is the last percentage the bar wrote", {
  log <- tempfile()
  percent <- app("app_job_percent")
  expect_identical(percent(log), 0)
  writeLines("\r  |===    |   4%\r  |=====  |  37%", log)
  expect_identical(percent(log), 37)
})

# An analysis of an uploaded file as the app holds it after every fit,
# with groups and pool sizes; small runs, so that the test is quick.
uploaded_analysis <- function(dir, file_name) {
  pools <- cbind("Bay pool" = msa_example$pool, reef = rev(msa_example$pool))
  table <- data.frame(haplotype = names(msa_example$pool), msa_example$sources,
                      pools, check.names = FALSE)
  path <- file.path(dir, file_name)
  utils::write.csv(table, path, row.names = FALSE)
  input <- app("app_upload_input")(path, file_name, "counts",
                                   c("Bay pool", "reef"), "haplotype")
  raw <- app("app_read_input")(input)$value
  sources <- c("north", "east", "south")
  data <- app("app_select")(raw, NULL, sources)$value
  bayes <- app("app_bayes_settings")(prior = "hierarchical", chains = 2,
                                     burnin = 50, draws = 100, seed = NA)
  boot <- app("app_boot_settings")("conditional", 20, 3)
  list(input = input, pools = NULL, sources = sources, data = data,
       level = 0.9,
       bayes = list(settings = bayes, fit = do.call(
         msa_bayes, c(list(data), app("app_bayes_args")(bayes),
                      list(progress = FALSE)))),
       ml = list(settings = app("app_ml_settings")("full"),
                 fit = msa_ml(data)),
       boot = list(settings = boot, fit = msa_boot(data, nboot = 20,
                                                    model = "conditional",
                                                    seed = 3)),
       groups = list(`north east` = c("north", "east"), south = "south"),
       pool_sizes = c("Bay pool" = 5000, reef = 1500))
}

test_that("the reproducing script, run beside the data, gives the app's numbers", {
  dir <- tempfile("app-script-")
  dir.create(dir)
  # A name with quotes and a parenthesis enters the script as a string.
  analysis <- uploaded_analysis(dir, "turtles 'bay' (2024\").csv")
  tables <- app("app_tables")(analysis)
  expect_setequal(names(tables),
                  c("bayes_summary", "assignment", "groups", "destinations",
                    "ml_summary", "boot_summary", "comparison"))
  expect_true(all(vapply(tables, function(t) is.null(t$error), logical(1))))
  app("app_write_script")(analysis, file.path(dir, "analysis.R"))
  rscript <- file.path(R.home("bin"), "Rscript")
  old <- setwd(dir)
  output <- system2(rscript, "analysis.R", stdout = TRUE, stderr = TRUE,
                    env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
  setwd(old)
  expect_null(attr(output, "status"), info = paste(output, collapse = "\n"))
  for (name in names(tables)) {
    written <- file.path(dir, app("app_table_file")(name))
    expect_true(file.exists(written), info = name)
    from_script <- utils::read.csv(written, check.names = FALSE)
    shown <- tempfile(fileext = ".csv")
    app("app_write_table")(tables[[name]]$value, shown)
    expect_equal(from_script, utils::read.csv(shown, check.names = FALSE),
                 tolerance = 1e-12, info = name)
  }
})

test_that("the script reads a file of counts with the reader's settings, a missing haplotype column too", {
  file <- tempfile(fileext = ".csv")
  utils::write.csv(cbind(msa_example$sources, catch = msa_example$pool), file,
                   row.names = FALSE)
  input <- app("app_upload_input")(file, "plain.csv", "counts", "catch", NULL,
                                   "keep")
  script <- app("app_script")(list(input = input, level = 0.95))
  expect_match(script, paste0('data <- msa_read(data_file, pool_column = "catch", ',
                              'haplotype_column = NULL, pool_only = "keep")'),
               fixed = TRUE)
  data <- app("app_read_input")(input)$value
  expect_identical(rownames(data$sources), paste0("H", 1:10))
})

test_that("the script reads the bundled example and leaves out what the app could not use", {
  analysis <- list(input = app("app_example_input")(), pools = "Cuba",
                   sources = NULL, level = 0.95,
                   groups = list(a = "NW Florida"), pool_sizes = c(Cuba = 10))
  script <- app("app_script")(analysis)
  expect_match(script, 'system.file("extdata", "feeding_grounds.csv", package = "brelmora")',
               fixed = TRUE)
  expect_match(script, "msa_data_long(data_file, pool_only = \"drop\")", fixed = TRUE)
  expect_match(script, "msa_data(data$pool[, \"Cuba\", drop = FALSE], data$sources, ",
               fixed = TRUE)
  # No fit yet: no fit, and no groups of a fit.
  expect_no_match(script, "msa_bayes|msa_groups|msa_ml")
})

test_that("the downloads write what they claim", {
  data <- small_analysis_data()
  fit <- msa_bayes(data, chains = 2, burnin = 200, draws = 300, seed = 2,
                   model = "conditional", progress = FALSE)
  analysis <- list(data = data, level = 0.95,
                   bayes = list(settings = list(), fit = fit),
                   ml = list(settings = list(model = "full"), fit = msa_ml(data)))
  expect_identical(unname(app("app_plot_kinds")(analysis)),
                   c("intervals", "trace", "density", "comparison"))
  for (kind in app("app_plot_kinds")(analysis)) {
    png <- tempfile(fileext = ".png")
    pdf <- tempfile(fileext = ".pdf")
    app("app_save_plot")(png, "png", analysis, kind)
    app("app_save_plot")(pdf, "pdf", analysis, kind)
    expect_identical(readBin(png, "raw", 4L), as.raw(c(0x89, 0x50, 0x4e, 0x47)))
    expect_identical(readChar(pdf, 4L, useBytes = TRUE), "%PDF")
  }
  devices <- grDevices::dev.list()
  expect_error(app("app_save_plot")(tempfile(), "png", list(level = 0.95), "trace"),
               "run the Bayesian fit first")
  expect_identical(grDevices::dev.list(), devices)

  zip <- tempfile(fileext = ".zip")
  app("app_write_coda_zip")(fit, zip)
  listed <- utils::unzip(zip, list = TRUE)$Name
  expect_setequal(listed, c("brelmora_chain1.ind", "brelmora_chain1.out",
                            "brelmora_chain2.ind", "brelmora_chain2.out"))
  out <- tempfile()
  utils::unzip(zip, exdir = out)
  read <- coda::read.coda(file.path(out, "brelmora_chain2.out"),
                          file.path(out, "brelmora_chain2.ind"), quiet = TRUE)
  # The CODA files hold six significant digits.
  expect_equal(unname(unclass(read)), unname(unclass(fit$contributions[[2]])),
               tolerance = 1e-5, ignore_attr = TRUE)

  csv <- tempfile(fileext = ".csv")
  app("app_write_table")(summary(fit), csv)
  expect_equal(utils::read.csv(csv)$estimate, summary(fit)$estimate)
  wide <- app("app_assignment_wide")(msa_assign(fit))
  expect_identical(names(wide), c("pool", "haplotype", colnames(data$sources)))
  expect_equal(rowSums(wide[colnames(data$sources)]), rep(1, nrow(wide)))
})

test_that("the table download starts with the first table and never writes an empty file", {
  choice <- app("app_table_choice")
  ready <- c("bayes_summary", "assignment", "ml_summary")
  cases <- list(list(chosen = NULL, gives = "bayes_summary"),
                list(chosen = "", gives = "bayes_summary"),
                list(chosen = "ml_summary", gives = "ml_summary"),
                list(chosen = "groups", gives = "bayes_summary"))
  for (case in cases) {
    expect_identical(choice(ready, case$chosen), case$gives,
                     info = format(case$chosen))
  }
  expect_null(choice(character(), "bayes_summary"))

  data <- small_analysis_data()
  tables <- app("app_tables")(list(data = data, level = 0.9,
                                   ml = list(fit = msa_ml(data)),
                                   bayes = list(fit = NULL)))
  tables$groups <- list(value = NULL, error = "no groups")
  expect_identical(app("app_ready_tables")(tables), "ml_summary")
  download <- app("app_download_table")
  file <- tempfile(fileext = ".csv")
  download(tables, choice(app("app_ready_tables")(tables), NULL), file)
  expect_equal(utils::read.csv(file)$estimate, summary(msa_ml(data), level = 0.9)$estimate)
  for (name in list(NULL, "", "groups", "bayes_summary")) {
    missing <- tempfile(fileext = ".csv")
    expect_error(download(tables, name, missing), "no table to download yet",
                 class = "brelmora_error_argument")
    expect_false(file.exists(missing))
  }
})

test_that("downloaded tables write text cells that a spreadsheet would evaluate as text", {
  cells <- c("=HYPERLINK(\"http://x.example\",\"open\")", "+1+2", "-2+3",
             "@SUM(A1)", "\tx", "\rx", "-0.5", "+3", "1e-5", "plain", "a=b", NA)
  table <- data.frame(source = cells, estimate = c(-0.5, seq_along(cells)[-1]),
                      group = factor(c("-bad", rep("ok", length(cells) - 1L))),
                      "=cmd" = 1, check.names = FALSE)
  file <- tempfile(fileext = ".csv")
  app("app_write_table")(table, file)
  read <- utils::read.csv(file, check.names = FALSE,
                          colClasses = c("character", "numeric", "character",
                                         "numeric"))
  formula <- 1:6
  # Those led by a quote, and the rest as they were; read.csv gives a
  # carriage return inside a field back as a newline.
  expect_identical(substr(read$source[formula], 1, 1), rep("'", 6L))
  expect_identical(substring(read$source[formula], 2),
                   sub("\r", "\n", cells[formula], fixed = TRUE))
  expect_identical(read$source[-formula], cells[-formula])
  # Numbers stay numbers, negative ones too.
  expect_identical(read$estimate, table$estimate)
  expect_identical(read$group[1:2], c("'-bad", "ok"))
  expect_identical(names(read), c("source", "estimate", "group", "'=cmd"))
  expect_error(app("app_write_table")(NULL, tempfile()),
               class = "brelmora_error_argument")
})

test_that("groups and pool sizes that cannot be used leave their table out and say why", {
  data <- small_analysis_data()
  fit <- msa_bayes(data, chains = 2, burnin = 50, draws = 50, seed = 3,
                   progress = FALSE)
  capture <- app("app_capture")
  sources <- colnames(data$sources)
  cases <- list(
    list(table = "groups", what = "reporting groups", text = "a: north, wast",
         check = function(text) app("app_parse_groups")(text, sources),
         says = "'wast' in group 'a' is not a source"),
    list(table = "groups", what = "reporting groups", text = "north east",
         check = function(text) app("app_parse_groups")(text, sources),
         says = "not 'north east'"),
    list(table = "destinations", what = "pool sizes", text = "pool: many",
         check = app("app_parse_pool_sizes"), says = "not 'pool: many'"))
  for (case in cases) {
    checked <- capture(case$check(case$text))
    analysis <- list(data = data, level = 0.95, bayes = list(fit = fit),
                     groups_check = checked, sizes_check = checked)
    tables <- app("app_tables")(analysis)
    expect_null(tables[[case$table]]$value)
    expect_match(tables[[case$table]]$error,
                 paste0("needs the ", case$what, " given on the Data tab.*",
                        case$says), info = case$text)
  }
  # Groups and sizes that can be used give both tables.
  analysis <- list(data = data, level = 0.95, bayes = list(fit = fit),
                   groups = list(a = c("north", "east"), b = c("south", "west")),
                   pool_sizes = c(pool = 1000),
                   groups_check = capture(NULL), sizes_check = capture(NULL))
  tables <- app("app_tables")(analysis)
  expect_s3_class(tables$groups$value, "data.frame")
  expect_s3_class(tables$destinations$value, "data.frame")
})

test_that("a missing package is a dependency error that says how to install it", {
  err <- expect_error(app("require_packages")(c("stats", "brelmora.absent.pkg"),
                                                "msa_app()"),
                      class = "brelmora_error_dependency")
  expect_match(conditionMessage(err),
               "msa_app\\(\\) needs the R package 'brelmora.absent.pkg'.*install.packages\\(c\\(\"brelmora.absent.pkg\"\\)\\)")
  expect_identical(err$packages, "brelmora.absent.pkg")
})

test_that("msa_app refuses data that are not msa_data before it starts", {
  skip_if_not_installed("shiny")
  skip_if_not_installed("callr")
  expect_error(msa_app(data = list()), class = "brelmora_error_argument")
  expect_error(msa_app(port = "80"), class = "brelmora_error_argument")
})

test_that("a table's warnings are kept beside it and shown as warnings", {
  data <- small_analysis_data()
  fit <- msa_bayes(data, chains = 2, burnin = 20, draws = 30, seed = 2,
                   progress = FALSE)
  tables <- app("app_tables")(list(data = data, level = 0.95,
                                   bayes = list(fit = fit)))
  expect_match(tables$bayes_summary$warnings, "have not converged")
  expect_s3_class(tables$bayes_summary$value, "data.frame")
  skip_if_not_installed("shiny")
  html <- as.character(app("app_messages_ui")(
    list(messages = "dropped 1", warnings = tables$bayes_summary$warnings,
         error = "no <data>")))
  expect_match(html, "alert-info.*dropped 1")
  expect_match(html, "alert-warning[^>]*>Warning: the chains have not converged")
  # Text is escaped, never markup.
  expect_match(html, "alert-danger[^>]*>Error: no &lt;data&gt;")
})

test_that("the pools and sources ticked are the choice, all of them none", {
  pools <- cbind(bay = msa_example$pool, reef = rev(msa_example$pool))
  data <- msa_data(pools, msa_example$sources)
  chosen <- app("app_chosen")
  sources <- colnames(data$sources)
  expect_identical(chosen(list(pools = c("reef", "bay"), sources = sources), data),
                   list(pools = NULL, sources = NULL))
  expect_identical(chosen(list(pools = "reef", sources = rev(sources[-2])), data),
                   list(pools = "reef", sources = sources[-2]))
  # Boxes still showing other data's names choose nothing yet.
  expect_identical(chosen(list(pools = "Cuba", sources = NULL), data),
                   list(pools = NULL, sources = NULL))
})
