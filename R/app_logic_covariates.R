# The covariates of the app's covariate prior as plain functions: one or
# two uploaded CSV files (a table of the sources, such as their sizes, and
# one of every pool and source, such as their distances), read as the
# reproducing script reads them and checked by msa_covariates().

# Reads the covariate files `files` (a list of one or two lists of `path`,
# the file on this machine, and `name`, the name the user gave it) with
# read.csv(), as the reproducing script does, and checks them with
# msa_covariates(). Gives what app_capture() gives, the value a list of
# the files' `names` and their `tables`; no file gives no value.
app_read_covariates <- function(files) {
  files <- Filter(Negate(is.null), files)
  if (length(files) == 0L) return(app_capture(NULL))
  app_capture({
    tables <- lapply(files, app_read_covariate_file)
    msa_covariates(app_covariate_tables(tables))
    list(names = vapply(files, function(file) basename(file$name), ""),
         tables = tables)
  })
}

# One covariate file as read.csv() reads it, checked alone by
# msa_covariates(), so that a refusal names the file.
app_read_covariate_file <- function(file) {
  name <- basename(file$name)
  tryCatch({
    table <- utils::read.csv(file$path)
    msa_covariates(table)
    table
  }, error = function(e) {
    abort_argument(sprintf("the covariates in %s: %s", name,
                           conditionMessage(e)), "covariates")
  })
}

# An upload of a fileInput() as app_read_covariates() takes it; NULL for
# none.
app_uploaded_file <- function(upload) {
  if (is.null(upload) || nrow(upload) == 0L) return(NULL)
  list(path = upload$datapath[1L], name = upload$name[1L])
}

# What the app says of covariates read: the covariates of every file, and
# how to use them while another prior is chosen.
app_covariates_note <- function(covariates, prior = "independent") {
  described <- vapply(seq_along(covariates$tables), function(i) {
    names <- setdiff(names(covariates$tables[[i]]), c("pool", "source"))
    sprintf("%s (%s)", paste(names, collapse = ", "), covariates$names[[i]])
  }, "")
  sprintf("Covariates read: %s.%s", paste(described, collapse = "; "),
          if (identical(prior, "covariates")) ""
          else " Choose the prior 'Covariates' to use them.")
}

# The tables as msa_covariates() takes them: one alone, several as a list.
app_covariate_tables <- function(tables) {
  if (length(tables) == 1L) tables[[1L]] else tables
}

# The priors of the contributions the app offers: the covariate prior once
# covariates have been read.
app_prior_choices <- function(covariates = NULL) {
  c("Independent" = "independent", "Hierarchical" = "hierarchical",
    if (!is.null(covariates)) c("Covariates" = "covariates"))
}

# The code that reads the covariate files in the reproducing script, from
# its own folder, and the prior that takes them.
app_script_covariates <- function(covariates) {
  reads <- vapply(covariates$names, function(name) {
    sprintf("read.csv(%s)", r_literal(name))
  }, "", USE.NAMES = FALSE)
  tables <- if (length(reads) == 1L) reads else {
    sprintf("list(%s)", paste(reads, collapse = ", "))
  }
  c("# the covariate files uploaded, read from this folder too",
    sprintf("covariates <- %s", tables))
}
