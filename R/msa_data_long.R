#' Mixed stock data from one row per animal
#'
#' Counts the haplotypes of individual animals, one row each, into the
#' samples of an \code{msa_data} object: the layout in which individual
#' genetic data are often kept (as for rubias, whose \code{sample_type}
#' values \code{"reference"} and \code{"mixture"} are taken too).
#'
#' Every row names the animal's haplotype, the sample it belongs to and the
#' type of that sample: \code{"source"} (or \code{"reference"}) for a
#' source sample, \code{"pool"} (or \code{"mixture"}) for a pool, in any
#' case (\code{"Source"}, \code{"POOL"}), as \code{\link{msa_genotypes}}
#' takes them. Every sample has one type.
#'
#' A value is missing when it is \code{NA}, empty or the text \code{"NA"},
#' in a data frame as in a file. A row whose haplotype is missing is an
#' animal whose haplotype was not read: it tells nothing about the
#' contributions and is dropped, with a message unless \code{quiet}. A row
#' whose sample or type is missing is refused, since the animal cannot be
#' counted anywhere. \code{NaN} and infinite numbers are refused, naming
#' their column. Haplotype names are taken as written, so that \code{" A1"}
#' and \code{"A1"}, or \code{"01"} and \code{"1"}, are different
#' haplotypes; \code{\link{msa_data}} warns about such names. Haplotypes,
#' sources and pools come in the order in which they first appear in
#' \code{x}. The counts then go through \code{\link{msa_data}}, with its
#' checks and its treatment of haplotypes seen only in the pools: the
#' result is the one that \code{msa_data(pools, sources)} gives for the
#' matrices of counts.
#'
#' A file is read with every column as text and the column names as
#' written. Its separator (comma, semicolon or tab) is the one of these
#' that its header line holds most often, unless \code{sep} is given; its
#' encoding is UTF-8 when its bytes are valid UTF-8 (a byte order mark is
#' dropped) and Latin-1 otherwise, unless \code{encoding} is given: the
#' files that spreadsheets write in either convention are read. An empty
#' file, a directory, a binary or UTF-16 file, a file without data rows and
#' a line with more fields than the header are refused, naming the file
#' (class \code{brelmora_error_file}, or \code{brelmora_error_data} for the
#' last two).
#'
#' @param x A data frame, or the name of a CSV file, with one row per
#'   animal.
#' @param haplotype,sample,type Names of the columns of \code{x} that hold
#'   the animal's haplotype, the name of its sample and the sample's type.
#' @param pool_only,quiet As in \code{\link{msa_data}}.
#' @param known \code{NULL}, or the name of the column holding, for pool
#'   animals whose origin is known (from tags, parentage or otoliths), the
#'   name of their source; \code{NA} or empty for the others (its values
#'   in source rows are ignored). The known animals become the
#'   \code{known} counts of \code{\link{msa_data}}; a source that no
#'   source row names is an error of class \code{brelmora_error_data}
#'   naming \code{known} and the row.
#' @param sep The separator of the fields of a file: \code{"auto"} (detect
#'   it) or one character such as \code{","}, \code{";"} or \code{"\\t"}.
#' @param encoding The encoding of a file: \code{"auto"} (UTF-8 if valid,
#'   else Latin-1) or a name that \code{\link{iconv}} knows, such as
#'   \code{"UTF-8"} or \code{"latin1"}.
#' @return An object of class \code{msa_data}, as made by
#'   \code{\link{msa_data}}. Errors have the class
#'   \code{brelmora_error_argument} (\code{brelmora_error_file} or
#'   \code{brelmora_error_data} for a file that cannot be read, see
#'   Details) and name the argument at fault: the column argument for a
#'   column that \code{x} lacks, \code{sep} for a separator the file does
#'   not use, \code{x} for the file and for what its rows hold (unknown
#'   types, a sample of two types, a row without a sample, no pool,
#'   \code{NaN} or infinite numbers, the last of class
#'   \code{brelmora_error_data}). Errors and warnings of \code{msa_data}
#'   about the counts keep their class and name \code{x} too.
#' @seealso \code{\link{msa_data}} and \code{\link{msa_read}} for counts.
#' @examples
#' animals <- data.frame(
#'   haplotype = c("A1", "A2", "A1", "B1", "B1", "A2", "B1", "A1"),
#'   sample = c("north", "north", "north", "south", "south", "bay", "bay",
#'              "reef"),
#'   type = c("source", "source", "source", "source", "source", "pool",
#'            "pool", "pool"))
#' d <- msa_data_long(animals)
#' d
#' d$pool
#' @export
msa_data_long <- function(x, haplotype = "haplotype", sample = "sample",
                          type = "type", pool_only = c("drop", "keep"),
                          quiet = FALSE, sep = "auto", encoding = "auto",
                          known = NULL) {
  pool_only <- check_choice(pool_only, c("drop", "keep"), "pool_only")
  quiet <- check_flag(quiet, "quiet")
  columns <- long_columns(haplotype, sample, type, known)
  animals <- long_table(x, sep, encoding)
  animals <- long_values(animals, columns)
  animals <- typed_animals(animals, quiet)
  counts <- long_counts(animals)
  # What msa_data says about the counts is about x.
  withCallingHandlers(
    tryCatch(msa_data(counts$pools, counts$sources, pool_only = pool_only,
                      quiet = quiet, known = counts$known),
             brelmora_error = function(e) {
               e$argument <- "x"
               stop(e)
             }),
    brelmora_warning = function(w) {
      w$argument <- "x"
      warning(w)
      invokeRestart("muffleWarning")
    })
}

