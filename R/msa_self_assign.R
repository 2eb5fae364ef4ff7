#' Leave-one-out self-assignment of the source animals
#'
#' Assigns every animal of the source samples to the sources as if it were
#' of unknown origin, its own alleles first taken out of its source's
#' sample, and says how often the baseline gets the origin right.
#'
#' An animal's probability of coming from source \eqn{r} is proportional to
#' the predictive probability of its genotype given source \eqn{r}'s sample
#' (the conditional model's likelihood of \code{\link{msa_bayes}}, with a
#' flat prior of the contributions); for its own source the sample is taken
#' without the animal. The allele prior is computed once from the whole
#' baseline. The probability of a reporting unit is the sum of its
#' sources'. For haplotype counts (\code{msa_data}) every source individual
#' is an animal with one haploid locus and the prior is that of
#' \code{msa_bayes} with \code{prior_scale = 1}.
#'
#' @param data An \code{msa_genotypes} object, or an \code{msa_data}
#'   object of haplotype counts (its pools are not used).
#' @param allele_prior For genotypes: the allele prior, made by
#'   \code{\link{msa_allele_prior}}.
#' @param groups The reporting unit of every source, as for
#'   \code{\link{msa_groups}}; by default the group column of genotypes,
#'   else every source a unit of its own.
#' @param threads Threads for the likelihood table of genotypes.
#' @return An object of class \code{msa_self_assign}: a list with
#'   \describe{
#'     \item{\code{animals}}{one row per source animal: \code{id} (for
#'       counts the haplotype), \code{source}, \code{group}, the most
#'       probable source and unit (\code{assigned_source},
#'       \code{assigned_group}) and the probabilities put on the true ones
#'       (\code{p_source}, \code{p_group}); how typical the animal is of
#'       its most probable source, as \code{\link{msa_animals}} gives it
#'       for pool animals, but with the animal left out of that source's
#'       sample where that is its own: its z-score \code{z} and the log
#'       predictive probability \code{loglik} of its genotype there (for
#'       counts, of its haplotype);}
#'     \item{\code{probabilities}}{the matrix animals x sources of the
#'       probabilities;}
#'     \item{\code{by_source}, \code{by_group}}{one row per source (unit):
#'       its number of \code{animals}, the \code{mean_probability} put on
#'       the true source (unit) and the fraction \code{correct} whose most
#'       probable source (unit) is the true one.}
#'   }
#' @examples
#' g <- msa_sim_genotypes(sources = 3, loci = 6, pool_size = 0, seed = 4,
#'                        groups = c("north", "north", "south"))
#' baseline <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
#'                           group = "group", id = "id")
#' msa_self_assign(baseline)
#' msa_self_assign(msa_data(msa_example$pool, msa_example$sources))
#' @export
msa_self_assign <- function(data, allele_prior = msa_allele_prior(),
                            groups = NULL, threads = 1L) {
  threads <- check_whole(threads, "threads", min = 1)
  parts <- self_assign_parts(data, allele_prior, threads)
  sources <- colnames(parts$probabilities)
  if (is.null(groups)) groups <- parts$groups
  units <- if (is.null(groups)) as.list(stats::setNames(sources, sources)) else {
    group_list(groups, sources)
  }
  self_assign_result(parts, units)
}

# The result from the parts that self_assign_parts() gives.
self_assign_result <- function(parts, units) {
  probabilities <- parts$probabilities
  source <- parts$source
  sources <- colnames(probabilities)
  unit_of <- stats::setNames(rep(names(units), lengths(units)), unlist(units))
  membership <- outer(unit_of[sources], names(units), "==")
  by_unit <- probabilities %*% membership
  colnames(by_unit) <- names(units)
  own <- match(source, sources)
  group <- unname(unit_of[source])
  own_unit <- match(group, names(units))
  n <- length(own)
  animals <- data.frame(
    id = parts$id, source = source, group = group,
    assigned_source = sources[max.col(probabilities, "first")],
    assigned_group = names(units)[max.col(by_unit, "first")],
    p_source = probabilities[cbind(seq_len(n), own)],
    p_group = by_unit[cbind(seq_len(n), own_unit)],
    z = parts$z, loglik = parts$loglik,
    stringsAsFactors = FALSE)
  rownames(probabilities) <- NULL
  summarise <- function(key, levels, p, correct) {
    f <- factor(key, levels = levels)
    data.frame(animals = as.vector(table(f)),
               mean_probability = as.vector(tapply(p, f, mean)),
               correct = as.vector(tapply(correct, f, mean)))
  }
  by_source <- cbind(source = sources, group = unname(unit_of[sources]),
                     summarise(source, sources, animals$p_source,
                               animals$assigned_source == source),
                     stringsAsFactors = FALSE)
  by_group <- cbind(group = names(units),
                    summarise(group, names(units), animals$p_group,
                              animals$assigned_group == group),
                    stringsAsFactors = FALSE)
  structure(list(animals = animals, probabilities = probabilities,
                 by_source = by_source, by_group = by_group),
            class = "msa_self_assign")
}

#' @export
print.msa_self_assign <- function(x, digits = 3, ...) {
  cat(sprintf("Leave-one-out self-assignment of %d source animals\n\n",
              nrow(x$animals)))
  shown <- function(table) print_summary_table(table, digits)
  cat("By source:\n")
  shown(x$by_source)
  cat("\nBy reporting unit:\n")
  shown(x$by_group)
  z <- x$animals$z
  if (!is.null(z)) {
    cat(sprintf(paste("\n%d of %d animals with z below -3 (unlike their most",
                      "probable source)\n"),
                sum(z < -3, na.rm = TRUE), length(z)))
  }
  invisible(x)
}
