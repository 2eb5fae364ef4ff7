#' Baseline animals that may be one animal sampled twice
#'
#' Lists the pairs of source animals whose genotypes agree at most of the
#' loci that both are typed at: a fish sampled or genotyped twice, under
#' one id or two, or a sample put under a wrong label. Such pairs are worth
#' a look before a baseline is used, since a repeated animal counts twice
#' in its source's allele frequencies.
#'
#' Two animals match at a locus when both are typed there with the same
#' genotype, the order of a diploid call's two alleles aside. A diploid
#' call with one allele missing counts as not typed, as in the likelihood
#' of the fits. A pair is listed when it shares at least \code{min_loci}
#' typed loci and matches at a share of at least \code{min_match} of them.
#' Unrelated animals agree at far fewer loci than animals typed twice (at
#' two-allele loci, about half of them for animals of the same source),
#' so that a high \code{min_match} finds repeated samples while allowing a
#' few genotyping errors; a low one lists close relatives too, and a very
#' low one a large share of all pairs.
#'
#' The search compares all pairs in compiled code, several loci at a time,
#' and leaves a pair as soon as it has too many mismatches to be listed;
#' 20 000 animals (200 million pairs) take seconds.
#'
#' @param data An \code{msa_genotypes} object.
#' @param min_loci The fewest loci that both animals of a pair must be
#'   typed at; by default 70\% of the loci, rounded up.
#' @param min_match The least share of those loci at which the two
#'   genotypes agree, from 0 to 1.
#' @param threads Threads of the search.
#' @return A data frame with one row per pair, the closest first (by
#'   \code{fraction}, then by \code{loci}): \code{id1} and \code{id2}, the
#'   animals' ids (\code{id1} the one listed first in \code{data}),
#'   \code{sample1} and \code{sample2}, their sources, \code{loci}, the loci
#'   typed in both, \code{matching}, those among them where the genotypes
#'   agree, and \code{fraction}, their share.
#' @seealso \code{\link{msa_self_assign}} for animals that look like
#'   another source's.
#' @examples
#' g <- msa_sim_genotypes(sources = 3, loci = 40, alleles = 2,
#'                        source_size = 30, pool_size = 0, seed = 2)
#' g[5, -(1:4)] <- g[40, -(1:4)]  # the fish of row 40 typed twice
#' baseline <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
#'                           id = "id")
#' msa_duplicates(baseline)
#' @export
msa_duplicates <- function(data, min_loci = NULL, min_match = 0.9,
                           threads = 1L) {
  data <- check_genotype_data(data)
  if (is.null(min_loci)) min_loci <- ceiling(0.7 * length(data$loci))
  min_loci <- check_whole(min_loci, "min_loci", min = 1)
  min_match <- check_number(min_match, "min_match", min = 0, max = 1)
  threads <- check_threads(threads)
  pairs <- .Call(C_duplicate_pairs, genotype_codes(data), min_loci,
                 min_match, threads)
  fraction <- pairs$matching / pairs$typed
  order <- order(-fraction, -pairs$typed, pairs$first, pairs$second)
  first <- pairs$first[order]
  second <- pairs$second[order]
  data.frame(id1 = data$source_id[first], id2 = data$source_id[second],
             sample1 = data$sources[data$source_of[first]],
             sample2 = data$sources[data$source_of[second]],
             loci = pairs$typed[order], matching = pairs$matching[order],
             fraction = fraction[order], stringsAsFactors = FALSE)
}

# One code per source animal and locus, 0 where the locus is not typed
# (at a diploid locus, where either allele is missing) and otherwise the
# number of the genotype among the locus's genotypes, so that two animals
# have one code where they have one genotype.
genotype_codes <- function(data) {
  alleles <- data$source_alleles
  codes <- matrix(0L, nrow(alleles), length(data$loci))
  for (l in seq_along(data$loci)) {
    first <- alleles[, 2L * l - 1L]
    key <- if (data$ploidy[l] == 1L) first else {
      second <- alleles[, 2L * l]
      (pmin(first, second) - 1L) * data$n_alleles[l] + pmax(first, second)
    }
    codes[, l] <- match(key, unique(key[!is.na(key)]), nomatch = 0L)
  }
  codes
}
