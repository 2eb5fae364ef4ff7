#' Multi-locus genotypes of source and pool animals
#'
#' Reads individual genotypes, one row per animal, of the source samples
#' and of one or several pools from one table: the layout of rubias, whose
#' data frames (columns \code{sample_type}, \code{repunit},
#' \code{collection}, \code{indiv}, then two columns per locus) read as
#' they are.
#'
#' Every row names the animal's sample (\code{sample}) and that sample's
#' type (\code{type}): \code{"source"} or \code{"reference"} for a source,
#' \code{"pool"} or \code{"mixture"} for a pool, in any case. The genotype
#' columns \code{loci} come in pairs, two per locus, and hold allele names
#' or integer codes; the locus is named by the first column of its pair.
#' \code{NA}, empty fields and the text \code{"NA"} are missing, in a data
#' frame as in a file; \code{NaN} and infinite values are refused.
#'
#' With \code{ploidy = "auto"} the calls decide the ploidy of every locus:
#' a locus whose second column is missing in every row is haploid (an
#' mtDNA haplotype, say), one with two alleles in at least half of the rows
#' typed at it is diploid. A locus with a second allele in fewer rows is
#' refused, naming it and those rows: it may be a haploid locus with typing
#' slips in its second column, or a diploid one whose calls are mostly
#' incomplete, and the caller says which by giving its ploidy, e.g.
#' \code{ploidy = c(mt = 1)}. A haploid locus is read from its first column
#' alone: second alleles there are ignored, with a message. At a diploid
#' locus a call with one allele missing leaves the locus out of that
#' animal's likelihood, with a message; a call with both alleles missing
#' (or a haploid call with its allele missing) leaves it out silently.
#' Animals typed at no locus carry no information and are dropped with a
#' message; \code{dropped} records them.
#'
#' The alleles of every locus are those seen in any sample, source or
#' pool, sorted (in numeric order when all are integer codes, else as
#' text) and coded 1, 2, ... in that order. Integer codes are compared as
#' numbers: \code{"01"}, \code{" 1"} and \code{"1"} at one locus are one
#' allele, named \code{"1"}, and a message says so (a code written one way
#' only keeps its spelling, \code{"007"} say). Other allele names are taken
#' as written; a message tells the names of a locus that differ only by
#' surrounding blanks or leading zeros (\code{"A"} and \code{" A"}),
#' which are read as different alleles. Sources and pools come in the
#' order in which they first appear. An optional \code{group} column names
#' the reporting unit of every source; its values in pool rows are
#' ignored. Data without pools may be read too, for
#' \code{\link{msa_self_assign}} and \code{\link{msa_assess}}.
#'
#' A file is read as \code{\link{msa_data_long}} reads it: every column as
#' text, the column names as written, \code{NA} and empty fields missing,
#' the separator and the encoding detected unless \code{sep} and
#' \code{encoding} are given.
#'
#' With a single haploid locus the samples are those that
#' \code{\link{msa_data_long}} makes from the same table: the same
#' haplotypes (here sorted), counts, sources and pools, except that
#' haplotypes seen only in the pools are kept here as alleles (the
#' scaled allele prior gives them weight; under the empirical prior
#' \code{\link{msa_bayes}} leaves them out as \code{msa_data} does).
#'
#' The time and memory grow with the size of the table. 22 000 animals at
#' 1000 biallelic loci, a data frame of integer codes of 182 MB (as
#' \code{\link{msa_sim_genotypes}} makes them and rubias's data frames hold
#' them), read in about a second, at a peak of 1.7 times the table's size
#' in memory above what the table takes; the object holds the codes once,
#' 172 MB. Other columns (text, as from a file, factors or numbers) are
#' read through their distinct values and take longer: the same table as
#' text, 358 MB, in about 3.5 seconds, at a peak of 1.8 times its size. A
#' table of 50 000 animals at 17 loci of 50 alleles reads in a tenth of a
#' second.
#'
#' Errors have the class \code{brelmora_error_argument} and name the
#' argument at fault: the column argument for a column that \code{x}
#' lacks, \code{type} for unknown types, \code{loci} for an odd number of
#' genotype columns, a locus with no allele in any row or a \code{NaN} or
#' infinite value, \code{ploidy} for a locus whose given ploidy leaves it
#' no call, \code{group} for a source given two reporting units or none,
#' \code{id} for repeated or missing ids; \code{x} for a sample named as
#' both types, and (class \code{brelmora_error_data}) for a table without
#' rows, a locus whose ploidy the calls do not tell, fewer than two
#' sources, or a source left without animals.
#'
#' @param x A data frame, or the name of a CSV file, with one row per
#'   animal.
#' @param sample,type Names of the columns holding the animal's sample and
#'   that sample's type.
#' @param loci The genotype columns, by name or number, two per locus.
#' @param group \code{NULL}, or the name of the column holding the
#'   reporting unit of each source.
#' @param id \code{NULL} (the animals are named by their row numbers), or
#'   the name of the column holding their ids, each given once.
#' @param quiet If \code{TRUE}, no message about dropped animals, alleles
#'   left out or alleles that look alike.
#' @param ploidy \code{"auto"} (the calls decide, see Details), or the
#'   ploidy of the loci, 1 or 2: one value for every locus, one per locus in
#'   their order, or values named by locus for those loci only (the others
#'   are \code{"auto"}), e.g. \code{c(mt = 1)}.
#' @param sep,encoding For a file, as in \code{\link{msa_data_long}}.
#' @param known \code{NULL}, or the name of the column holding, for pool
#'   animals whose origin is known (from tags, parentage or otoliths), the
#'   name of their source; \code{NA} or empty for the others. Its values
#'   in source rows are ignored. See the section below.
#' @section Pool animals of known origin:
#' \code{\link{msa_bayes}} keeps every pool animal named in the
#' \code{known} column at its source in every sweep: it counts toward its
#' pool's contributions and, under the full model, its alleles count
#' toward its source's frequencies, as the source samples do (under the
#' conditional model the frequencies stay those of the source samples).
#' \code{\link{msa_animals}} reports such an animal with probability 1
#' at its source and \code{known = TRUE}. A known source that is not
#' among the source samples is an error of class
#' \code{brelmora_error_data} naming \code{known}, the animal's id and
#' its row.
#' @return An object of class \code{msa_genotypes}: a list with
#'   \describe{
#'     \item{\code{sources}, \code{pools}}{the names of the sources and of
#'       the pools;}
#'     \item{\code{groups}}{the reporting unit of every source, a character
#'       vector named by source, or \code{NULL};}
#'     \item{\code{loci}, \code{ploidy}, \code{n_alleles}, \code{alleles}}{the
#'       names of the loci, their ploidy (1 or 2), their numbers of alleles
#'       and the names of their alleles in code order;}
#'     \item{\code{source_alleles}, \code{pool_alleles}}{integer matrices,
#'       one row per animal and columns \eqn{2l - 1} and \eqn{2l} for locus
#'       \eqn{l}: the allele codes, \code{NA} where the locus is not typed
#'       (and in the second column of a haploid locus);}
#'     \item{\code{source_of}, \code{pool_of}}{the source (pool) of every
#'       row, as a number;}
#'     \item{\code{source_id}, \code{pool_id}}{the ids of the animals;}
#'     \item{\code{pool_known}}{with \code{known} only: the known source
#'       of every pool animal as a number, \code{NA} where it is unknown;}
#'     \item{\code{source_counts}}{the allele counts of every source sample,
#'       one row per allele (\code{"<locus>:<allele>"}, locus after locus,
#'       where a \code{:} or \code{\\} in the name of a locus is written
#'       \code{\\:} or \code{\\\\} so that no two alleles share a name)
#'       and one column per source; a diploid animal adds two gene copies
#'       at a locus it is typed at, a haploid one one;}
#'     \item{\code{dropped}}{a data frame of the dropped animals: their
#'       \code{id}, \code{sample}, \code{type} and the \code{reason}.}
#'   }
#' @seealso \code{\link{msa_bayes}} to fit them,
#'   \code{\link{msa_self_assign}} and \code{\link{msa_assess}} to
#'   evaluate the baseline, \code{\link{msa_sim_genotypes}} to simulate
#'   them.
#' @examples
#' animals <- data.frame(
#'   type = c("source", "source", "source", "source", "pool", "pool"),
#'   sample = c("north", "north", "south", "south", "bay", "bay"),
#'   mt = c("A", "A", "B", "A", "B", "A"), mt.1 = NA,
#'   snp1 = c(1, 1, 2, 2, 1, 2), snp1.1 = c(1, 2, 2, 2, 2, NA))
#' d <- msa_genotypes(animals, sample = "sample", type = "type", loci = 3:6)
#' d
#' d$source_counts
#' @export
msa_genotypes <- function(x, sample, type, loci, group = NULL, id = NULL,
                          quiet = FALSE, ploidy = "auto", sep = "auto",
                          encoding = "auto", known = NULL) {
  quiet <- check_flag(quiet, "quiet")
  table <- long_table(x, sep, encoding)
  if (nrow(table) == 0L) {
    abort_data("'x' has no rows: there is no animal to read", "x")
  }
  columns <- genotype_columns(table, sample, type, group, id, known)
  loci <- locus_columns(table, loci, unlist(columns))
  fixed <- check_ploidy(ploidy, loci[c(TRUE, FALSE)])
  animals <- genotype_animals(table, columns)
  calls <- locus_calls(table, loci, fixed, animals$type == "source", quiet)
  kept <- typed_rows(calls, animals, quiet)
  calls <- typed_calls(calls, kept$typed, animals$type == "source")
  animals <- animals[kept$rows, , drop = FALSE]
  data <- genotype_data(animals, calls, kept$dropped, !is.null(columns$group))
  if (!is.null(columns$known)) {
    data$pool_known <- known_pool_sources(table, columns$known, kept$rows,
                                          animals$type, data)
  }
  data
}

