#' Haplotype counts of a mixed stock analysis
#'
#' Gathers the haplotype counts of a pool sample and of the source samples
#' into one checked object, ready for the analysis functions.
#'
#' The counts can come in two forms. Either \code{pool} is a vector of pool
#' counts, one per haplotype, and \code{sources} a matrix or data frame of
#' counts with one row per haplotype and one column per source sample; or
#' \code{sources} is \code{NULL} and \code{pool} is one table (matrix or
#' data frame) with a column per source sample and the column
#' \code{pool_column} for the pool. In a data frame, a first column that is
#' not numeric (text or factor) holds the haplotype names; otherwise the
#' names of \code{pool} or the row names do. When both the names of
#' \code{pool} and the row names of \code{sources} are given they must name
#' the same haplotypes; the pool is then put in the order of the rows.
#' Haplotypes without names are called \code{H1}, \code{H2}, ..., sources
#' without names \code{S1}, \code{S2}, ....
#'
#' Every count must be a whole number of at least 0; there must be at least
#' 2 source samples, each with at least one individual, and at least one
#' pool individual. Haplotypes seen in no sample at all carry no
#' information and are dropped. The sampler takes at most 100 haplotypes
#' (counted after that dropping) and at most 100 sources.
#'
#' Counts that break these rules, or that are too many, raise an error of
#' class \code{brelmora_error_data} whose \code{argument} names the
#' argument they came in, \code{"pool"} or \code{"sources"}; arguments of
#' the wrong type or shape raise one of class
#' \code{brelmora_error_argument}.
#'
#' Haplotypes seen in the pool but in no source sample need a decision,
#' made by \code{pool_only}. No source sample can explain them: the
#' sampler's default prior spreads the prior weight of every source's
#' frequencies over the haplotypes in proportion to their frequencies in
#' the source samples, so they get zero weight in every source, and a
#' maximum-likelihood fit conditional on the source samples is impossible
#' (the pool would have zero probability). \code{"drop"}, the default,
#' removes them and their pool individuals, with a message saying how many
#' individuals went. \code{"keep"} keeps them: the sampler then assigns
#' their carriers to whatever sources happen to take them first, and since
#' the assigned individuals raise that source's frequency of the haplotype
#' they keep being drawn back to it, so the estimated contributions lean on
#' a haplotype no source sample has shown and the chains mix slowly.
#'
#' @param pool Pool counts, one per haplotype; or, with \code{sources =
#'   NULL}, a matrix or data frame holding the pool and source columns.
#' @param sources Counts of the source samples: a matrix or data frame,
#'   one row per haplotype and one column per source; or \code{NULL}.
#' @param pool_column Name of the pool column of the table, when
#'   \code{sources} is \code{NULL}.
#' @param pool_only What to do with haplotypes seen only in the pool:
#'   \code{"drop"} or \code{"keep"} (see Details).
#' @param quiet If \code{TRUE}, no message about dropped or kept
#'   haplotypes.
#' @return An object of class \code{msa_data}: a list with \code{pool}, the
#'   named integer vector of pool counts; \code{sources}, the integer matrix
#'   of source counts (haplotypes by sources, with named dimnames);
#'   \code{dropped}, a list of \code{absent}, the names of the haplotypes
#'   absent from every sample, and \code{pool_only}, the pool counts of the
#'   dropped haplotypes seen only in the pool; and \code{pool_only}, the
#'   choice made.
#' @seealso \code{\link{msa_read}} to read the counts from a CSV file.
#' @examples
#' d <- msa_data(msa_example$pool, msa_example$sources)
#' d
#' summary(d)
#' # The same counts as one table
#' tab <- cbind(msa_example$sources, pool = msa_example$pool)
#' msa_data(tab)
#' @export
msa_data <- function(pool, sources = NULL, pool_column = "pool",
                     pool_only = c("drop", "keep"), quiet = FALSE) {
  pool_only <- check_choice(pool_only, c("drop", "keep"), "pool_only")
  quiet <- check_flag(quiet, "quiet")
  # Errors name the argument the counts came in: in the one-table form,
  # the source samples too came in 'pool'.
  source_arg <- if (is.null(sources)) "pool" else "sources"
  if (is.null(sources)) {
    parts <- split_count_table(pool, pool_column)
    pool <- parts$pool
    sources <- parts$sources
  } else {
    pool <- pool_counts(pool)
    sources <- source_counts(sources, "sources")
  }
  counts <- name_counts(pool, sources, source_arg)
  counts <- checked_counts(counts$pool, counts$sources, source_arg)
  data <- drop_haplotypes(counts$pool, counts$sources, pool_only, quiet)
  check_capacities(data, source_arg)
  structure(data, class = "msa_data")
}

