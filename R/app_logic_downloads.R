# The app's downloads as plain functions: a table as CSV, the CODA files
# of the Bayesian fit as one zip archive, and the file names they get.

# The file name of a table's download; the reproducing script writes the
# same names.
app_table_file <- function(name) paste0(name, ".csv")

# The names of the tables that are there to download, in the app's order.
app_ready_tables <- function(tables) {
  as.character(names(Filter(function(t) !is.null(t$value), tables)))
}

# The table to offer for download among the names of the tables that are
# ready: the one chosen while it is still there, else the first; NULL when
# there is none.
app_table_choice <- function(ready, chosen = NULL) {
  ready <- as.character(ready)
  if (length(chosen) == 1L && chosen %in% ready) return(chosen)
  if (length(ready) > 0L) ready[[1L]]
}

# Writes the table `name` of the app's tables (see app_tables()) as CSV; a
# table that is not there, or that failed, is an error and writes nothing.
app_download_table <- function(tables, name, file) {
  table <- if (length(name) == 1L && nzchar(name)) tables[[name]]$value
  if (is.null(table)) {
    abort_argument("no table to download yet: run a fit first", "table")
  }
  app_write_table(table, file)
}

# Writes a result table as CSV, without row names, its text cells and
# column names in a form that a spreadsheet shows as text.
app_write_table <- function(table, file) {
  if (!is.data.frame(table)) {
    abort_argument("a table to write must be a data frame", "table")
  }
  utils::write.csv(app_spreadsheet_text(table), file, row.names = FALSE)
  invisible(file)
}

# The table with every text cell (and column name) that a spreadsheet
# would take for a formula led by a single quote, which makes it text:
# those that begin with "=", "+", "-", "@", a tab or a carriage return,
# unless the cell is a plain number such as "-0.5". Numeric columns are
# numbers and stay as they are.
app_spreadsheet_text <- function(table) {
  text <- vapply(table, function(x) is.character(x) || is.factor(x),
                 logical(1))
  table[text] <- lapply(table[text], function(x) {
    app_formula_as_text(as.character(x))
  })
  names(table) <- app_formula_as_text(names(table))
  table
}

app_formula_as_text <- function(x) {
  plain_number <- "^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"
  formula <- !is.na(x) & grepl("^[-=+@\t\r]", x) & !grepl(plain_number, x)
  x[formula] <- paste0("'", x[formula])
  x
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
