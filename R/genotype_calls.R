# The calls of every locus of msa_genotypes(): its two columns read as
# allele names, and its ploidy given or read from the data, without losing
# calls unsaid.

# The calls of every locus coded as its alleles, split into the rows of
# source animals (`is_source`) and of pool animals: integer matrices with
# columns 2l - 1 and 2l for locus l, NA where the locus is not typed. Also
# the alleles of every locus in code order (named by the first column of
# each pair) and the loci's ploidy. `fixed` holds the ploidy of every
# locus, NA where the data decide it (see locus_ploidy()). A haploid locus
# keeps its first column; a diploid call with one allele missing counts as
# not typed. Unless quiet, messages tell the calls left out so and the
# alleles that look alike (see canonical_codes()).
#
# The loci are read natively (see integer_loci()): columns of integer codes
# as they are, other columns as the positions of their values among the
# locus's distinct names, so that R turns only those names into alleles.
# A locus that the native reader leaves is read here, its columns' distinct
# values turned into allele names once, not every call. The table's calls
# are held in the two matrices of codes, and for columns other than integer
# codes once more as positions.
locus_calls <- function(table, loci, fixed, is_source, quiet) {
  firsts <- loci[c(TRUE, FALSE)]
  L <- length(firsts)
  names <- list(NULL, paste0(rep(firsts, each = 2L), c("", ".1")))
  prepared <- native_columns(table, loci)
  native <- integer_loci(prepared$columns, fixed, is_source, names)
  source <- native$source
  pool <- native$pool
  # Held by these names alone, the matrices take the other loci's codes in
  # place instead of being copied at the first.
  native[c("source", "pool")] <- list(NULL)
  alleles <- vector("list", L)
  reads <- vector("list", L)
  notes <- character()
  for (l in seq_len(L)) {
    columns <- 2L * l - c(1L, 0L)
    if (!is.na(native$ploidy[l])) {
      read <- list(ploidy = native$ploidy[l], ignored = native$ignored[[l]],
                   locus = firsts[l])
      levels <- prepared$levels[[l]]
      if (is.null(levels)) {
        alleles[[l]] <- sprintf("%.0f", native$alleles[[l]])
      } else {
        named <- native_alleles(levels, native$alleles[[l]], read,
                                prepared$columns[columns])
        alleles[[l]] <- named$alleles
        if (!is.null(named$recode)) {
          source[, columns] <- named$recode[as.vector(source[, columns])]
          pool[, columns] <- named$recode[as.vector(pool[, columns])]
        }
        notes <- c(notes, named$notes)
      }
      reads[[l]] <- read
      next
    }
    pair <- coded_pair(allele_levels(table, loci[2L * l - 1L]),
                       allele_levels(table, loci[2L * l]))
    read <- locus_call(cbind(pair$first, pair$second), firsts[l], fixed[l])
    coded <- canonical_codes(read$call, pair$levels, firsts[l])
    source[, columns] <- coded$codes[is_source, , drop = FALSE]
    pool[, columns] <- coded$codes[!is_source, , drop = FALSE]
    alleles[[l]] <- coded$alleles
    read$call <- NULL
    reads[[l]] <- read
    notes <- c(notes, coded$notes)
  }
  if (!quiet) {
    report_partial_calls(reads)
    report_lookalike_alleles(notes)
  }
  list(source = source, pool = pool,
       alleles = stats::setNames(alleles, firsts),
       ploidy = vapply(reads, `[[`, integer(1), "ploidy"))
}

# The columns of the loci as the native reader takes them, two per locus:
# plain integer columns as they are, the others as the positions of their
# values among `levels`, the locus's distinct names in their alleles'
# order where no spellings merge (see coded_pair()). A locus whose columns
# the R reader refuses, and every later one, are left to that reader
# (NULL), so that the errors come in the order of the loci.
native_columns <- function(table, loci) {
  L <- length(loci) %/% 2L
  columns <- vector("list", 2L * L)
  levels <- vector("list", L)
  for (l in seq_len(L)) {
    first <- table[[loci[2L * l - 1L]]]
    second <- table[[loci[2L * l]]]
    if (plain_integers(first) && plain_integers(second)) {
      columns[2L * l - c(1L, 0L)] <- list(first, second)
      next
    }
    pair <- tryCatch(coded_pair(allele_levels(table, loci[2L * l - 1L]),
                                allele_levels(table, loci[2L * l])),
                     error = function(e) NULL)
    if (is.null(pair)) break
    columns[2L * l - c(1L, 0L)] <- list(pair$first, pair$second)
    levels[[l]] <- pair$levels
  }
  list(columns = columns, levels = levels)
}

