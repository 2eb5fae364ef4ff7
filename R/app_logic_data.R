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

# The column names in the first line of a CSV file, as written; a file
# that cannot be read gives its reader's error.
app_file_columns <- function(path) {
  app_capture(names(utils::read.csv(path, nrows = 1L, check.names = FALSE,
                                    colClasses = "character")))
}

# The layout a file's columns suggest: one row per animal when it has the
# three columns msa_data_long() reads by default, counts otherwise.
app_guess_layout <- function(columns) {
  if (all(c("haplotype", "sample", "type") %in% columns)) "animals" else "counts"
}

# The pool columns a file of counts most likely has: those whose name
# starts with "pool", else its last column.
app_guess_pool_columns <- function(columns) {
  pools <- grep("^pool", columns, ignore.case = TRUE, value = TRUE)
  if (length(pools) > 0L) pools else utils::tail(columns, 1L)
}

# Describes how to read an uploaded file: its path on this machine, the
# name the user gave it (also its label in the app), and the reader's
# settings.
app_upload_input <- function(path, name, layout = c("counts", "animals"),
                             pool_columns = "pool", haplotype_column = 1L,
                             pool_only = c("drop", "keep")) {
  list(path = path, name = basename(name), label = basename(name),
       example = FALSE,
       layout = check_choice(layout, c("counts", "animals"), "layout"),
       pool_columns = if (layout == "counts") pool_columns,
       haplotype_column = if (layout == "counts") haplotype_column,
       pool_only = check_choice(pool_only, c("drop", "keep"), "pool_only"))
}

# Reads the data an input describes with msa_read() (counts) or
# msa_data_long() (one row per animal); the messages say what was dropped.
app_read_input <- function(input) {
  app_capture(
    if (identical(input$layout, "object")) {
      input$object
    } else if (identical(input$layout, "animals")) {
      msa_data_long(input$path, pool_only = input$pool_only)
    } else {
      msa_read(input$path, pool_column = input$pool_columns,
               haplotype_column = input$haplotype_column,
               pool_only = input$pool_only)
    })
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