# The known source of every pool animal of `data`, as a number (NA for
# none), from the column `column` of the rows `rows` of the table, whose
# sample types are `types`. The column's values in source rows are
# ignored.
known_pool_sources <- function(table, column, rows, types, data) {
  pool <- types == "pool"
  values <- known_column_values(table, column)[rows[pool]]
  known_source_index(values, data$sources, data$pool_id, rows[pool])
}

# The names of the columns of the samples, types, groups, ids and known
# sources, each in `table` and no two the same.
genotype_columns <- function(table, sample, type, group, id, known = NULL) {
  columns <- list(sample = check_string(sample, "sample"),
                  type = check_string(type, "type"),
                  group = if (!is.null(group)) check_string(group, "group"),
                  id = if (!is.null(id)) check_string(id, "id"),
                  known = if (!is.null(known)) check_string(known, "known"))
  columns <- columns[!vapply(columns, is.null, logical(1))]
  twice <- which(duplicated(unlist(columns)))
  if (length(twice) > 0L) {
    arg <- names(columns)[twice[1]]
    abort_argument(sprintf("'%s' names the column '%s', which another argument names already",
                           arg, columns[[arg]]), arg)
  }
  for (arg in names(columns)) {
    if (!columns[[arg]] %in% names(table)) {
      found <- if (ncol(table) > 0L) quoted(names(table)) else "none"
      abort_argument(sprintf("'x' has no column '%s' (named by '%s'); its columns are: %s",
                             columns[[arg]], arg, found), arg)
    }
  }
  columns
}