plain_integers <- function(value) is.integer(value) && is.null(attributes(value))

# The loci of the columns of native_columns() read natively and coded as
# the R reader codes them (see src/support/integer_loci.h): the values
# kept sorted and numbered from 1. Gives list(source, pool), the matrices
# of codes of all loci with these loci filled in, and, by locus, the
# ploidy, the values kept (the alleles of integer columns, the positions
# of the names used otherwise) and the rows whose alleles were left out.
# A locus the native reader leaves (NULL columns, or calls that the R
# reader refuses with an error) has ploidy NA.
integer_loci <- function(columns, fixed, is_source, names) {
  .Call(C_integer_loci, columns, as.integer(fixed), as.integer(is_source),
        names)
}

# The alleles of a locus read natively from the positions of its names:
# `used`, the positions kept, sorted (the native codes are their ranks);
# `read`, its ploidy and the rows left out; `positions`, its two columns
# as positions. Gives the alleles in code order, `recode`, the allele of
# every native code (NULL where they are the same), and the notes about
# the names (see allele_spellings()), which list the names in the order
# the kept calls first show them, column after column.
native_alleles <- function(levels, used, read, positions) {
  spelled <- allele_spellings(levels[used], read$locus)
  notes <- spelled$notes
  if (length(notes) > 0L) {
    first <- positions[[1L]]
    second <- if (read$ploidy == 2L) positions[[2L]]
    if (read$ploidy == 2L && length(read$ignored) > 0L) {
      first[read$ignored] <- NA
      second[read$ignored] <- NA
    }
    seen <- unique(c(first, second))
    notes <- allele_spellings(levels[seen[!is.na(seen)]], read$locus)$notes
  }
  alleles <- locus_alleles(spelled$named)
  recode <- match(spelled$named, alleles)
  list(alleles = alleles,
       recode = if (!identical(recode, seq_along(recode))) recode,
       notes = notes)
}

# The values of a genotype column as the distinct allele names `text` and
# the position there of every row's value, `index`: text[index] is the
# column as text, NA where missing. NA, "" and "NA" are missing whether the
# table came from a data frame or a CSV file. NaN and infinite values are
# refused, as numbers or as the text R writes for them; whole numbers are
# written without exponent, as in a file. Only the distinct values are
# turned into text: a genotype column holds few.
allele_levels <- function(table, column) {
  value <- check_plain_column(table[[column]], column, "loci")
  if (is.factor(value)) {
    text <- levels(value)
    index <- as.integer(value)
  } else if (is.integer(value) && narrow_integers(value)) {
    # Value v is number v - low, from 1; `present` those seen, and the
    # position of each among them.
    low <- as.double(min(value, na.rm = TRUE)) - 1
    shifted <- value - low
    present <- which(tabulate(shifted, max(value, na.rm = TRUE) - low) > 0L)
    position <- rep(NA_integer_, present[length(present)])
    position[present] <- seq_along(present)
    index <- position[shifted]
    text <- sprintf("%.0f", present + low)
  } else {
    found <- distinct_values(value)
    distinct <- found$distinct
    index <- found$index
    text <- as.character(distinct)
    if (is.numeric(distinct)) {
      whole <- is.finite(distinct) & distinct == trunc(distinct)
      text[whole] <- sprintf("%.0f", distinct[whole] + 0)  # + 0 turns -0 into 0
    }
  }
  nonfinite <- which(!is.na(text) & text %in% c("NaN", "Inf", "-Inf"))
  bad <- if (length(nonfinite) > 0L) which(index %in% nonfinite) else integer()
  if (length(bad) > 0L) {
    abort_argument(sprintf(paste("column '%s' of 'x' holds %s (row%s %s):",
                                 "an allele is a name or an integer code, a",
                                 "missing one NA or empty"),
                           column, paste(unique(text[index[bad]]), collapse = " and "),
                           if (length(bad) > 1L) "s" else "", row_list(bad)),
                   "loci")
  }
  text[is_missing_value(text)] <- NA_character_
  list(text = text, index = index)
}

# The distinct values of a column and the position among them of every
# row's value. A genotype column holds few, nearly all seen in its first
# rows: matching the column against those of the first rows, then the rows
# they miss against their own, is several times faster than unique() of
# the whole column. Classed vectors, whose values c() may not keep, are
# left to unique().
distinct_values <- function(value) {
  if (!is.null(attributes(value))) {
    distinct <- unique(value)
    return(list(distinct = distinct, index = match(value, distinct)))
  }
  distinct <- unique(value[seq_len(min(length(value), 1000L))])
  index <- match(value, distinct)
  missed <- which(is.na(index))
  if (length(missed) > 0L) {
    more <- unique(value[missed])
    index[missed] <- length(distinct) + match(value[missed], more)
    distinct <- c(distinct, more)
  }
  list(distinct = distinct, index = index)
}

