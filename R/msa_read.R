#' Read mixed stock data from a CSV file
#'
#' Reads a table of haplotype counts from a delimited text file: one row
#' per haplotype, a column of haplotype names, one column of counts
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
#' The file is read as \code{\link{msa_data_long}} reads it: the separator
#' and the encoding are detected unless \code{sep} and \code{encoding} are
#' given, and an empty, binary or undecodable file, a file without data
#' rows and a line with more fields than the header are refused. The
#' haplotype names are kept as written (\code{"01"} stays \code{"01"});
#' the other columns are converted as \code{\link[utils]{read.csv}}
#' converts them. \code{NA} and empty fields are missing.
#'
#' @param file The file: its name, a URL or a connection.
#' @param pool_column Names of the pool columns, one or more.
#' @param haplotype_column Number or name of the column of haplotype names;
#'   \code{NULL} when the file has none (the haplotypes are then called
#'   \code{H1}, \code{H2}, ..., unless \code{...} gives row names).
#' @param ... Passed on to \code{\link[utils]{read.csv}}, for instance
#'   \code{quote}, \code{skip} or \code{check.names}; \code{fileEncoding}
#'   stands for \code{encoding}. The separator, the encoding, the header and
#'   the column classes are set by the reader.
#' @param sep,encoding The separator and the encoding of the file, as in
#'   \code{\link{msa_data_long}}: \code{"auto"} detects them.
#' @param pool_only,quiet As in \code{\link{msa_data}}.
#' @return An object of class \code{msa_data}. A file that does not exist
#' or cannot be read raises an error of class \code{brelmora_error_file}
#' (\code{brelmora_error_data} for its layout); repeated column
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
                     sep = "auto", encoding = "auto",
                     pool_only = c("drop", "keep"), quiet = FALSE) {
  file <- check_input_file(file)
  pool_column <- check_pool_columns(pool_column)
  read <- read_count_table(file, haplotype_column, sep, encoding, ...)
  table <- read$table
  column <- read$column
  pool_column_indices(names(table), pool_column, "the file")
  if (!is.null(column)) {
    # A character first column is what msa_data takes as the names, also
    # when the file's names are numbers.
    table <- data.frame(haplotype = table[[column]], table[-column],
                        check.names = FALSE, stringsAsFactors = FALSE)
  }
  msa_data(table, pool_column = pool_column, pool_only = pool_only,
           quiet = quiet)
}

# The table of the file and the index of its haplotype column (NULL for
# none), read by read_delimited() with the column names as written;
# check.names = TRUE in `...` makes them syntactic afterwards, once
# repeated names have been refused. The haplotype names stay as written,
# the other columns are converted as read.csv() converts them.
read_count_table <- function(file, haplotype_column, sep, encoding, ...) {
  args <- list(...)
  syntactic <- FALSE
  if (!is.null(args$check.names)) {
    syntactic <- check_flag(args$check.names, "check.names")
  }
  args$check.names <- NULL
  table <- do.call(read_delimited, c(list(file, sep = sep, encoding = encoding,
                                          arg = "file"), args))
  if (syntactic) names(table) <- make.names(names(table), unique = TRUE)
  column <- if (!is.null(haplotype_column)) table_column(table, haplotype_column)
  counts <- setdiff(seq_along(table), column)
  na_strings <- if (is.null(args$na.strings)) missing_strings else args$na.strings
  table[counts] <- lapply(table[counts], utils::type.convert, as.is = TRUE,
                          na.strings = na_strings,
                          dec = if (is.null(args$dec)) "." else args$dec)
  list(table = table, column = column)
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