pool_counts <- function(pool) {
  if (is.list(pool) || length(dim(pool)) > 1L) {
    abort_argument(paste("'pool' must be a vector of counts, one per haplotype;",
                         "a table holding the pool column is taken only with",
                         "'sources' = NULL"), "pool")
  }
  if (!is.numeric(pool)) {
    abort_argument(paste("'pool' must hold numeric counts, not",
                         class(pool)[1]), "pool")
  }
  stats::setNames(as.double(pool), names(pool))
}

# A numeric matrix of counts from a matrix or data frame; in a data frame a
# first column that is not numeric gives the row names.
source_counts <- function(x, arg) {
  if (is.data.frame(x)) return(data_frame_counts(x, arg))
  if (!is.matrix(x)) {
    abort_argument(sprintf(paste("'%s' must be a matrix or data frame of",
                                 "counts with one column per source"), arg),
                   arg)
  }
  if (!is.numeric(x)) {
    abort_argument(sprintf("'%s' must hold numeric counts, not %s", arg,
                           typeof(x)), arg)
  }
  storage.mode(x) <- "double"
  x
}

data_frame_counts <- function(x, arg) {
  haplotypes <- if (.row_names_info(x) > 0L) rownames(x)
  if (ncol(x) > 0L && !is.numeric(x[[1]])) {
    haplotypes <- as.character(x[[1]])
    x <- x[-1]
  }
  numeric_column <- vapply(x, is.numeric, logical(1))
  if (!all(numeric_column)) {
    abort_argument(sprintf("column '%s' of the counts is not numeric",
                           names(x)[!numeric_column][1]), arg)
  }
  counts <- matrix(as.double(unlist(x, use.names = FALSE)), nrow(x), ncol(x))
  dimnames(counts) <- list(haplotypes, names(x))
  counts
}

split_count_table <- function(table, pool_column) {
  pool_column <- check_string(pool_column, "pool_column")
  if (!is.matrix(table) && !is.data.frame(table)) {
    abort_argument(sprintf(paste("with 'sources' = NULL, 'pool' must be a",
                                 "matrix or data frame with a column per",
                                 "source and a column '%s' for the pool"),
                           pool_column), "pool")
  }
  counts <- source_counts(table, "pool")
  column <- which(colnames(counts) == pool_column)
  if (length(column) != 1L) {
    # No such column: most likely a wrong name; several: a wrong table.
    abort_argument(sprintf("the table must have exactly one column named '%s' for the pool, not %d",
                           pool_column, length(column)),
                   if (length(column) == 0L) "pool_column" else "pool")
  }
  list(pool = stats::setNames(counts[, column], rownames(counts)),
       sources = counts[, -column, drop = FALSE])
}

# Checks the shape and the names, and gives both the haplotype names and
# the source names, reordering the pool to the rows of the sources.
name_counts <- function(pool, sources, source_arg) {
  if (length(pool) != nrow(sources)) {
    abort_argument(sprintf("the pool has %d counts but the source samples have %d haplotypes (rows)",
                           length(pool), nrow(sources)), "pool")
  }
  # Default names are made from the number of rows, which must not be 0.
  if (nrow(sources) == 0L) {
    abort_data("the source samples have no haplotypes (rows)", source_arg)
  }
  if (ncol(sources) < 2L) {
    abort_data(sprintf("at least 2 source samples are needed, not %d",
                       ncol(sources)), source_arg)
  }
  pool_names <- checked_names(names(pool), "haplotype", "pool")
  row_names <- checked_names(rownames(sources), "haplotype", source_arg)
  source_names <- checked_names(colnames(sources), "source", source_arg)
  if (!is.null(pool_names) && !is.null(row_names)) {
    check_same_haplotypes(pool_names, row_names)
    pool <- pool[row_names]
  }
  haplotypes <- row_names
  if (is.null(haplotypes)) haplotypes <- pool_names
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_along(pool))
  if (is.null(source_names)) source_names <- paste0("S", seq_len(ncol(sources)))
  names(pool) <- haplotypes
  dimnames(sources) <- list(haplotype = haplotypes, source = source_names)
  list(pool = pool, sources = sources)
}

# Names of haplotypes or sources (`what`): none, or all given and distinct.
# `arg` is the argument they came in, for the error.
checked_names <- function(x, what, arg = NULL) {
  if (is.null(x)) return(NULL)
  x <- as.character(x)
  blank <- which(is.na(x) | x == "")
  if (length(blank) > 0L) {
    abort_argument(sprintf("%s names must not be missing or empty (%s %d)",
                           what, what, blank[1]), arg)
  }
  if (anyDuplicated(x)) {
    abort_argument(sprintf("duplicated %s name '%s'", what,
                           x[anyDuplicated(x)]), arg)
  }
  x
}

