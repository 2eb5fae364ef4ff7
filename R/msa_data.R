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
  pool_only <- match.arg(pool_only)
  quiet <- as_flag(quiet, "quiet") == 1L
  if (is.null(sources)) {
    parts <- split_count_table(pool, pool_column)
    pool <- parts$pool
    sources <- parts$sources
  } else {
    pool <- pool_counts(pool)
    sources <- source_counts(sources, "sources")
  }
  counts <- name_counts(pool, sources)
  counts <- checked_counts(counts$pool, counts$sources)
  data <- drop_haplotypes(counts$pool, counts$sources, pool_only, quiet)
  check_capacities(data)
  structure(data, class = "msa_data")
}

# The sampler's capacities.
max_haplotypes <- 100L
max_sources <- 100L

pool_counts <- function(pool) {
  if (is.list(pool) || length(dim(pool)) > 1L) {
    stop("'pool' must be a vector of counts, one per haplotype; a table ",
         "holding the pool column is taken only with 'sources' = NULL",
         call. = FALSE)
  }
  if (!is.numeric(pool)) {
    stop("'pool' must hold numeric counts, not ", class(pool)[1],
         call. = FALSE)
  }
  stats::setNames(as.double(pool), names(pool))
}

# A numeric matrix of counts from a matrix or data frame; in a data frame a
# first column that is not numeric gives the row names.
source_counts <- function(x, arg) {
  if (is.data.frame(x)) return(data_frame_counts(x))
  if (!is.matrix(x)) {
    stop(sprintf("'%s' must be a matrix or data frame of counts with one ",
                 arg), "column per source", call. = FALSE)
  }
  if (!is.numeric(x)) {
    stop(sprintf("'%s' must hold numeric counts, not %s", arg, typeof(x)),
         call. = FALSE)
  }
  storage.mode(x) <- "double"
  x
}

data_frame_counts <- function(x) {
  haplotypes <- if (.row_names_info(x) > 0L) rownames(x)
  if (ncol(x) > 0L && !is.numeric(x[[1]])) {
    haplotypes <- as.character(x[[1]])
    x <- x[-1]
  }
  numeric_column <- vapply(x, is.numeric, logical(1))
  if (!all(numeric_column)) {
    stop(sprintf("column '%s' of the counts is not numeric",
                 names(x)[!numeric_column][1]), call. = FALSE)
  }
  counts <- matrix(as.double(unlist(x, use.names = FALSE)), nrow(x), ncol(x))
  dimnames(counts) <- list(haplotypes, names(x))
  counts
}

split_count_table <- function(table, pool_column) {
  if (!is.character(pool_column) || length(pool_column) != 1L ||
      is.na(pool_column)) {
    stop("'pool_column' must be a single column name", call. = FALSE)
  }
  if (!is.matrix(table) && !is.data.frame(table)) {
    stop("with 'sources' = NULL, 'pool' must be a matrix or data frame ",
         "with a column per source and a column '", pool_column,
         "' for the pool", call. = FALSE)
  }
  counts <- source_counts(table, "pool")
  column <- which(colnames(counts) == pool_column)
  if (length(column) != 1L) {
    stop(sprintf("the table must have exactly one column named '%s' for the pool, not %d",
                 pool_column, length(column)), call. = FALSE)
  }
  list(pool = stats::setNames(counts[, column], rownames(counts)),
       sources = counts[, -column, drop = FALSE])
}

# Checks the shape and the names, and gives both the haplotype names and
# the source names, reordering the pool to the rows of the sources.
name_counts <- function(pool, sources) {
  if (length(pool) != nrow(sources)) {
    stop(sprintf("the pool has %d counts but the source samples have %d haplotypes (rows)",
                 length(pool), nrow(sources)), call. = FALSE)
  }
  # Default names are made from the number of rows, which must not be 0.
  if (nrow(sources) == 0L) {
    stop("the source samples have no haplotypes (rows)", call. = FALSE)
  }
  if (ncol(sources) < 2L) {
    stop(sprintf("at least 2 source samples are needed, not %d",
                 ncol(sources)), call. = FALSE)
  }
  pool_names <- checked_names(names(pool), "haplotype")
  row_names <- checked_names(rownames(sources), "haplotype")
  source_names <- checked_names(colnames(sources), "source")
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

checked_names <- function(x, what) {
  if (is.null(x)) return(NULL)
  x <- as.character(x)
  blank <- which(is.na(x) | x == "")
  if (length(blank) > 0L) {
    stop(sprintf("%s names must not be missing or empty (%s %d)", what,
                 what, blank[1]), call. = FALSE)
  }
  if (anyDuplicated(x)) {
    stop(sprintf("duplicated %s name '%s'", what, x[anyDuplicated(x)]),
         call. = FALSE)
  }
  x
}

check_same_haplotypes <- function(pool_names, row_names) {
  only_pool <- setdiff(pool_names, row_names)
  if (length(only_pool) > 0L) {
    stop(sprintf("mismatched haplotypes: '%s' names a pool count but no row of the source samples",
                 only_pool[1]), call. = FALSE)
  }
}

# Refuses missing, non-whole, too large and negative counts, naming the
# first offender, then empty samples; gives the counts as integers.
checked_counts <- function(pool, sources) {
  check_count_values(pool, function(i) {
    sprintf("haplotype '%s' of the pool", names(pool)[i])
  })
  check_count_values(sources, function(i) {
    at <- arrayInd(i, dim(sources))
    sprintf("haplotype '%s' of source '%s'", rownames(sources)[at[1]],
            colnames(sources)[at[2]])
  })
  empty <- colnames(sources)[colSums(sources) == 0]
  if (length(empty) > 0L) {
    stop(sprintf("source sample %s has no individuals (all its counts are 0)",
                 paste0("'", empty, "'", collapse = ", ")), call. = FALSE)
  }
  if (sum(pool) == 0) {
    stop("the pool sample has no individuals (all its counts are 0)",
         call. = FALSE)
  }
  storage.mode(sources) <- "integer"
  list(pool = stats::setNames(as.integer(pool), names(pool)),
       sources = sources)
}

check_count_values <- function(x, where) {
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
    if (!is.na(first)) stop(problem$says(first), call. = FALSE)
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
    stop("no pool individuals remain after dropping the haplotypes seen ",
         "only in the pool", call. = FALSE)
  }
  list(pool = pool[keep], sources = sources[keep, , drop = FALSE],
       dropped = list(absent = names(pool)[absent], pool_only = removed),
       pool_only = pool_only)
}

check_capacities <- function(data) {
  H <- length(data$pool)
  if (H > max_haplotypes) {
    stop(sprintf(paste("%d haplotypes remain after dropping those absent from every sample%s;",
                       "the sampler takes at most %d"),
                 H, if (data$pool_only == "drop") " or seen only in the pool" else "",
                 max_haplotypes), call. = FALSE)
  }
  if (ncol(data$sources) > max_sources) {
    stop(sprintf("%d source samples given; the sampler takes at most %d",
                 ncol(data$sources), max_sources), call. = FALSE)
  }
}