# The genotype columns as names, two per locus, none of them a column of
# the samples, types, groups or ids.
locus_columns <- function(table, loci, taken) {
  if (is.numeric(loci)) {
    ok <- length(loci) > 0L && all(is_whole(loci)) && all(loci >= 1) &&
      all(loci <= ncol(table))
    if (!ok) {
      abort_argument(sprintf("'loci' must give column numbers from 1 to %d",
                             ncol(table)), "loci")
    }
    loci <- names(table)[loci]
  }
  if (!is.character(loci) || length(loci) == 0L || anyNA(loci)) {
    abort_argument("'loci' must name or number the genotype columns", "loci")
  }
  unknown <- setdiff(loci, names(table))
  if (length(unknown) > 0L) {
    abort_argument(sprintf("'x' has no column %s named by 'loci'",
                           quoted(unknown)), "loci")
  }
  if (anyDuplicated(loci) || any(loci %in% taken)) {
    abort_argument(paste("'loci' must give every genotype column once, and",
                         "none of the sample, type, group or id columns"),
                   "loci")
  }
  if (length(loci) %% 2L != 0L) {
    abort_argument(sprintf(paste("'loci' must give two columns per locus, an",
                                 "even number, not %d"), length(loci)), "loci")
  }
  loci
}

# One row per animal: its id, sample and sample type ("source" or
# "pool"), and group. Types are read in any case.
genotype_animals <- function(table, columns) {
  text <- function(column) as.character(table[[column]])
  animals <- data.frame(
    id = if (is.null(columns$id)) as.character(seq_len(nrow(table))) else text(columns$id),
    sample = text(columns$sample),
    type = sample_types(text(columns$type), arg = "type",
                        where = sprintf("column '%s'", columns$type),
                        any_case = TRUE),
    group = if (is.null(columns$group)) NA_character_ else text(columns$group),
    stringsAsFactors = FALSE)
  if (!is.null(columns$id)) check_animal_ids(animals$id)
  no_sample <- which(is.na(animals$sample) | animals$sample == "")
  if (length(no_sample) > 0L) {
    abort_argument(sprintf("%d row(s) of 'x' name no sample: %s",
                           length(no_sample), row_list(no_sample)), "sample")
  }
  check_one_type_per_sample(animals)
  animals
}

