# The app's data step as plain functions: reading an upload in either
# layout with the package's readers, describing the data, and choosing the
# pools and sources to analyse. Every step returns what app_capture()
# returns, so that the app shows the package's own messages, warnings and
# errors and goes on running whatever the input.

# Runs `expr` and gives its value with the messages and warnings it raised
# and the message of the error that stopped it, if one did: a list of
# `value` (NULL on error), `error` (NULL or a string), `messages` and
# `warnings` (character vectors). Interrupts are not caught.
app_capture <- function(expr) {
  messages <- character()
  warnings <- character()
  failure <- NULL
  value <- withCallingHandlers(
    tryCatch(expr, error = function(e) {
      failure <<- conditionMessage(e)
      NULL
    }),
    message = function(m) {
      messages <<- c(messages, sub("\n$", "", conditionMessage(m)))
      invokeRestart("muffleMessage")
    },
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  list(value = value, error = failure, messages = messages,
       warnings = warnings)
}

# The bundled example: three feeding grounds and four rookeries, one row
# per animal.
app_example_input <- function() {
  list(path = system.file("extdata", "feeding_grounds.csv",
                          package = "brelmora", mustWork = TRUE),
       name = "feeding_grounds.csv", label = "Example: feeding_grounds.csv",
       example = TRUE, layout = "animals",
       pool_columns = NULL, haplotype_column = NULL, pool_only = "drop")
}

# Data handed to the app as an msa_data object; the reproducing script
# reads them from the RDS file that the Downloads tab saves.
app_object_input <- function(data) {
  list(object = data, name = "brelmora_data.rds",
       label = "The data given to msa_app()", example = FALSE,
       layout = "object", pool_columns = NULL, haplotype_column = NULL,
       pool_only = data$pool_only)
}

# The separators and encodings an upload can be read with, as the app
# offers them; "auto" leaves them to the reader, which detects them.
app_separators <- c("Detect" = "auto", "Comma (,)" = ",",
                    "Semicolon (;)" = ";", "Tab" = "\t")
app_encodings <- c("Detect" = "auto", "UTF-8" = "UTF-8", "Latin-1" = "latin1")

# The first rows of a delimited file as text, its column names as written,
# read by the package's reader with the separator and encoding chosen (its
# attributes "sep" and "encoding" say which it used); a file that cannot
# be read gives the reader's error. The app shows them so that the user
# sees the columns before choosing what they hold.
app_file_head <- function(path, sep = "auto", encoding = "auto", rows = 5L) {
  app_capture(read_delimited(path, sep = sep, encoding = encoding,
                             arg = "file", nrows = rows))
}

# The column names of a delimited file, as app_file_head() reads them.
app_file_columns <- function(path, sep = "auto", encoding = "auto") {
  head <- app_file_head(path, sep, encoding, rows = 1L)
  if (!is.null(head$value)) head$value <- names(head$value)
  head
}

# How the reader read a file, from the attributes of what it gave:
# "semicolon-separated, latin1".
app_file_reading <- function(table) {
  sprintf("%s-separated, %s", separator_label(attr(table, "sep")),
          attr(table, "encoding"))
}

# The layout a file's columns suggest: one row per animal when it has the
# three columns msa_data_long() reads by default, counts otherwise.
app_guess_layout <- function(columns) {
  if (all(c("haplotype", "sample", "type") %in% columns)) "animals" else "counts"
}

# The pool columns to tick at first in a file of counts: the column named
# "pool", which msa_read() reads by default, when the file has one; none
# otherwise. Which columns are pools is never guessed from their names or
# places: the user ticks them.
app_preset_pool_columns <- function(columns) intersect("pool", columns)

# The haplotype column chosen among a file's columns: NULL for "(none)",
# the first column while the choice is not one of them.
app_haplotype_choice <- function(chosen, columns) {
  if (identical(chosen, "(none)")) return(NULL)
  if (length(chosen) == 1L && chosen %in% columns) chosen else columns[1]
}

# Describes how to read an uploaded file: its path on this machine, the
# name the user gave it (also its label in the app), the reader's settings
# and the columns the file has (NULL when not known).
app_upload_input <- function(path, name, layout = c("counts", "animals"),
                             pool_columns = "pool", haplotype_column = 1L,
                             pool_only = c("drop", "keep"), sep = "auto",
                             encoding = "auto", columns = NULL) {
  layout <- check_choice(layout, c("counts", "animals"), "layout")
  list(path = path, name = basename(name), label = basename(name),
       example = FALSE, layout = layout,
       pool_columns = if (layout == "counts") as.character(pool_columns),
       haplotype_column = if (layout == "counts") haplotype_column,
       pool_only = check_choice(pool_only, c("drop", "keep"), "pool_only"),
       sep = check_choice(sep, unname(app_separators), "sep"),
       encoding = check_choice(encoding, unname(app_encodings), "encoding"),
       columns = columns)
}

# The separator and encoding an input asks the reader for: those chosen,
# leaving out the ones left to the reader's detection.
app_reader_options <- function(input) {
  options <- list(sep = input$sep, encoding = input$encoding)
  options[!vapply(options, function(x) is.null(x) || identical(x, "auto"),
                  logical(1))]
}

# Whether an input of counts still waits for the user to tick its pool
# columns.
app_awaits_pool_columns <- function(input) {
  identical(input$layout, "counts") && length(input$pool_columns) == 0L
}

# Reads the data an input describes with msa_read() (counts) or
# msa_data_long() (one row per animal); the messages say what was dropped.
# A file of counts whose pool columns have not been ticked is not read: it
# gives no data, and a message that asks for them and lists the columns.
app_read_input <- function(input) {
  if (app_awaits_pool_columns(input)) {
    return(list(value = NULL, error = NULL, warnings = character(),
                messages = app_pool_columns_request(input),
                awaits = "pool_columns"))
  }
  options <- app_reader_options(input)
  app_capture(
    if (identical(input$layout, "object")) {
      input$object
    } else if (identical(input$layout, "animals")) {
      do.call(msa_data_long, c(list(input$path, pool_only = input$pool_only),
                               options))
    } else {
      do.call(msa_read, c(list(input$path, pool_column = input$pool_columns,
                               haplotype_column = input$haplotype_column,
                               pool_only = input$pool_only), options))
    })
}

app_pool_columns_request <- function(input) {
  columns <- if (length(input$columns) > 0L) {
    sprintf(" Its columns: %s.", quoted(input$columns))
  } else ""
  sprintf(paste("Choose the pool column(s) of %s under 'Pool column(s)':",
                "no column is taken for a pool unless you choose it.%s"),
          input$name, columns)
}

# Why there are no data to fit, for the fits' tabs: `read` is what
# app_read_input() gave, `selection` what app_select() gave.
app_no_data_reason <- function(read, selection = NULL) {
  if (identical(read$awaits, "pool_columns")) {
    "choose the pool column(s) of the file on the Data tab first"
  } else if (!is.null(read$error)) {
    "the file could not be read (see the Data tab)"
  } else if (!is.null(selection$error)) {
    "the pools and sources chosen cannot be fitted (see the Data tab)"
  } else {
    "load data first (the Data tab)"
  }
}

# The pool and source names of the data.
app_pool_names <- function(data) colnames(pool_matrix(data))
app_source_names <- function(data) colnames(data$sources)

# The data restricted to some pools and sources, through msa_data() and
# its checks; all of them (or NULL) leave the data as read.
app_select <- function(data, pools = NULL, sources = NULL) {
  if (app_selects_all(data, pools, sources)) return(app_capture(data))
  counts <- pool_matrix(data)
  pools <- if (is.null(pools)) colnames(counts) else pools
  sources <- if (is.null(sources)) colnames(data$sources) else sources
  app_capture({
    if (length(pools) == 0L) {
      abort_argument("choose at least one pool", "pools")
    }
    msa_data(counts[, pools, drop = FALSE],
             data$sources[, sources, drop = FALSE],
             pool_only = data$pool_only)
  })
}

# Whether a choice of pools and sources is the whole data.
app_selects_all <- function(data, pools, sources) {
  same <- function(chosen, all) is.null(chosen) || identical(as.character(chosen), all)
  same(pools, app_pool_names(data)) && same(sources, app_source_names(data))
}

# The data summary as the app shows it: tables of the pools and sources
# (name, size, haplotypes seen), the number of haplotypes, and lines saying
# what was dropped.
app_data_summary <- function(data) {
  s <- summary(data)
  list(pools = s$pools, sources = s$sources, haplotypes = s$haplotypes,
       dropped = utils::capture.output(print_dropped(s)))
}
