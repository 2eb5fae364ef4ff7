# Pool animals of known origin (by parentage-based tagging, coded-wire
# tags, otoliths): how the data hold them and how the fits take them.
#
# Haplotype counts (msa_data) keep them apart from the pool counts, in
# `known`, an integer array haplotype x source x pool; genotypes
# (msa_genotypes) keep them among the pool animals, with `pool_known`, the
# source of every pool animal as a number, NA where it is unknown. Data
# read before either existed has neither: no animal's origin is known.
#
# The samplers keep every known animal at its source in every sweep: the
# core adds the pool's known animals by source to the counts it draws for
# the pool's other animals before it draws the contributions, and under
# the full model their haplotypes or alleles are added here to their
# source's sample, since then they inform its frequencies as the source
# samples do.

# The source of every pool animal of genotypes, NA where it is unknown.
pool_known_sources <- function(data) {
  known <- data$pool_known
  if (is.null(known)) rep(NA_integer_, nrow(data$pool_alleles)) else known
}

# The known animals of haplotype counts, haplotype x source x pool (all 0
# when there are none).
known_counts <- function(data) {
  if (!is.null(data$known)) return(data$known)
  H <- nrow(data$sources)
  M <- ncol(pool_matrix(data))
  array(0L, c(H, ncol(data$sources), M))
}

# The number of known animals of every pool, named by pool.
known_per_pool <- function(data) {
  if (inherits(data, "msa_genotypes")) {
    known <- !is.na(pool_known_sources(data))
    return(stats::setNames(tabulate(data$pool_of[known], length(data$pools)),
                           data$pools))
  }
  stats::setNames(colSums(known_counts(data), dims = 2L),
                  colnames(pool_matrix(data)))
}

# The known animals by source and pool, an R x M integer matrix as the
# samplers' entries take it, or NULL when there are none (the entries then
# draw exactly what they draw for data without known animals).
known_by_source <- function(data) {
  if (inherits(data, "msa_genotypes")) {
    known <- pool_known_sources(data)
    rows <- !is.na(known)
    if (!any(rows)) return(NULL)
    return(tabulate_cells(cbind(known[rows], data$pool_of[rows]),
                          c(length(data$sources), length(data$pools))))
  }
  if (is.null(data$known) || sum(data$known) == 0) return(NULL)
  counts <- colSums(data$known, dims = 1L)
  matrix(as.integer(counts), ncol(data$sources))
}

# The source samples of haplotype counts with the known animals added
# (haplotypes x sources), as the full model's frequencies see them.
sources_with_known <- function(data) {
  if (is.null(data$known)) return(data$sources)
  added <- apply(data$known, c(1L, 2L), sum)
  sources <- data$sources + added
  storage.mode(sources) <- "integer"
  sources
}

# Refuses data with pool animals of known origin in a function that would
# count them as animals of unknown origin, or leave them out.
refuse_known_animals <- function(data, what, arg = "data") {
  n <- sum(known_per_pool(data))
  if (n > 0) {
    abort_data(sprintf(paste("%s does not take pool animals of known origin,",
                             "and 'data' has %s of them; msa_bayes() fits",
                             "them with their sources fixed"),
                       what, count_text(n)), arg)
  }
  invisible(data)
}

# The pool animals' known sources as numbers: `values`, the text of the
# known column for the pool animals (NA, "" and "NA": unknown), found in
# `rows` of the table and named by `ids`. A source not among `sources` is
# an error naming the animal.
known_source_index <- function(values, sources, ids, rows, arg = "known") {
  values <- as.character(values)
  values[is_missing_value(values)] <- NA_character_
  index <- match(values, sources)
  bad <- which(!is.na(values) & is.na(index))
  if (length(bad) > 0L) {
    k <- bad[1]
    abort_data(sprintf(paste("pool animal '%s' (row %d) is known to come from",
                             "'%s', which is not among the sources (%s)%s"),
                       ids[k], rows[k], values[k], parameter_list(sources),
                       if (length(bad) > 1L) {
                         sprintf("; %d pool animals name no source", length(bad))
                       } else ""),
               arg)
  }
  index
}

# The known column of a table of animals, as text; its name is checked by
# the caller.
known_column_values <- function(table, column) {
  value <- check_plain_column(table[[column]], column, "x")
  value <- as.character(value)
  value[is_missing_value(value)] <- NA_character_
  value
}

# Genotypes as a fit runs on them: the pool animals of unknown origin, and
# under the full model the known animals' alleles added to their sources'
# counts; `unknown` gives the rows of the pool animals kept.
genotypes_without_known <- function(data, conditional) {
  known <- pool_known_sources(data)
  rows <- !is.na(known)
  if (!conditional && any(rows)) {
    data$source_counts <- data$source_counts +
      allele_counts(data$pool_alleles[rows, , drop = FALSE], known[rows], data)
  }
  data$unknown <- which(!rows)
  data$pool_alleles <- data$pool_alleles[!rows, , drop = FALSE]
  data$pool_of <- data$pool_of[!rows]
  data
}

# The sums over `kept` sweeps of the assignment probabilities of all pool
# animals (N x R), from those of the animals of unknown origin, the rows
# `unknown`: a known animal's are `kept` at its source.
assignment_with_known <- function(sums, known, unknown, kept) {
  R <- ncol(sums)
  out <- matrix(0, length(known), R)
  out[unknown, ] <- sums
  rows <- which(!is.na(known))
  out[cbind(rows, known[rows])] <- kept
  out
}

# The known animals an msa_data object holds: an integer array haplotype x
# source x pool of counts.
check_known_part <- function(known, H, R, M) {
  if (!is.integer(known) || !identical(dim(known), as.integer(c(H, R, M))) ||
      anyNA(known) || any(known < 0L)) {
    abort_argument(paste("'data$known' must be the integer array of the known",
                         "pool animals, haplotype x source x pool, that",
                         "msa_data() makes"), "data")
  }
  invisible(known)
}

# The known sources an msa_genotypes object holds: one per pool animal, a
# source number or NA.
check_pool_known_part <- function(known, N, R, arg) {
  if (!is.integer(known) || length(known) != N ||
      any(!is.na(known) & (known < 1L | known > R))) {
    abort_argument(sprintf(paste("'%s' must be made by msa_genotypes(): its",
                                 "known sources do not match its pool animals",
                                 "and sources"), arg), arg)
  }
  invisible(known)
}

# The known animals of every row of a summary's sample table: a count for
# a pool, NA for a source.
sample_known <- function(data, samples) {
  per_pool <- known_per_pool(data)
  out <- unname(per_pool[samples$sample])
  out[samples$type != "pool"] <- NA_integer_
  as.integer(out)
}

# The line of a print that says how many pool animals are of known origin,
# for data that hold any.
print_known_animals <- function(data) {
  if (is.null(data$known) && is.null(data$pool_known)) return(invisible())
  print_known_line(known_per_pool(data))
}

print_known_line <- function(per_pool) {
  text <- if (length(per_pool) == 1L) count_text(per_pool) else named_sizes(per_pool)
  cat(sprintf("Pool animals of known origin: %s\n", text))
}
