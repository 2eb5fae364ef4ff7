# The alleles of the loci of msa_genotypes(): their names, their order, and
# the names of the rows of the allele counts.

# One locus's calls, `codes` into the distinct names `levels`, coded as
# its alleles in code order (see locus_alleles()), with those alleles and
# the notes for a message (see allele_spellings()). The notes list names
# in the order the calls first show them, column after column; that order
# is found only when there is something to note.
canonical_codes <- function(codes, levels, locus) {
  used <- which(tabulate(codes, length(levels)) > 0L)
  spelled <- allele_spellings(levels[used], locus)
  notes <- spelled$notes
  if (length(notes) > 0L) {
    first <- unique(as.vector(codes))
    notes <- allele_spellings(levels[first[!is.na(first)]], locus)$notes
  }
  alleles <- locus_alleles(spelled$named)
  recode <- rep(NA_integer_, length(levels))
  recode[used] <- match(spelled$named, alleles)
  codes[] <- recode[as.vector(codes)]
  list(codes = codes, alleles = alleles, notes = notes)
}

# The allele names of the distinct names `seen` at a locus, and the notes
# about them. Where the names are all integer codes they are compared as
# numbers: the spellings of one number ("01", " 1", "1") become that
# number ("1"), and a note tells them; a number written one way keeps its
# spelling. Other names are kept, with a note for those that differ only
# by surrounding blanks or leading zeros.
allele_spellings <- function(seen, locus) {
  if (all(is_integer_code(seen))) {
    number <- integer_code_names(seen)
    spellings <- split(seen, factor(number, unique(number)))
    spellings <- spellings[lengths(spellings) > 1L]
    merged <- number %in% names(spellings)
    notes <- vapply(names(spellings), function(n) {
      sprintf("at locus '%s', %s are one allele, %s", locus,
              quoted(spellings[[n]]), n)
    }, character(1))
    return(list(named = ifelse(merged, number, seen), notes = unname(notes)))
  }
  notes <- vapply(lookalike_names(seen), function(g) {
    sprintf("at locus '%s', %s are different alleles", locus, quoted(g))
  }, character(1))
  list(named = seen, notes = notes)
}

# One message for the notes of canonical_codes() of all loci.
report_lookalike_alleles <- function(notes) {
  if (length(notes) == 0L) return(invisible())
  message(sprintf(paste("alleles that differ only by surrounding blanks or",
                        "leading zeros (integer codes are compared as",
                        "numbers): %s"), paste(notes, collapse = "; ")))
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

# The alleles of a locus in code order, from its calls or the names they
# hold: numeric order when every allele is an integer code, else sorted as
# text.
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
