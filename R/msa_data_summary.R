#' @export
print.msa_data <- function(x, ...) {
  cat(sprintf("Mixed stock data: %d haplotypes, %d source samples\n",
              length(x$pool), ncol(x$sources)))
  cat(sprintf("Pool: %d individuals\n", sum(x$pool)))
  sizes <- colSums(x$sources)
  cat(sprintf("Source samples: %s\n",
              paste(names(sizes), sizes, collapse = ", ")))
  print_dropped(x)
  invisible(x)
}

#' Summary of mixed stock data
#'
#' @param object An \code{msa_data} object, made by \code{\link{msa_data}}
#'   or \code{\link{msa_read}}.
#' @param ... Not used.
#' @return An object of class \code{summary.msa_data}: a list with
#'   \code{sources}, a data frame with the size of each source sample and
#'   the number of haplotypes seen in it; \code{pool}, the size of the pool
#'   sample and the number of haplotypes seen in it; and \code{dropped} and
#'   \code{pool_only} as in the data.
#' @examples
#' summary(msa_data(msa_example$pool, msa_example$sources))
#' @export
summary.msa_data <- function(object, ...) {
  sources <- data.frame(source = colnames(object$sources),
                        size = as.integer(colSums(object$sources)),
                        haplotypes = as.integer(colSums(object$sources > 0L)),
                        row.names = NULL)
  out <- list(sources = sources,
              pool = c(size = sum(object$pool),
                       haplotypes = sum(object$pool > 0L)),
              haplotypes = length(object$pool),
              dropped = object$dropped, pool_only = object$pool_only)
  class(out) <- "summary.msa_data"
  out
}

#' @export
print.summary.msa_data <- function(x, ...) {
  cat(sprintf("Mixed stock data: %d haplotypes\n", x$haplotypes))
  cat(sprintf("Pool: %d individuals, %d haplotypes seen\n",
              x$pool[["size"]], x$pool[["haplotypes"]]))
  cat("Source samples:\n")
  print(x$sources, row.names = FALSE, ...)
  print_dropped(x)
  invisible(x)
}

print_dropped <- function(x) {
  absent <- x$dropped$absent
  removed <- x$dropped$pool_only
  if (length(absent) > 0L) {
    cat(sprintf("Dropped, absent from every sample: %s\n",
                paste(absent, collapse = ", ")))
  }
  if (length(removed) > 0L) {
    cat(sprintf("Dropped, seen only in the pool: %s (%d pool individuals)\n",
                paste(names(removed), collapse = ", "), sum(removed)))
  }
  if (x$pool_only == "keep") {
    cat("Haplotypes seen only in the pool are kept\n")
  }
}
