# The app's fits as plain functions: the settings a user chose, the
# arguments they give msa_bayes(), msa_ml() and msa_boot(), and the runs in
# a background R process, which show their progress and can be cancelled
# while the app stays responsive.

# The Bayesian settings as chosen: plain values, so that the reproducing
# script can write them out. A blank number (NA) for `chains` means one
# chain per source, and for `seed` a seed that the fit draws (and the
# script then takes from the fit); blanks elsewhere go to msa_bayes(),
# which refuses them with its own message. `covariates` are the covariate
# files read (see app_read_covariates()), which the prior "covariates"
# takes.
app_bayes_settings <- function(model = "full", prior = "independent",
                               chains = NA, burnin = 1000, draws = 1000,
                               thin = 1, seed = 1, covariates = NULL) {
  list(model = model, prior = prior, chains = blank_as_null(chains),
       burnin = burnin, draws = draws, thin = thin, seed = blank_as_null(seed),
       covariates = if (identical(prior, "covariates")) covariates)
}

# NULL for a blank number input (NA), else the value.
blank_as_null <- function(x) if (!(length(x) == 1L && is.na(x))) x

# The arguments of msa_bayes() (without the data) for the settings.
app_bayes_args <- function(settings) {
  prior <- check_choice(settings$prior,
                        c("independent", "hierarchical", "covariates"), "prior")
  list(chains = settings$chains, burnin = settings$burnin,
       draws = settings$draws, thin = settings$thin,
       contrib_prior = app_contribution_prior(prior, settings$covariates),
       model = settings$model, seed = settings$seed)
}

# The contribution prior of a choice; the covariate prior needs the
# covariates read.
app_contribution_prior <- function(prior, covariates) {
  if (prior == "hierarchical") return(msa_hierarchical())
  if (prior != "covariates") return(NULL)
  if (is.null(covariates)) {
    abort_argument("upload the covariates of the sources first", "covariates")
  }
  msa_covariates(app_covariate_tables(covariates$tables))
}

app_ml_settings <- function(model = "full") list(model = model)

app_ml_args <- function(settings) list(model = settings$model)

app_boot_settings <- function(model = "full", nboot = 200, seed = 1) {
  list(model = model, nboot = nboot, seed = blank_as_null(seed))
}

app_boot_args <- function(settings) {
  list(nboot = settings$nboot, model = settings$model, seed = settings$seed)
}

# The ML fit, run at once: it takes a moment only.
app_run_ml <- function(data, settings) {
  app_capture(do.call(msa_ml, c(list(data), app_ml_args(settings))))
}

# Starts `fun` ("msa_bayes" or "msa_boot") on the data in a background R
# process with a progress bar, whose output goes to a log the app reads.
# A refusal of the arguments comes back as the job's error.
app_start_job <- function(fun, data, args) {
  fun <- check_choice(fun, c("msa_bayes", "msa_boot"), "fun")
  require_packages("callr", "Running a fit in the background")
  log <- tempfile("brelmora-job-", fileext = ".log")
  process <- callr::r_bg(app_job_body, args = list(fun = fun, data = data,
                                                   args = args),
                         stdout = log, stderr = "2>&1", package = FALSE)
  list(process = process, log = log, fun = fun)
}

# What the background process runs: the fit with its progress bar, its
# warnings kept with the result. A function of the package, so that it
# reaches the process by reference; it loads the package the app runs.
# The log is a file, which would get a line at a few milestones only: the
# bar is asked for, so that the app can follow every percent.
app_job_body <- function(fun, data, args) {
  options(brelmora.progress_bar = TRUE)
  warnings <- character()
  value <- withCallingHandlers(
    do.call(getExportedValue("brelmora", fun),
            c(list(data), args, list(progress = TRUE))),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  list(value = value, warnings = warnings)
}

# The state of a background job: "running" with the percentage its bar
# has reached, or, once it has ended, "done" with what app_capture() gives
# (the fit and its warnings, or its error).
app_poll_job <- function(job) {
  if (job$process$is_alive()) {
    return(list(state = "running", percent = app_job_percent(job$log)))
  }
  outcome <- tryCatch(job$process$get_result(), error = function(e) {
    list(error = app_root_message(e))
  })
  unlink(job$log)
  list(state = "done", percent = 100,
       result = list(value = outcome$value, error = outcome$error,
                     messages = character(), warnings = outcome$warnings))
}

# The last percentage a text progress bar wrote to the log, or 0.
app_job_percent <- function(log) {
  size <- file.size(log)
  if (is.na(size) || size == 0) return(0)
  text <- readChar(log, size, useBytes = TRUE)
  found <- regmatches(text, gregexpr("[0-9]+%", text, useBytes = TRUE))[[1L]]
  if (length(found) == 0L) return(0)
  as.numeric(sub("%", "", utils::tail(found, 1L)))
}

# The message of the error a background process raised: the process's
# wrapper hands on the original condition as its parent.
app_root_message <- function(e) {
  while (inherits(e$parent, "condition")) e <- e$parent
  conditionMessage(e)
}

# Stops a background job and removes its log.
app_cancel_job <- function(job) {
  job$process$kill()
  unlink(job$log)
  invisible(NULL)
}
