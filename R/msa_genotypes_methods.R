# Printing and summarising msa_genotypes objects.

#' @export
print.msa_genotypes <- function(x, ...) {
  haploid <- sum(x$ploidy == 1L)
  cat(sprintf("Multi-locus genotypes: %d loci (%d diploid, %d haploid), %d alleles\n",
              length(x$loci), length(x$loci) - haploid, haploid,
              sum(x$n_alleles)))
  cat(sprintf("Source samples: %s\n",
              named_sizes(table(factor(x$sources[x$source_of], x$sources)))))
  if (length(x$pools) == 0L) {
    cat("Pools: none\n")
  } else {
    cat(sprintf("Pools: %s\n",
                named_sizes(table(factor(x$pools[x$pool_of], x$pools)))))
  }
  print_known_animals(x)
  if (!is.null(x$groups)) {
    cat(sprintf("Reporting units: %d (%s)\n", length(unique(x$groups)),
                paste(unique(x$groups), collapse = ", ")))
  }
  if (nrow(x$dropped) > 0L) {
    cat(sprintf("Dropped: %d animal(s) typed at no locus\n", nrow(x$dropped)))
  }
  invisible(x)
}

#' Summary of multi-locus genotypes
#'
#' @param object An \code{msa_genotypes} object made by
#'   \code{\link{msa_genotypes}}.
#' @param x Its summary, for \code{print}.
#' @param ... Not used.
#' @return An object of class \code{summary.msa_genotypes}: a list with
#'   \code{samples}, a data frame with one row per source and pool
#'   (\code{sample}, \code{type}, \code{group}, \code{animals}, and
#'   \code{typed}, the mean fraction of the loci an animal is typed at;
#'   with a \code{known} column read, also \code{known}, the pool's
#'   animals of known origin, \code{NA} for a source);
#'   \code{loci}, a data frame with one row per locus (\code{locus},
#'   \code{ploidy}, \code{alleles}, and \code{typed}, the fraction of all
#'   animals typed at it); and \code{dropped}, as in the data.
#' @examples
#' g <- msa_sim_genotypes(seed = 1)
#' summary(msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
#'                       group = "group", id = "id"))
#' @export
summary.msa_genotypes <- function(object, ...) {
  typed <- function(codes) typed_loci(codes, object$ploidy)
  sample_rows <- function(codes, of, names, type) {
    t <- typed(codes)
    data.frame(sample = names, type = rep(type, length(names)),
               animals = tabulate(of, length(names)),
               typed = vapply(seq_along(names), function(k) {
                 mean(t[of == k, , drop = FALSE])
               }, 0), stringsAsFactors = FALSE)
  }
  samples <- rbind(sample_rows(object$source_alleles, object$source_of,
                               object$sources, "source"),
                   sample_rows(object$pool_alleles, object$pool_of,
                               object$pools, "pool"))
  samples$group <- if (is.null(object$groups)) NA_character_ else {
    unname(object$groups[samples$sample])
  }
  samples <- samples[c("sample", "type", "group", "animals", "typed")]
  if (!is.null(object$pool_known)) samples$known <- sample_known(object, samples)
  everyone <- rbind(typed(object$source_alleles), typed(object$pool_alleles))
  loci <- data.frame(locus = object$loci, ploidy = object$ploidy,
                     alleles = object$n_alleles,
                     typed = colMeans(everyone), row.names = NULL,
                     stringsAsFactors = FALSE)
  structure(list(samples = samples, loci = loci, dropped = object$dropped),
            class = "summary.msa_genotypes")
}

#' @rdname summary.msa_genotypes
#' @export
print.summary.msa_genotypes <- function(x, ...) {
  cat("Samples:\n")
  print_summary_table(x$samples, 3)
  cat(sprintf("\nLoci: %d%s\n", nrow(x$loci), locus_ranges(x$loci)))
  if (nrow(x$dropped) > 0L) {
    cat(sprintf("Dropped: %d animal(s) typed at no locus\n", nrow(x$dropped)))
  }
  invisible(x)
}

# The ranges of the alleles per locus and of the share of animals typed,
# for the loci and columns the table holds.
locus_ranges <- function(loci) {
  if (nrow(loci) == 0L) return("")
  paste(c(if (!is.null(loci$alleles)) {
    sprintf(", alleles per locus %d to %d", min(loci$alleles), max(loci$alleles))
  }, if (!is.null(loci$typed)) {
    sprintf(", typed in %.1f%% to %.1f%% of the animals", 100 * min(loci$typed),
            100 * max(loci$typed))
  }), collapse = "")
}

# Whether every animal (row) is typed at every locus (column).
typed_loci <- function(codes, ploidy) {
  first <- codes[, 2L * seq_along(ploidy) - 1L, drop = FALSE]
  !is.na(first)
}