# The names of the three columns (four with the known sources), each a
# string, no two the same.
long_columns <- function(haplotype, sample, type, known = NULL) {
  columns <- c(haplotype = check_string(haplotype, "haplotype"),
               sample = check_string(sample, "sample"),
               type = check_string(type, "type"),
               known = if (!is.null(known)) check_string(known, "known"))
  twice <- which(duplicated(columns))
  if (length(twice) > 0L) {
    arg <- names(columns)[twice[1]]
    abort_argument(sprintf("'%s' names the column '%s', which '%s' names already",
                           arg, columns[[arg]],
                           names(columns)[match(columns[[arg]], columns)]),
                   arg)
  }
  columns
}

# The animals as a data frame: `x` itself or the file it names, read by
# read_delimited() with the separator and encoding given or detected.
long_table <- function(x, sep = "auto", encoding = "auto") {
  if (is.data.frame(x)) return(x)
  if (!is.character(x) && !inherits(x, "connection")) {
    abort_argument("'x' must be a data frame or the name of a CSV file", "x")
  }
  read_delimited(x, sep = sep, encoding = encoding, arg = "x")
}

# The three columns as text, named haplotype, sample and type, with NA
# where a value is missing (NA, "" or "NA", as in a file); a column that x
# lacks is told with the columns it has, naming the argument that asked
# for it.
long_values <- function(animals, columns) {
  for (arg in names(columns)) {
    if (!columns[[arg]] %in% names(animals)) {
      found <- if (ncol(animals) > 0L) quoted(names(animals)) else "none"
      abort_argument(sprintf("'x' has no column '%s' (named by '%s'); its columns are: %s",
                             columns[[arg]], arg, found), arg)
    }
  }
  values <- lapply(columns, function(column) {
    value <- check_plain_column(animals[[column]], column, "x")
    check_no_nonfinite(value, column)
    value <- as.character(value)
    value[is_missing_value(value)] <- NA_character_
    value
  })
  data.frame(values, stringsAsFactors = FALSE)
}

# NaN and infinite numbers name no haplotype, sample or type (as text they
# would become names such as "NaN"); they are refused, naming the column.
check_no_nonfinite <- function(value, column) {
  if (!is.numeric(value)) return(invisible())
  bad <- which(is.nan(value) | is.infinite(value))
  if (length(bad) > 0L) {
    abort_data(sprintf("column '%s' of 'x' holds %s in row(s) %s; a value there is a name or missing (NA)",
                       column, paste(unique(format(value[bad])), collapse = ", "),
                       row_list(bad)), "x")
  }
}