# Whether the values of an integer column, not all missing, span few
# enough numbers to be told apart by counting (as a genotype column's codes
# do); such a column is read without hashing.
narrow_integers <- function(value) {
  span <- suppressWarnings(as.double(max(value, na.rm = TRUE)) -
                             min(value, na.rm = TRUE))
  is.finite(span) && span < max(1e5, length(value))
}

# The two columns of a locus read by allele_levels() as the positions
# `first` and `second` of their values in `levels`, the distinct names seen
# in either column, NA where a value is missing. The names are in the
# order of their alleles where no two spellings merge (see
# locus_alleles()), so that codes numbered by position rarely need
# recoding.
coded_pair <- function(first, second) {
  levels <- unique(c(first$text, second$text))
  levels <- locus_alleles(levels[!is.na(levels)])
  list(first = match(first$text, levels)[first$index],
       second = match(second$text, levels)[second$index],
       levels = levels)
}

# One locus's calls, a two-column matrix NA where an allele is missing,
# read with the given ploidy (NA: from the data), and the rows whose alleles
# were left out: the second alleles of a haploid locus, the incomplete calls
# of a diploid one.
locus_call <- function(pair, locus, ploidy) {
  missing <- is.na(pair)
  if (all(missing)) {
    abort_argument(sprintf("locus '%s' has no allele in any row of 'x'",
                           locus), "loci")
  }
  if (is.na(ploidy)) ploidy <- locus_ploidy(missing, locus)
  if (ploidy == 1L) {
    ignored <- which(!missing[, 2L])
    pair[, 2L] <- NA
    no_call <- all(missing[, 1L])
  } else {
    ignored <- which(xor(missing[, 1L], missing[, 2L]))
    if (length(ignored) > 0L) pair[ignored, ] <- NA
    no_call <- all(missing[, 1L] | missing[, 2L])
  }
  if (no_call) {
    abort_argument(sprintf(paste("locus '%s', read as %s, has no call in any",
                                 "row of 'x'"), locus, ploidy_word(ploidy)),
                   "ploidy")
  }
  list(call = pair, ploidy = ploidy, ignored = ignored, locus = locus)
}

# The ploidy of a locus told by where its calls are missing (`missing`,
# its two columns): haploid when no row has a second allele, diploid when
# at least half of its typed rows have two. Between the two the locus may
# be haploid with typing slips in its second column or diploid with most
# calls incomplete; the caller must say which.
locus_ploidy <- function(missing, locus) {
  second <- which(!missing[, 2L])
  if (length(second) == 0L) return(1L)
  typed <- sum(!missing[, 1L] | !missing[, 2L])
  complete <- sum(!missing[, 1L] & !missing[, 2L])
  if (2L * complete >= typed) return(2L)
  hint <- function(p) paste(deparse(stats::setNames(p, locus)), collapse = "")
  abort_data(sprintf(paste(
    "locus '%s' has two alleles in only %d of its %d typed rows and one in",
    "the others (a second allele in %s %s): is it haploid with slips in its",
    "second column, or diploid with most calls incomplete? Say which with",
    "'ploidy': %s reads its first column alone, %s reads it as diploid and",
    "leaves out the calls with one allele"),
    locus, complete, typed, if (length(second) == 1L) "row" else "rows",
    row_list(second), hint(1), hint(2)), "x")
}

ploidy_word <- function(ploidy) if (ploidy == 1L) "haploid" else "diploid"

# Messages for the alleles left out of the loci read by locus_call(): one
# for the second alleles of haploid loci, one for incomplete diploid calls.
report_partial_calls <- function(read) {
  ignored <- Filter(function(r) length(r$ignored) > 0L, read)
  for (ploidy in 1:2) {
    these <- Filter(function(r) r$ploidy == ploidy, ignored)
    if (length(these) == 0L) next
    n <- sum(lengths(lapply(these, `[[`, "ignored")))
    where <- vapply(these, function(r) {
      sprintf("locus '%s' row%s %s", r$locus,
              if (length(r$ignored) > 1L) "s" else "", row_list(r$ignored))
    }, character(1))
    lead <- if (ploidy == 1L) {
      sprintf("ignored the second allele of %d call(s) at haploid loci", n)
    } else {
      sprintf("left out %d diploid call(s) with one allele missing", n)
    }
    message(sprintf("%s: %s", lead, paste(where, collapse = "; ")))
  }
}