check_same_haplotypes <- function(pool_names, row_names) {
  only_pool <- setdiff(pool_names, row_names)
  if (length(only_pool) > 0L) {
    abort_argument(sprintf("mismatched haplotypes: '%s' names a pool count but no row of the source samples",
                           only_pool[1]), "pool")
  }
}

# Refuses missing, non-whole, too large and negative counts, naming the
# first offender, then empty samples; gives the counts as integers.
checked_counts <- function(pool, sources, source_arg) {
  check_count_values(pool, "pool", function(i) {
    sprintf("haplotype '%s' of the pool", names(pool)[i])
  })
  check_count_values(sources, source_arg, function(i) {
    at <- arrayInd(i, dim(sources))
    sprintf("haplotype '%s' of source '%s'", rownames(sources)[at[1]],
            colnames(sources)[at[2]])
  })
  empty <- colnames(sources)[colSums(sources) == 0]
  if (length(empty) > 0L) {
    abort_data(sprintf("source sample %s has no individuals (all its counts are 0)",
                       paste0("'", empty, "'", collapse = ", ")), source_arg)
  }
  if (sum(pool) == 0) {
    abort_data("the pool sample has no individuals (all its counts are 0)",
               "pool")
  }
  storage.mode(sources) <- "integer"
  list(pool = stats::setNames(as.integer(pool), names(pool)),
       sources = sources)
}

# The first missing, broken, too large or negative count of argument `arg`,
# told by where(i) of cell i.
check_count_values <- function(x, arg, where) {
  value <- function(i) format(x[[i]])
  problems <- list(
    list(bad = is.na(x),
         says = function(i) sprintf("missing count for %s", where(i))),
    list(bad = !is.finite(x) | x != trunc(x),
         says = function(i) sprintf("count %s for %s is not a whole number",
                                    value(i), where(i))),
    list(bad = abs(x) > .Machine$integer.max,
         says = function(i) sprintf("count %s for %s is too large",
                                    value(i), where(i))),
    list(bad = x < 0,
         says = function(i) sprintf("negative count %s for %s", value(i),
                                    where(i))))
  for (problem in problems) {
    first <- which(problem$bad)[1]
    if (!is.na(first)) abort_data(problem$says(first), arg)
  }
}

drop_haplotypes <- function(pool, sources, pool_only, quiet) {
  in_sources <- rowSums(sources) > 0L
  absent <- !in_sources & pool == 0L
  only_pool <- !in_sources & pool > 0L
  say <- function(...) if (!quiet) message(...)
  if (any(absent)) {
    say(sprintf("dropped %d haplotype(s) absent from every sample: %s",
                sum(absent), paste(names(pool)[absent], collapse = ", ")))
  }
  removed <- stats::setNames(integer(), character())
  if (any(only_pool) && pool_only == "drop") {
    removed <- pool[only_pool]
    say(sprintf(paste("dropped %d haplotype(s) seen only in the pool (%s),",
                      "removing %d pool individual(s); pool_only = \"keep\" keeps them"),
                sum(only_pool), paste(names(removed), collapse = ", "),
                sum(removed)))
  } else if (any(only_pool)) {
    say(sprintf("kept %d haplotype(s) seen in the pool but in no source sample: %s",
                sum(only_pool), paste(names(pool)[only_pool], collapse = ", ")))
  }
  keep <- !absent & !(only_pool & pool_only == "drop")
  if (sum(pool[keep]) == 0) {
    abort_data(paste("no pool individuals remain after dropping the",
                     "haplotypes seen only in the pool"), "pool")
  }
  list(pool = pool[keep], sources = sources[keep, , drop = FALSE],
       dropped = list(absent = names(pool)[absent], pool_only = removed),
       pool_only = pool_only)
}

# The sampler's capacities, for haplotypes counted after the dropping.
check_capacities <- function(data, source_arg) {
  H <- length(data$pool)
  max_haplotypes <- library_capacity("haplotypes")
  if (H > max_haplotypes) {
    abort_data(sprintf(paste("%d haplotypes remain after dropping those absent from every sample%s;",
                             "the sampler takes at most %d"),
                       H, if (data$pool_only == "drop") " or seen only in the pool" else "",
                       max_haplotypes), source_arg)
  }
  max_sources <- library_capacity("sources")
  if (ncol(data$sources) > max_sources) {
    abort_data(sprintf("%d source samples given; the sampler takes at most %d",
                       ncol(data$sources), max_sources), source_arg)
  }
}

# The pool counts of an msa_data object as a matrix, haplotypes by pools,
# whether the object holds one pool as a named vector or several as a
# matrix.
pool_matrix <- function(data) {
  pool <- data$pool
  if (is.matrix(pool)) return(pool)
  matrix(pool, ncol = 1L, dimnames = list(haplotype = names(pool), pool = "pool"))
}
