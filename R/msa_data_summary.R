# Printing and summarising msa_data objects. Totals are shown as doubles,
# since the sum of counts that each fit an int need not fit one itself.

#' @export
print.msa_data <- function(x, ...) {
  pools <- pool_matrix(x)
  cat(sprintf("Mixed stock data: %d haplotypes, %d source samples%s\n",
              nrow(pools), ncol(x$sources),
              if (ncol(pools) > 1L) sprintf(", %d pools", ncol(pools)) else ""))
  # The pools' animals, those of known origin among them.
  sizes <- sample_sizes_of(pools) + known_totals(x$known)
  if (ncol(pools) == 1L) {
    cat(sprintf("Pool: %s individuals\n", count_text(sizes)))
  } else {
    cat(sprintf("Pools: %s\n", named_sizes(sizes)))
  }
  print_known_animals(x)
  cat(sprintf("Source samples: %s\n", named_sizes(sample_sizes_of(x$sources))))
  print_dropped(x)
  invisible(x)
}

# The size of every sample (column) of a count matrix, as doubles.
sample_sizes_of <- function(counts) {
  stats::setNames(colSums(matrix(as.double(counts), nrow(counts))),
                  colnames(counts))
}

named_sizes <- function(sizes) {
  paste(names(sizes), count_text(sizes), collapse = ", ")
}

#' Summary of mixed stock data
#'
#' @param object An \code{msa_data} object, made by \code{\link{msa_data}},
#'   \code{\link{msa_read}} or \code{\link{msa_data_long}}.
#' @param ... Not used.
#' @return An object of class \code{summary.msa_data}: a list with
#'   \code{sources} and \code{pools}, data frames with the name of each
#'   sample (columns \code{source} and \code{pool}), its size (a double, so
#'   that any total fits) and the number of haplotypes seen in it (the
#'   pool's animals of unknown origin); when the data hold pool animals
#'   of known origin, the pools' table has a column \code{known} of them
#'   and their sizes count them too;
#'   \code{haplotypes}, the number of haplotypes; and \code{dropped} and
#'   \code{pool_only} as in the data.
#' @examples
#' summary(msa_data(msa_example$pool, msa_example$sources))
#' @export
summary.msa_data <- function(object, ...) {
  pools <- pool_matrix(object)
  out <- list(sources = sample_table("source", object$sources),
              pools = sample_table("pool", pools),
              haplotypes = nrow(pools),
              dropped = object$dropped, pool_only = object$pool_only)
  if (!is.null(object$known)) {
    out$pools$known <- unname(known_per_pool(object))
    out$pools$size <- out$pools$size + out$pools$known
  }
  class(out) <- "summary.msa_data"
  out
}

# One row per sample of a count matrix: its name, size and haplotypes seen.
sample_table <- function(what, counts) {
  table <- data.frame(name = colnames(counts),
                      size = unname(sample_sizes_of(counts)),
                      haplotypes = as.integer(colSums(counts > 0L)),
                      row.names = NULL, stringsAsFactors = FALSE)
  names(table)[1] <- what
  table
}

#' @export
print.summary.msa_data <- function(x, ...) {
  cat(sprintf("Mixed stock data: %d haplotypes\n", x$haplotypes))
  if (nrow(x$pools) == 1L && all(c("size", "haplotypes") %in% names(x$pools))) {
    # A pool that has a name of its own (one of several kept) shows it.
    name <- if (!is.null(x$pools$pool) && x$pools$pool != "pool") {
      paste0(" ", x$pools$pool)
    } else ""
    cat(sprintf("Pool%s: %s individuals, %d haplotypes seen\n", name,
                count_text(x$pools$size), x$pools$haplotypes))
    if (!is.null(x$pools$known)) print_known_line(x$pools$known)
  } else {
    cat("Pool samples:\n")
    print(shown_sizes(x$pools), row.names = FALSE, ...)
  }
  cat("Source samples:\n")
  print(shown_sizes(x$sources), row.names = FALSE, ...)
  print_dropped(x)
  invisible(x)
}

# A sample table with its sizes written out whole.
shown_sizes <- function(table) {
  if (!is.null(table$size)) table$size <- count_text(table$size)
  table
}

print_dropped <- function(x) {
  absent <- x$dropped$absent
  removed <- x$dropped$pool_only
  if (length(absent) > 0L) {
    cat(sprintf("Dropped, absent from every sample: %s\n",
                paste(absent, collapse = ", ")))
  }
  if (length(removed) > 0L) {
    haplotypes <- if (is.matrix(removed)) rownames(removed) else names(removed)
    cat(sprintf("Dropped, seen only in the pool%s: %s (%s pool individuals)\n",
                if (is.matrix(removed) && ncol(removed) > 1L) "s" else "",
                paste(haplotypes, collapse = ", "),
                count_text(sum(as.double(removed)))))
  }
  if (x$pool_only == "keep") {
    cat("Haplotypes seen only in a pool are kept\n")
  }
}
