# Names that look alike but are different names to the package: " A1" and
# "A1", "01" and "1", "A07" and "A7". Typing slips and spreadsheet
# conversions make them; the package keeps every name as written, so the
# animals are split between two haplotypes (or alleles), and it says so.

# The form a name is compared in: without surrounding blanks, and without
# the leading zeros of its numbers ("007" as "7", "A07" as "A7", "00" as
# "0"); a run of digits after a digit or a point keeps its zeros ("1.0").
lookalike_key <- function(x) {
  gsub("(^|[^0-9.])0+(?=[0-9])", "\\1", trimws(x), perl = TRUE)
}

# The groups of distinct names in `x` that differ only by surrounding
# blanks or leading zeros: a list of character vectors, each with two or
# more names in their order in `x`; an empty list when there are none.
lookalike_names <- function(x) {
  x <- unique(as.character(x[!is.na(x)]))
  key <- lookalike_key(x)
  groups <- unname(split(x, factor(key, levels = unique(key))))
  groups[lengths(groups) > 1L]
}

# Warns (brelmora_warning_data, the argument in its field `argument` and
# the groups in `names`) when names in `x` differ only by surrounding
# blanks or leading zeros; `what` names them in the message ("haplotype").
# Returns the groups invisibly.
note_lookalike_names <- function(x, what, arg) {
  groups <- lookalike_names(x)
  if (length(groups) > 0L) {
    shown <- vapply(utils::head(groups, 5L), function(g) {
      paste0("'", g, "'", collapse = " and ")
    }, character(1))
    more <- if (length(groups) > 5L) sprintf("; and %d more", length(groups) - 5L) else ""
    warning(brelmora_condition("warning", "data", sprintf(paste(
      "%s names that differ only by surrounding blanks or leading zeros",
      "are taken as different %ss: %s%s"),
      what, what, paste(shown, collapse = "; "), more), arg,
      list(names = groups)))
  }
  invisible(groups)
}