check_animal_ids <- function(ids) {
  if (anyNA(ids) || any(ids == "")) {
    abort_argument(sprintf("every animal needs an id: row %d has none",
                           which(is.na(ids) | ids == "")[1]), "id")
  }
  if (anyDuplicated(ids)) {
    abort_argument(sprintf("id %s is given to more than one animal",
                           quoted(unique(ids[duplicated(ids)])[1])), "id")
  }
}

# Whether each row of a matrix of codes (see locus_calls()) is typed at
# some locus. Each locus is looked at only in the rows not yet found typed,
# which after the first few loci are none or a handful.
typed_at_some_locus <- function(codes) {
  untyped <- seq_len(nrow(codes))
  for (column in seq.int(1L, ncol(codes), by = 2L)) {
    if (length(untyped) == 0L) break
    untyped <- untyped[is.na(codes[untyped, column])]
  }
  typed <- rep(TRUE, nrow(codes))
  typed[untyped] <- FALSE
  typed
}

# Whether every animal is typed at some locus, the rows of those that are,
# and the others as a data frame of dropped animals, told in a message
# unless quiet.
typed_rows <- function(calls, animals, quiet) {
  is_source <- animals$type == "source"
  typed <- logical(nrow(animals))
  typed[is_source] <- typed_at_some_locus(calls$source)
  typed[!is_source] <- typed_at_some_locus(calls$pool)
  gone <- animals[!typed, c("id", "sample", "type"), drop = FALSE]
  rownames(gone) <- NULL
  gone$reason <- rep("typed at no locus", nrow(gone))
  if (nrow(gone) > 0L && !quiet) {
    message(sprintf("dropped %d animal(s) typed at no locus: %s", nrow(gone),
                    row_list(gone$id)))
  }
  list(typed = typed, rows = which(typed), dropped = gone)
}

