#' Haplotype counts of a mixed stock analysis
#'
#' Gathers the haplotype counts of one or several pool samples and of the
#' source samples into one checked object, ready for the analysis
#' functions.
#'
#' The counts can come in two forms. Either \code{pool} holds the pool
#' counts, one per haplotype, and \code{sources} is a matrix or data frame
#' of counts with one row per haplotype and one column per source sample;
#' or \code{sources} is \code{NULL} and \code{pool} is one table (matrix or
#' data frame) with a column per source sample and the columns named by
#' \code{pool_column} for the pools. In the first form, one pool is a
#' vector of counts (it is called \code{"pool"}), and several pools are a
#' matrix or data frame with one named column per pool and the haplotypes
#' in rows, like the sources. In a data frame, a first column that is not
#' numeric (text or factor) holds the haplotype names; otherwise the names
#' of \code{pool} or the row names do. When both the pool and the sources
#' name their haplotypes they must name the same ones; the pools are then
#' put in the order of the rows of the sources. Haplotypes without names
#' are called \code{H1}, \code{H2}, ..., sources without names \code{S1},
#' \code{S2}, ..., and several pools without names \code{P1}, \code{P2},
#' .... One row per animal rather than counts is read by
#' \code{\link{msa_data_long}}.
#'
#' Every count must be a whole number of at least 0; there must be at least
#' 2 source samples, each with at least one individual, and every pool must
#' have at least one individual. Haplotypes seen in no sample at all (no
#' pool, no source) carry no information and are dropped. Any number of
#' haplotypes and sources is taken; the one-pool sampler
#' \code{\link{msa_gibbs}} has capacities of its own.
#'
#' Missing counts are refused, and so are \code{NaN} and infinite ones,
#' naming their column. Haplotype names must not be missing: \code{NA},
#' empty or the text \code{"NA"}, in a data frame as in a file. They are
#' taken as written, so names that differ only by surrounding blanks or
#' leading zeros (\code{" A1"} and \code{"A1"}, \code{"01"} and
#' \code{"1"}) are different haplotypes; a warning of class
#' \code{brelmora_warning_data} names them, since they are usually one
#' haplotype written two ways.
#'
#' Counts that break these rules raise an error of class
#' \code{brelmora_error_data} whose \code{argument} names the argument they
#' came in, \code{"pool"} or \code{"sources"}; arguments of the wrong type
#' or shape raise one of class \code{brelmora_error_argument}.
#'
#' Haplotypes seen in a pool but in no source sample need a decision, made
#' by \code{pool_only}. No source sample can explain them: the default
#' prior of the sampler spreads the prior weight of every source's
#' frequencies over the haplotypes in proportion to their frequencies in
#' the source samples, which gives them zero weight in every source, and a
#' maximum-likelihood fit conditional on the source samples is impossible
#' (the pool would have zero probability). \code{"drop"}, the default,
#' removes them and their pool individuals, with a message saying how many
#' individuals went. \code{"keep"} keeps them: \code{\link{msa_bayes}}
#' then gives each of them a small prior weight in every source (see its
#' Details), so that their carriers may come from any source, and the
#' estimated contributions lean a little on haplotypes no source sample has
#' shown. The one-pool sampler \code{\link{msa_gibbs}} keeps the zero
#' weight: its chains assign their carriers to whatever sources happen to
#' take them first and keep drawing them back there.
#'
#' @param pool Pool counts: a vector with one count per haplotype, or a
#'   matrix or data frame with one column per pool; or, with
#'   \code{sources = NULL}, a matrix or data frame holding the pool and
#'   source columns.
#' @param sources Counts of the source samples: a matrix or data frame,
#'   one row per haplotype and one column per source; or \code{NULL}.
#' @param pool_column Names of the pool columns of the table, one or more,
#'   when \code{sources} is \code{NULL}.
#' @param pool_only What to do with haplotypes seen only in the pools:
#'   \code{"drop"} or \code{"keep"} (see Details).
#' @param quiet If \code{TRUE}, no message about dropped or kept
#'   haplotypes.
#' @param known \code{NULL}, or the pool animals whose source is known
#'   (from tags, parentage or otoliths), counted by haplotype and source,
#'   and \emph{not} counted in \code{pool}: for one pool a matrix or data
#'   frame with one row per haplotype and one column per source; for
#'   several pools a list of such matrices named by pool (a pool left out
#'   has none) or an array haplotype x source x pool. Rows and columns
#'   named by haplotype and source are matched to the data's (rows left
#'   out count 0); unnamed ones must give every haplotype and source in
#'   their order. See Details.
#' @section Pool animals of known origin:
#' Animals of a pool whose source is known are given in \code{known} and
#' left out of \code{pool}; a pool may consist of known animals only.
#' \code{\link{msa_bayes}} keeps each of them at its source in every
#' sweep: they count toward their pool's contributions and, under the full
#' model, their haplotypes toward their source's frequencies, as the
#' source samples do (under the conditional model the frequencies stay
#' those of the source samples). A haplotype carried by a known animal
#' counts as seen in its source for \code{pool_only}. A source that
#' \code{known} names but \code{sources} does not is an error of class
#' \code{brelmora_error_data} naming \code{known}. The maximum-likelihood
#' fits (\code{\link{msa_ml}}, \code{\link{msa_boot}},
#' \code{\link{msa_nll}}) refuse data with known animals.
#'
#' @return An object of class \code{msa_data}: a list with \code{pool}, the
#'   integer matrix of pool counts (haplotypes by pools, with the dimnames
#'   \code{haplotype} and \code{pool}), also for one pool; \code{sources},
#'   the integer matrix of source counts (haplotypes by sources, with the
#'   dimnames \code{haplotype} and \code{source}); \code{dropped}, a list
#'   of \code{absent}, the names of the haplotypes absent from every sample,
#'   and \code{pool_only}, the integer matrix of the pool counts of the
#'   dropped haplotypes seen only in the pools (haplotypes by pools); and
#'   \code{pool_only}, the choice made; with \code{known}, also
#'   \code{known}, the integer array of the known animals (haplotype x
#'   source x pool, with those dimnames).
#' @seealso \code{\link{msa_read}} to read the counts from a CSV file,
#'   \code{\link{msa_data_long}} for one row per animal.
#' @examples
#' d <- msa_data(msa_example$pool, msa_example$sources)
#' d
#' summary(d)
#' # The same counts as one table
#' tab <- cbind(msa_example$sources, pool = msa_example$pool)
#' msa_data(tab)
#' # Two pools, one column each
#' pools <- cbind(bay = msa_example$pool, reef = rev(msa_example$pool))
#' msa_data(pools, msa_example$sources)
#' @export
msa_data <- function(pool, sources = NULL, pool_column = "pool",
                     pool_only = c("drop", "keep"), quiet = FALSE,
                     known = NULL) {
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
  known <- check_known_counts(known, rownames(counts$pool),
                              colnames(counts$sources), colnames(counts$pool))
  counts <- checked_counts(counts$pool, counts$sources, source_arg,
                           known_totals(known))
  note_lookalike_names(rownames(counts$pool), "haplotype", source_arg)
  data <- drop_haplotypes(counts$pool, counts$sources, pool_only, quiet, known)
  structure(data, class = "msa_data")
}

