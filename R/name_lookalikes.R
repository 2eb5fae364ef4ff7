# Names that look alike: "A" and " A", "01" and "1", "Hap07" and "Hap7"
# are told apart by a computer but hardly by a reader, and usually mean
# one thing typed two ways.

# The groups of distinct names that differ only by surrounding blanks or
# by leading zeros of their numbers: a list of character vectors of two
# or more names each, in the order the names first appear. NA is ignored.
name_lookalikes <- function(names) {
  names <- unique(names[!is.na(names)])
  key <- lookalike_key(names)
  groups <- split(names, factor(key, unique(key)))
  unname(groups[lengths(groups) > 1L])
}

# A name without surrounding blanks and without the leading zeros of its
# numbers (a run of digits not after a digit or a point keeps its last).
lookalike_key <- function(names) {
  gsub("(^|[^0-9.])0+(?=[0-9])", "\\1", trimws(names), perl = TRUE)
}
