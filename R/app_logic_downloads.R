# The app's downloads as plain functions: a table as CSV, the CODA files
# of the Bayesian fit as one zip archive, and the file names they get.

# The file name of a table's download; the reproducing script writes the
# same names.
app_table_file <- function(name) paste0(name, ".csv")

# Writes a result table as CSV, without row names.
app_write_table <- function(table, file) {
  utils::write.csv(table, file, row.names = FALSE)
  invisible(file)
}

# Writes the CODA files of a Bayesian fit (one .ind and .out pair per
# chain) into a zip archive at `file`, made by the zip program that R's
# utils::zip() runs.
app_write_coda_zip <- function(fit, file) {
  program <- Sys.getenv("R_ZIPCMD", "zip")
  if (!nzchar(Sys.which(program))) {
    abort_file(sprintf(paste("writing a zip archive needs the program '%s'",
                             "(on Debian: apt-get install zip)"), program),
               "file")
  }
  dir <- tempfile("brelmora-coda-")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  files <- msa_write_coda(fit, file.path(dir, "brelmora"))
  target <- file.path(normalizePath(dirname(file)), basename(file))
  unlink(target)
  status <- utils::zip(target, files, flags = "-j9Xq")
  if (!identical(as.integer(status), 0L) || !file.exists(target)) {
    abort_file(sprintf("the zip archive '%s' could not be written (status %s)",
                       file, format(status)), "file")
  }
  invisible(file)
}
