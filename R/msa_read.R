#' Read mixed stock data from a CSV file
#'
#' Reads a table of haplotype counts with \code{\link[utils]{read.csv}}:
#' one row per haplotype, a column of haplotype names, one column of counts
#' per source sample and one column for the pool. The table then goes
#' through \code{\link{msa_data}}, with its checks.
#'
#' @param file The CSV file: its name, a URL or a connection, as
#'   \code{read.csv} takes them.
#' @param pool_column Name of the pool column.
#' @param haplotype_column Number or name of the column of haplotype names;
#'   \code{NULL} when the file has none (the haplotypes are then called
#'   \code{H1}, \code{H2}, ..., unless \code{...} gives row names).
#' @param ... Passed on to \code{read.csv}, for instance \code{sep} or
#'   \code{check.names = FALSE} to keep source names that are not
#'   syntactic R names.
#' @param pool_only,quiet As in \code{\link{msa_data}}.
#' @return An object of class \code{msa_data}. A file that does not exist
#' raises an error of class \code{brelmora_error_file}. The table read is
#' checked as by \code{msa_data}, with the table in its argument
#' \code{pool}, which the errors about its counts name.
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
  if (!inherits(file, "connection")) {
    file <- check_string(file, "file")
    if (!grepl("^[a-z]+://", file) && !file.exists(file)) {
      abort_file(sprintf("file '%s' does not exist", file), "file")
    }
  }
  table <- utils::read.csv(file, ...)
  if (!is.null(haplotype_column)) {
    column <- table_column(table, haplotype_column)
    # A character first column is what msa_data takes as the names, also
    # when the file's names are numbers.
    table <- data.frame(haplotype = as.character(table[[column]]),
                        table[-column], check.names = FALSE,
                        stringsAsFactors = FALSE)
  }
  msa_data(table, pool_column = pool_column, pool_only = pool_only,
           quiet = quiet)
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
