# The app's covariate prior, its logic called directly: covariate files
# uploaded in one or two slots, read as read.csv() reads them and checked
# by msa_covariates(); the settings that become msa_covariates() of the
# files; and the reproducing script of a covariate fit, run beside the data
# and the covariate files.

app <- function(name) get(name, envir = asNamespace("brelmora"))
extdata <- function(file) {
  system.file("extdata", file, package = "brelmora", mustWork = TRUE)
}

# The bundled covariate files copied into `dir` under the names given
# (sizes first), as the app's uploads describe them.
covariate_uploads <- function(dir, names = c("rookery_sizes.csv",
                                             "distances.csv")) {
  paths <- file.path(dir, names)
  file.copy(c(extdata("rookery_sizes.csv"), extdata("distances.csv")), paths)
  list(list(path = paths[1], name = names[1]),
       list(path = paths[2], name = names[2]))
}

test_that("uploaded covariate files are read as read.csv reads them and offer the covariate prior", {
  dir <- tempfile("covariates-")
  dir.create(dir)
  files <- covariate_uploads(dir)
  files[[1]]$name <- file.path("C:", "Users", "rookery_sizes.csv")
  read <- app("app_read_covariates")(files)
  expect_null(read$error)
  expect_identical(read$value$names, c("rookery_sizes.csv", "distances.csv"))
  expect_identical(read$value$tables,
                   list(utils::read.csv(files[[1]]$path),
                        utils::read.csv(files[[2]]$path)))
  note <- app("app_covariates_note")
  expect_identical(note(read$value),
                   paste("Covariates read: log_size (rookery_sizes.csv);",
                         "distance (distances.csv). Choose the prior",
                         "'Covariates' to use them."))
  expect_identical(note(read$value, "covariates"),
                   paste("Covariates read: log_size (rookery_sizes.csv);",
                         "distance (distances.csv)."))
  choices <- app("app_prior_choices")
  expect_identical(unname(choices(read$value)),
                   c("independent", "hierarchical", "covariates"))
  expect_identical(unname(choices(NULL)), c("independent", "hierarchical"))
  # One file in either slot is a table alone; none is no covariates.
  second <- app("app_read_covariates")(list(NULL, files[[2]]))
  expect_identical(second$value$names, "distances.csv")
  expect_identical(app("app_covariate_tables")(second$value$tables),
                   utils::read.csv(files[[2]]$path))
  none <- app("app_read_covariates")(list(NULL, NULL))
  expect_null(none$value)
  expect_null(none$error)
})

test_that("a covariate file that cannot be used gives its reader's message, naming the file", {
  bad_files <- list(text_covariate = c("source,size", "north,big", "south,small"),
                    no_source = c("rookery,size", "north,1", "south,2"),
                    empty = character())
  for (name in names(bad_files)) {
    file <- tempfile(fileext = ".csv")
    writeLines(bad_files[[name]], file)
    read <- app("app_read_covariates")(list(list(path = file, name = "sizes.csv")))
    refused <- tryCatch(msa_covariates(utils::read.csv(file)),
                        error = conditionMessage)
    expect_type(refused, "character")
    expect_null(read$value)
    expect_identical(read$error, paste("the covariates in sizes.csv:", refused),
                     label = name)
    expect_false("covariates" %in% app("app_prior_choices")(read$value))
  }
})

test_that("the covariate prior's settings become msa_covariates() of the files", {
  dir <- tempfile("covariates-")
  dir.create(dir)
  read <- app("app_read_covariates")(covariate_uploads(dir))$value
  settings <- app("app_bayes_settings")
  args <- app("app_bayes_args")(settings(prior = "covariates", chains = 2,
                                         covariates = read))
  expect_identical(args$contrib_prior, msa_covariates(read$tables))
  expect_identical(args$chains, 2)
  # Covariates uploaded do not go with another prior.
  expect_null(settings(prior = "hierarchical", covariates = read)$covariates)
  expect_error(app("app_bayes_args")(settings(prior = "covariates")),
               "upload the covariates", class = "brelmora_error_argument")
})

test_that("the reproducing script of a covariate fit reads the covariate files and gives the app's numbers", {
  dir <- tempfile("app-covariates-")
  dir.create(dir)
  file.copy(extdata("turtle_counts.csv"), file.path(dir, "turtle counts.csv"))
  input <- app("app_upload_input")(file.path(dir, "turtle counts.csv"),
                                   "turtle counts.csv", "counts",
                                   c("Bahamas", "Brazil", "Cape Verde"),
                                   "haplotype")
  data <- app("app_read_input")(input)$value
  # A name with a quote enters the script as a string.
  covariates <- app("app_read_covariates")(
    covariate_uploads(dir, c("rookery 'sizes'.csv", "distances.csv")))$value
  bayes <- app("app_bayes_settings")(prior = "covariates", chains = 2,
                                     burnin = 100, draws = 200, seed = 4,
                                     covariates = covariates)
  fit <- do.call(msa_bayes, c(list(data), app("app_bayes_args")(bayes),
                              list(progress = FALSE)))
  analysis <- list(input = input, pools = NULL, sources = NULL, data = data,
                   level = 0.9, bayes = list(settings = bayes, fit = fit))
  tables <- app("app_tables")(analysis)
  expect_identical(tables$hyper_summary$value$parameter,
                   c("beta:log_size", "beta:distance", "concentration"))
  app("app_write_script")(analysis, file.path(dir, "analysis.R"))
  script <- readLines(file.path(dir, "analysis.R"))
  expect_true(any(script == paste0('covariates <- list(read.csv("rookery \'sizes\'.csv"), ',
                                   'read.csv("distances.csv"))')))
  expect_match(script, "contrib_prior = msa_covariates(covariates)",
               fixed = TRUE, all = FALSE)
  old <- setwd(dir)
  output <- system2(file.path(R.home("bin"), "Rscript"), "analysis.R",
                    stdout = TRUE, stderr = TRUE,
                    env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
  setwd(old)
  expect_null(attr(output, "status"), info = paste(output, collapse = "\n"))
  for (name in names(tables)) {
    from_script <- utils::read.csv(file.path(dir, app("app_table_file")(name)),
                                   check.names = FALSE)
    shown <- tempfile(fileext = ".csv")
    app("app_write_table")(tables[[name]]$value, shown)
    expect_equal(from_script, utils::read.csv(shown, check.names = FALSE),
                 tolerance = 1e-12, info = name)
  }
})
