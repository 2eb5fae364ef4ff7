# The calls of every locus of msa_genotypes(): its two columns read as
# allele names, and its ploidy given or read from the data, without losing
# calls unsaid.

# Every locus as a two-column character matrix of its calls, NA where the
# locus is not typed, named by the first column of each pair, and the
# loci's ploidy. `fixed` holds the ploidy of every locus, NA where the data
# decide it (see locus_ploidy()). A haploid locus keeps its first column; a
# diploid call with one allele missing counts as not typed. Calls left out
# so are told in a message unless quiet.
locus_calls <- function(table, loci, fixed, quiet) {
  firsts <- loci[c(TRUE, FALSE)]
  read <- lapply(seq_along(firsts), function(l) {
    pair <- cbind(allele_text(table, loci[2L * l - 1L]),
                  allele_text(table, loci[2L * l]))
    locus_call(pair, firsts[l], fixed[l])
  })
  if (!quiet) report_partial_calls(read)
  list(calls = stats::setNames(lapply(read, `[[`, "call"), firsts),
       ploidy = vapply(read, `[[`, integer(1), "ploidy"))
}

# The values of a genotype column as text, NA where missing: NA, "" and
# "NA" are missing whether the table came from a data frame or a CSV file.
# NaN and infinite values are refused, as numbers or as the text R writes
# for them; whole numbers are written without exponent, as in a file.
allele_text <- function(table, column) {
  value <- check_plain_column(table[[column]], column, "loci")
  if (is.factor(value)) value <- as.character(value)
  text <- as.character(value)
  if (is.numeric(value)) {
    whole <- is.finite(value) & value == trunc(value)
    text[whole] <- sprintf("%.0f", value[whole] + 0)  # + 0 turns -0 into 0
  }
  bad <- which(!is.na(text) & text %in% c("NaN", "Inf", "-Inf"))
  if (length(bad) > 0L) {
    abort_argument(sprintf(paste("column '%s' of 'x' holds %s (row%s %s):",
                                 "an allele is a name or an integer code, a",
                                 "missing one NA or empty"),
                           column, paste(unique(text[bad]), collapse = " and "),
                           if (length(bad) > 1L) "s" else "", row_list(bad)),
                   "loci")
  }
  text[is_missing_value(text)] <- NA_character_
  text
}

# One locus's calls read with the given ploidy (NA: from the data), and the
# rows whose alleles were left out: the second alleles of a haploid locus,
# the incomplete calls of a diploid one.
locus_call <- function(pair, locus, ploidy) {
  if (all(is.na(pair))) {
    abort_argument(sprintf("locus '%s' has no allele in any row of 'x'",
                           locus), "loci")
  }
  if (is.na(ploidy)) ploidy <- locus_ploidy(pair, locus)
  if (ploidy == 1L) {
    ignored <- which(!is.na(pair[, 2L]))
    pair[, 2L] <- NA_character_
  } else {
    ignored <- which(xor(is.na(pair[, 1L]), is.na(pair[, 2L])))
    pair[ignored, ] <- NA_character_
  }
  if (all(is.na(pair))) {
    abort_argument(sprintf(paste("locus '%s', read as %s, has no call in any",
                                 "row of 'x'"), locus, ploidy_word(ploidy)),
                   "ploidy")
  }
  list(call = pair, ploidy = ploidy, ignored = ignored, locus = locus)
}

# The ploidy of a locus told by its calls: haploid when no row has a second
# allele, diploid when at least half of its typed rows have two. Between
# the two the locus may be haploid with typing slips in its second column
# or diploid with most calls incomplete; the caller must say which.
locus_ploidy <- function(pair, locus) {
  second <- which(!is.na(pair[, 2L]))
  if (length(second) == 0L) return(1L)
  typed <- sum(!is.na(pair[, 1L]) | !is.na(pair[, 2L]))
  complete <- sum(!is.na(pair[, 1L]) & !is.na(pair[, 2L]))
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