# The calls of locus_calls() of the typed animals alone; copied only when
# some animal is dropped.
typed_calls <- function(calls, typed, is_source) {
  if (all(typed)) return(calls)
  calls$source <- calls$source[typed[is_source], , drop = FALSE]
  calls$pool <- calls$pool[typed[!is_source], , drop = FALSE]
  calls
}

# The coded object from the kept animals and their calls (see
# locus_calls()).
genotype_data <- function(animals, calls, dropped, has_group) {
  is_source <- animals$type == "source"
  sources <- unique(animals$sample[is_source])
  pools <- unique(animals$sample[!is_source])
  emptied <- setdiff(unique(dropped$sample[dropped$type == "source"]), sources)
  if (length(emptied) > 0L) {
    abort_data(sprintf("source %s has no animal typed at any locus",
                       quoted(emptied)), "x")
  }
  if (length(sources) < 2L) {
    abort_data(sprintf("at least 2 source samples are needed, not %d",
                       length(sources)), "x")
  }
  data <- list(
    sources = sources, pools = pools,
    groups = source_groups(animals[is_source, , drop = FALSE], sources,
                           has_group),
    loci = names(calls$alleles),
    ploidy = calls$ploidy,
    n_alleles = lengths(calls$alleles), alleles = calls$alleles,
    source_alleles = calls$source,
    source_of = match(animals$sample[is_source], sources),
    source_id = animals$id[is_source],
    pool_alleles = calls$pool,
    pool_of = match(animals$sample[!is_source], pools),
    pool_id = animals$id[!is_source],
    dropped = dropped)
  names(data$n_alleles) <- NULL
  data$source_counts <- allele_counts(data$source_alleles, data$source_of,
                                      data)
  structure(data, class = "msa_genotypes")
}

# The reporting unit of every source: the one value its rows give; NULL
# without a group column.
source_groups <- function(animals, sources, has_group) {
  if (!has_group) return(NULL)
  units <- lapply(sources, function(s) unique(animals$group[animals$sample == s]))
  for (k in seq_along(sources)) {
    u <- units[[k]]
    if (anyNA(u) || any(u == "") || length(u) != 1L) {
      abort_argument(sprintf(paste("source '%s' must have one reporting unit",
                                   "in the group column, not %s"), sources[k],
                             if (anyNA(u) || any(u == "")) "a missing one" else quoted(u)),
                     "group")
    }
  }
  stats::setNames(unlist(units), sources)
}

# Allele counts, alleles x samples: a typed animal adds its two gene copies
# at a diploid locus and its one at a haploid locus. Counted locus by
# locus, each into its own rows.
allele_counts <- function(codes, sample_of, data, samples = data$sources) {
  offsets <- c(0L, cumsum(data$n_alleles))
  S <- offsets[length(offsets)]
  counts <- matrix(0L, S, length(samples),
                   dimnames = list(allele_names(data), samples))
  before <- sample_of - 1L
  for (l in seq_along(data$loci)) {
    A <- data$n_alleles[l]
    columns <- if (data$ploidy[l] == 1L) 2L * l - 1L else 2L * l - c(1L, 0L)
    # Cell (allele, sample) of every gene copy, column-major in A x samples;
    # NA where not typed, which tabulate() leaves out.
    cells <- before * A + codes[, columns, drop = FALSE]
    counts[offsets[l] + seq_len(A), ] <- tabulate(cells, A * length(samples))
  }
  counts
}

# A count matrix of the given dimensions from the (row, column) of every
# observation.
tabulate_cells <- function(cells, dims) {
  index <- (cells[, 2L] - 1L) * dims[1] + cells[, 1L]
  matrix(tabulate(index, prod(dims)), dims[1], dims[2])
}
