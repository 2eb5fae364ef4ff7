#' Read mixed stock data from a CSV file
#'
#' Reads a table of haplotype counts with \code{\link[utils]{read.csv}}:
#' one row per haplotype, a column of haplotype names, one column of counts
#' per source sample and one column per pool. The table then goes through
#' \code{\link{msa_data}}, with its checks.
#'
#' Column names are kept as they are written in the file, spaces and
#' brackets included ("Brazil (Bahia)"): \code{check.names} is
#' \code{FALSE} unless \code{...} sets it to \code{TRUE}, which makes
#' syntactic names as \code{read.csv} does. A file with two columns of the
#' same name is refused, whatever \code{check.names}, since the second of
#' two pool columns would otherwise become a source. When a pool column is
#' not found, the error lists the columns that were.
#'
#' @param file The CSV file: its name, a URL or a connection, as
#'   \code{read.csv} takes them.
#' @param pool_column Names of the pool columns, one or more.
#' @param haplotype_column Number or name of the column of haplotype names;
#'   \code{NULL} when the file has none (the haplotypes are then called
#'   \code{H1}, \code{H2}, ..., unless \code{...} gives row names).
#' @param ... Passed on to \code{read.csv}, for instance \code{sep}.
#' @param pool_only,quiet As in \code{\link{msa_data}}.
#' @return An object of class \code{msa_data}. A file that does not exist
#' raises an error of class \code{brelmora_error_file}; repeated column
#' names and a missing pool column raise one of class
#' \code{brelmora_error_argument}. The table read is checked as by
#' \code{msa_data}, with the table in its argument \code{pool}, which the
#' errors about its counts name.
#' @seealso \code{\link{msa_data_long}} for a file with one row per animal.
#' @examples
#' file <- tempfile(fileext = ".csv")
#' tab <- data.frame(haplotype = names(msa_example$pool),
#'                   msa_example$sources, pool = msa_example$pool)
#' write.csv(tab, file, row.names = FALSE)
#' msa_read(file)
#' unlink(file)
#' @export
msa_read <- function(file, pool_column = "pool", haplotype_column = 1, ...,
                     pool_only = c("drop", "keep"), quiet = FALSE) {
  file <- check_input_file(file)
  pool_column <- check_pool_columns(pool_column)
  table <- read_csv_as_written(file, ...)
  column <- if (!is.null(haplotype_column)) table_column(table, haplotype_column)
  pool_column_indices(names(table), pool_column, "the file")
  if (!is.null(column)) {
    # A character first column is what msa_data takes as the names, also
    # when the file's names are numbers.
    table <- data.frame(haplotype = as.character(table[[column]]),
                        table[-column], check.names = FALSE,
                        stringsAsFactors = FALSE)
  }
  msa_data(table, pool_column = pool_column, pool_only = pool_only,
           quiet = quiet)
}

# A file name that exists (URLs are left to the reader), or a connection.
check_input_file <- function(file, arg = "file") {
  if (inherits(file, "connection")) return(file)
  file <- check_string(file, arg)
  if (!grepl("^[a-z]+://", file) && !file.exists(file)) {
    abort_file(sprintf("file '%s' does not exist", file), arg)
  }
  file
}

# read.csv() with the column names as written; check.names = TRUE in `...`
# makes them syntactic afterwards, once repeated names have been refused.
read_csv_as_written <- function(file, ...) {
  args <- list(...)
  syntactic <- FALSE
  if (!is.null(args$check.names)) {
    syntactic <- check_flag(args$check.names, "check.names")
  }
  args$check.names <- FALSE
  table <- do.call(utils::read.csv, c(list(file), args))
  repeated <- unique(names(table)[duplicated(names(table))])
  if (length(repeated) > 0L) {
    abort_argument(sprintf("the file has more than one column named %s; every column needs a name of its own",
                           quoted(repeated)), "file")
  }
  if (syntactic) names(table) <- make.names(names(table), unique = TRUE)
  table
}

table_column <- function(table, column) {
  index <- NA_integer_
  if (is.character(column) && length(column) == 1L) {
    index <- match(column, names(table))
  } else if (is.numeric(column) && length(column) == 1L && is_whole(column) &&
             column >= 1 && column <= ncol(table)) {
    index <- as.integer(column)
  }
  if (is.na(index)) {
    abort_argument(paste("'haplotype_column' must be the number or name of a",
                         "column of the file, or NULL"), "haplotype_column")
  }
  index
}