# The animals with a known haplotype, their sample types as "source" or
# "pool". Rows without a haplotype go with a message; a row without a
# sample or of an unknown type, and a sample of two types, are refused.
typed_animals <- function(animals, quiet) {
  missing <- which(is.na(animals$haplotype))
  if (length(missing) > 0L) {
    if (!quiet) {
      message(sprintf("dropped %d row(s) without a haplotype: %s",
                      length(missing), row_list(missing)))
    }
    animals <- animals[-missing, , drop = FALSE]
  }
  no_sample <- which(is.na(animals$sample))
  if (length(no_sample) > 0L) {
    abort_argument(sprintf("%d row(s) of 'x' name no sample: %s",
                           length(no_sample),
                           row_list(as.integer(rownames(animals)[no_sample]))),
                   "x")
  }
  animals$type <- sample_types(animals$type, any_case = TRUE)
  check_one_type_per_sample(animals)
  if (!any(animals$type == "pool")) {
    abort_argument("'x' has no animal of a pool (type \"pool\" or \"mixture\")",
                   "x")
  }
  animals
}

# Row numbers for a message, the first ten of them.
row_list <- function(rows) {
  shown <- paste(utils::head(rows, 10L), collapse = ", ")
  if (length(rows) > 10L) paste0(shown, ", ...") else shown
}

# The sample types as "source" or "pool", in any case with `any_case`;
# unknown ones are told as written and found `where`, the error naming
# `arg`.
sample_types <- function(type, arg = "x", where = "'x'", any_case = FALSE) {
  known <- c(source = "source", reference = "source", pool = "pool",
             mixture = "pool")
  given <- type
  if (any_case) type <- tolower(type)
  unknown <- unique(given[is.na(type) | !type %in% names(known)])
  if (length(unknown) > 0L) {
    abort_argument(sprintf(paste("unknown sample type %s in %s: the types are",
                                 "\"source\" or \"reference\", \"pool\" or",
                                 "\"mixture\""),
                           quoted(utils::head(unknown, 5L)), where), arg)
  }
  unname(known[type])
}

check_one_type_per_sample <- function(animals) {
  types <- tapply(animals$type, animals$sample, function(t) length(unique(t)))
  both <- names(types)[types > 1L]
  if (length(both) > 0L) {
    abort_argument(sprintf("sample %s of 'x' is named both as a source and as a pool",
                           quoted(both)), "x")
  }
}

# Counts of every haplotype in every source and every pool, in the order
# of first appearance. With a column of known sources, the pools' counts
# are of their animals of unknown origin and `known` counts the others by
# haplotype, source and pool.
long_counts <- function(animals) {
  haplotypes <- unique(animals$haplotype)
  counts_of <- function(rows, by, levels) {
    counts <- table(factor(rows$haplotype, levels = haplotypes),
                    factor(rows[[by]], levels = levels))
    matrix(as.integer(counts), length(haplotypes),
           dimnames = list(haplotypes, levels))
  }
  pool_rows <- animals[animals$type == "pool", , drop = FALSE]
  source_rows <- animals[animals$type == "source", , drop = FALSE]
  pools <- unique(pool_rows$sample)
  sources <- unique(source_rows$sample)
  known <- NULL
  if (!is.null(animals$known)) {
    rows <- as.integer(rownames(pool_rows))
    at <- known_source_index(pool_rows$known, sources, rows, rows)
    is_known <- !is.na(at)
    known <- lapply(stats::setNames(pools, pools), function(p) {
      mine <- pool_rows[is_known & pool_rows$sample == p, , drop = FALSE]
      counts_of(mine, "known", sources)
    })
    pool_rows <- pool_rows[!is_known, , drop = FALSE]
  }
  list(pools = counts_of(pool_rows, "sample", pools),
       sources = counts_of(source_rows, "sample", sources), known = known)
}