# The pool counts as a numeric matrix, haplotypes by pools: a vector is
# one pool called "pool", a matrix or data frame one pool per column.
pool_counts <- function(pool) {
  if (is.data.frame(pool)) return(data_frame_counts(pool, "pool"))
  if (is.list(pool) || length(dim(pool)) > 2L) {
    abort_argument(paste("'pool' must be a vector of counts, one per haplotype,",
                         "or a matrix or data frame with one column per pool"),
                   "pool")
  }
  if (!is.numeric(pool)) {
    abort_argument(sprintf("'pool' must hold numeric counts, not %s",
                           class(pool)[1]), "pool")
  }
  if (is.matrix(pool)) {
    storage.mode(pool) <- "double"
    return(pool)
  }
  matrix(as.double(pool), ncol = 1L, dimnames = list(names(pool), "pool"))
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
    # Missing as in a file: NA, "" and "NA".
    haplotypes <- as.character(x[[1]])
    haplotypes[is_missing_value(haplotypes)] <- NA_character_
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

# The one-table form: the pool columns and the source columns of a table.
split_count_table <- function(table, pool_column) {
  pool_column <- check_pool_columns(pool_column)
  if (!is.matrix(table) && !is.data.frame(table)) {
    abort_argument(sprintf(paste("with 'sources' = NULL, 'pool' must be a",
                                 "matrix or data frame with a column per",
                                 "source and the pool column(s) %s"),
                           quoted(pool_column)), "pool")
  }
  counts <- source_counts(table, "pool")
  columns <- pool_column_indices(colnames(counts), pool_column, "the table")
  list(pool = counts[, columns, drop = FALSE],
       sources = counts[, -columns, drop = FALSE])
}

# The names of the pool columns: distinct, non-empty strings.
check_pool_columns <- function(pool_column) {
  ok <- is.character(pool_column) && length(pool_column) >= 1L &&
    !anyNA(pool_column) && all(nzchar(pool_column)) &&
    !anyDuplicated(pool_column)
  if (!ok) {
    abort_argument(paste("'pool_column' must name one or more pool columns:",
                         "distinct, non-empty strings"), "pool_column")
  }
  pool_column
}

# Where the pool columns stand among `columns`, the column names of
# `where` ("the table", "the file"). A name held by two columns is refused,
# since one of them would silently become a source; a missing pool column
# is told with the columns there are.
pool_column_indices <- function(columns, pool_column, where) {
  if (is.null(columns)) columns <- character()
  repeated <- unique(columns[duplicated(columns)])
  if (length(repeated) > 0L) {
    abort_argument(sprintf("%s has more than one column named %s; every column needs a name of its own",
                           where, quoted(repeated)), "pool")
  }
  missing <- setdiff(pool_column, columns)
  if (length(missing) > 0L) {
    found <- if (length(columns) > 0L) quoted(columns) else "none"
    abort_argument(sprintf("%s has no column named %s for the pool; its columns are: %s",
                           where, quoted(missing), found), "pool_column")
  }
  match(pool_column, columns)
}

# Names in single quotes, separated by commas, for messages.
quoted <- function(x) paste0("'", x, "'", collapse = ", ")

# Checks the shape and the names, and gives the haplotype, source and pool
# names, reordering the pools to the rows of the sources.
name_counts <- function(pool, sources, source_arg) {
  if (nrow(pool) != nrow(sources)) {
    abort_argument(sprintf("the pool has %d counts (haplotypes) but the source samples have %d haplotypes (rows)",
                           nrow(pool), nrow(sources)), "pool")
  }
  # Default names are made from the number of rows, which must not be 0.
  if (nrow(sources) == 0L) {
    abort_data("the source samples have no haplotypes (rows)", source_arg)
  }
  if (ncol(sources) < 2L) {
    abort_data(sprintf("at least 2 source samples are needed, not %d",
                       ncol(sources)), source_arg)
  }
  if (ncol(pool) == 0L) abort_argument("'pool' has no pool columns", "pool")
  pool_rows <- checked_names(rownames(pool), "haplotype", "pool")
  row_names <- checked_names(rownames(sources), "haplotype", source_arg)
  source_names <- checked_names(colnames(sources), "source", source_arg)
  pool_names <- checked_names(colnames(pool), "pool", "pool")
  if (!is.null(pool_rows) && !is.null(row_names)) {
    check_same_haplotypes(pool_rows, row_names)
    pool <- pool[row_names, , drop = FALSE]
  }
  haplotypes <- row_names
  if (is.null(haplotypes)) haplotypes <- pool_rows
  if (is.null(haplotypes)) haplotypes <- paste0("H", seq_len(nrow(pool)))
  if (is.null(source_names)) source_names <- paste0("S", seq_len(ncol(sources)))
  if (is.null(pool_names)) {
    pool_names <- if (ncol(pool) == 1L) "pool" else paste0("P", seq_len(ncol(pool)))
  }
  dimnames(pool) <- list(haplotype = haplotypes, pool = pool_names)
  dimnames(sources) <- list(haplotype = haplotypes, source = source_names)
  list(pool = pool, sources = sources)
}

# Names of haplotypes, sources or pools (`what`): none, or all given and
# distinct. `arg` is the argument they came in, for the error.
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
# first offender, then empty samples (a pool of known animals only is not
# empty: `known` are the known animals of every pool); gives the counts as
# integers.
checked_counts <- function(pool, sources, source_arg, known = 0) {
  check_count_values(pool, "pool", function(i) {
    at <- arrayInd(i, dim(pool))
    sprintf("haplotype '%s' of %s", rownames(pool)[at[1]],
            pool_label(colnames(pool), at[2]))
  })
  check_count_values(sources, source_arg, function(i) {
    at <- arrayInd(i, dim(sources))
    sprintf("haplotype '%s' of source '%s'", rownames(sources)[at[1]],
            colnames(sources)[at[2]])
  })
  empty <- colnames(sources)[colSums(sources) == 0]
  if (length(empty) > 0L) {
    abort_data(sprintf("source sample %s has no individuals (all its counts are 0)",
                       quoted(empty)), source_arg)
  }
  empty_pool <- which(colSums(pool) + known == 0)
  if (length(empty_pool) > 0L) {
    abort_data(sprintf("%s sample has no individuals (all its counts are 0)",
                       pool_label(colnames(pool), empty_pool[1])), "pool")
  }
  storage.mode(pool) <- "integer"
  storage.mode(sources) <- "integer"
  list(pool = pool, sources = sources)
}

# "the pool" when there is only one, else "pool '<name>'", for messages.
pool_label <- function(pools, j) {
  if (length(pools) == 1L) "the pool" else sprintf("pool '%s'", pools[j])
}

# The first NaN or infinite, missing, broken, too large or negative count
# of argument `arg`, told by where(i) of cell i.
check_count_values <- function(x, arg, where) {
  value <- function(i) format(x[[i]])
  column <- function(i) colnames(x)[arrayInd(i, dim(x))[2]]
  problems <- list(
    list(bad = is.nan(x) | is.infinite(x),
         says = function(i) sprintf("count %s for %s is not a finite number (column '%s')",
                                    value(i), where(i), column(i))),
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

# Drops the haplotypes seen in no sample, and those seen in some pool but
# in no source when pool_only is "drop", saying so unless quiet. Pool
# animals of known origin (`known`, haplotype x source x pool, or NULL)
# show a haplotype in their source.
drop_haplotypes <- function(pool, sources, pool_only, quiet, known = NULL) {
  in_known <- if (is.null(known)) 0 else rowSums(known)
  in_sources <- rowSums(sources) + in_known > 0
  in_pools <- rowSums(pool) > 0
  absent <- !in_sources & !in_pools
  only_pool <- !in_sources & in_pools
  say <- function(...) if (!quiet) message(...)
  haplotypes <- rownames(pool)
  if (any(absent)) {
    say(sprintf("dropped %d haplotype(s) absent from every sample: %s",
                sum(absent), paste(haplotypes[absent], collapse = ", ")))
  }
  drop <- only_pool & pool_only == "drop"
  where <- if (ncol(pool) == 1L) "the pool" else "the pools"
  if (any(drop)) {
    say(sprintf(paste("dropped %d haplotype(s) seen only in %s (%s),",
                      "removing %s pool individual(s); pool_only = \"keep\" keeps them"),
                sum(drop), where, paste(haplotypes[drop], collapse = ", "),
                count_text(sum(as.double(pool[drop, ])))))
  } else if (any(only_pool)) {
    say(sprintf("kept %d haplotype(s) seen in %s but in no source sample: %s",
                sum(only_pool), where,
                paste(haplotypes[only_pool], collapse = ", ")))
  }
  keep <- !absent & !drop
  emptied <- which(colSums(pool[keep, , drop = FALSE]) + known_totals(known) == 0)
  if (length(emptied) > 0L) {
    lost <- if (ncol(pool) == 1L) "no pool individuals remain" else {
      sprintf("no individuals remain in pool '%s'", colnames(pool)[emptied[1]])
    }
    abort_data(sprintf("%s after dropping the haplotypes seen only in %s",
                       lost, where), "pool")
  }
  c(list(pool = pool[keep, , drop = FALSE],
         sources = sources[keep, , drop = FALSE],
         dropped = list(absent = haplotypes[absent],
                        pool_only = pool[drop, , drop = FALSE]),
         pool_only = pool_only),
    if (!is.null(known)) list(known = known[keep, , , drop = FALSE]))
}

# The known animals of every pool, from their array (0 for none).
known_totals <- function(known) {
  if (is.null(known)) 0 else colSums(known, dims = 2L)
}

# A count as text, whole and without an exponent, also beyond the range
# of an int.
count_text <- function(n) {
  format(as.double(n), scientific = FALSE, trim = TRUE, big.mark = "")
}

# The pool counts of an msa_data object as a matrix, haplotypes by pools,
# whether the object holds one pool as a named vector or several as a
# matrix.
pool_matrix <- function(data) {
  pool <- data$pool
  if (is.matrix(pool)) return(pool)
  matrix(pool, ncol = 1L, dimnames = list(haplotype = names(pool), pool = "pool"))
}
