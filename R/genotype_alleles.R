# The alleles of the loci of msa_genotypes(): their names, their order, and
# the names of the rows of the allele counts.

# The calls of every locus, where the alleles of a locus are all integer
# codes compared as numbers: the spellings of one number ("01", " 1", "1")
# become that number ("1"); a number written one way keeps its spelling.
# Unless quiet, a message tells the spellings read as one and, at other
# loci, the allele names that differ only by surrounding blanks or leading
# zeros (they stay apart).
canonical_calls <- function(calls, quiet) {
  notes <- character()
  for (l in seq_along(calls)) {
    call <- calls[[l]]
    seen <- unique(call[!is.na(call)])
    if (all(is_integer_code(seen))) {
      number <- integer_code_names(seen)
      spellings <- split(seen, factor(number, unique(number)))
      spellings <- spellings[lengths(spellings) > 1L]
      merged <- number %in% names(spellings)
      calls[[l]][] <- ifelse(merged, number, seen)[match(call, seen)]
      notes <- c(notes, vapply(names(spellings), function(n) {
        sprintf("at locus '%s', %s are one allele, %s", names(calls)[l],
                quoted(spellings[[n]]), n)
      }, character(1)))
    } else {
      notes <- c(notes, vapply(lookalike_names(seen), function(g) {
        sprintf("at locus '%s', %s are different alleles", names(calls)[l],
                quoted(g))
      }, character(1)))
    }
  }
  if (!quiet && length(notes) > 0L) {
    message(sprintf(paste("alleles that differ only by surrounding blanks or",
                          "leading zeros (integer codes are compared as",
                          "numbers): %s"), paste(notes, collapse = "; ")))
  }
  calls
}

# Whether each name is an integer code: digits, perhaps signed and within
# blanks, few enough to be held exactly as a number.
is_integer_code <- function(names) {
  grepl("^[[:space:]]*[+-]?[0-9]+[[:space:]]*$", names) &
    abs(suppressWarnings(as.numeric(names))) < 1e15
}

# Integer codes as the numbers they are, written plainly ("-3", "10").
integer_code_names <- function(codes) {
  sprintf("%.0f", as.numeric(codes) + 0)
}

# The alleles of a locus in code order: numeric order when every allele is
# an integer code, else sorted as text.
locus_alleles <- function(call) {
  seen <- unique(as.vector(call[!is.na(call)]))
  if (all(is_integer_code(seen))) {
    return(seen[order(as.numeric(seen), seen)])
  }
  sort(seen, method = "radix")
}

# "<locus>:<allele>", locus after locus. A ":" or "\" in a locus name is
# written "\:" or "\\", so that the first ":" not escaped ends the locus
# and no two alleles get one name.
allele_names <- function(data) {
  loci <- gsub("([\\\\:])", "\\\\\\1", data$loci)
  paste(rep(loci, data$n_alleles), unlist(data$alleles, use.names = FALSE),
        sep = ":")
}
