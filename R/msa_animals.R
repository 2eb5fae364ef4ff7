#' Origins of the pool animals of a genotype fit, and how typical they are
#'
#' For every pool animal of a fit of multi-locus genotypes, the posterior
#' mean probability that it comes from each source (or reporting unit), and
#' a z-score that flags animals unlike every sampled source.
#'
#' The probabilities are those the sampler gathers over all kept draws of
#' all chains. The z-score is computed under the animal's most probable
#' source (by posterior mean): its log genotype probability there, minus
#' the expected value of that log probability, divided by its standard
#' deviation, both over genotypes drawn from that source at the loci the
#' animal is typed at (every locus on its own, so that means and variances
#' add up over loci). Under both models the probability is the predictive
#' probability of the genotype given the source sample (and the allele
#' prior), that of the conditional model. An animal from a sampled source
#' has a z near a standard normal draw; \strong{animals with z below -3
#' deserve a look}: they may come from a source that was not sampled, or
#' carry errors of typing. z is \code{NA} for an animal whose loci leave no
#' variance (typed at no locus, or only at loci with a single allele).
#'
#' @param fit A fit of \code{\link{msa_bayes}} to an \code{msa_genotypes}
#'   object.
#' @param level \code{"source"}, or \code{"group"} for the reporting units
#'   (the fit's data need a group column).
#' @return A data frame with one row per pool animal and source (or
#'   unit), the sources varying fastest: \code{pool}, \code{id},
#'   \code{source} (or \code{group}), \code{probability} and \code{z} (the
#'   same for all rows of an animal); for genotypes read with a
#'   \code{known} column (\code{\link{msa_genotypes}}), also \code{known},
#'   \code{TRUE} for the animals of known origin, whose probability is 1
#'   at their source.
#' @examples
#' g <- msa_sim_genotypes(sources = 3, loci = 8, pool_size = 30, seed = 2,
#'                        groups = c("north", "north", "south"))
#' data <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
#'                       group = "group", id = "id")
#' fit <- msa_bayes(data, burnin = 100, draws = 200, seed = 1,
#'                  model = "conditional", progress = FALSE)
#' head(msa_animals(fit))
#' head(msa_animals(fit, "group"))
#' @export
msa_animals <- function(fit, level = c("source", "group")) {
  check_genotype_fit(fit)
  level <- check_choice(level, c("source", "group"), "level")
  data <- fit$data
  if (level == "group" && is.null(data$groups)) {
    abort_argument("the fit's genotypes have no reporting units (group column)",
                   "level")
  }
  probability <- fit$assignment
  z <- animal_z(data, fit$settings, max.col(probability, "first"))
  labels <- data$sources
  if (level == "group") {
    labels <- unique(data$groups)
    probability <- probability %*% outer(data$groups, labels, "==")
  }
  n <- nrow(probability)
  out <- data.frame(pool = rep(data$pools[data$pool_of], each = length(labels)),
                    id = rep(data$pool_id, each = length(labels)),
                    label = rep(labels, n),
                    probability = as.vector(t(probability)),
                    z = rep(z, each = length(labels)),
                    stringsAsFactors = FALSE)
  # Data read with a column of known sources say which animals were known.
  if (!is.null(data$pool_known)) {
    out$known <- rep(!is.na(data$pool_known), each = length(labels))
  }
  names(out)[3] <- level
  out
}

# The z-score of every pool animal under the source `at` of each.
animal_z <- function(data, settings, at) {
  values <- allele_prior_values(settings$allele_prior, data)
  loglik <- genotype_loglik(data$pool_alleles, data, values,
                            threads = settings$threads)
  moments <- genotype_moments(data, values)
  typed <- typed_loci(data$pool_alleles, data$ploidy)
  expected <- colSums(t(typed) * moments$mean[, at, drop = FALSE])
  variance <- colSums(t(typed) * moments$variance[, at, drop = FALSE])
  observed <- loglik[cbind(seq_along(at), at)]
  z <- (observed - expected) / sqrt(variance)
  z[variance <= 0] <- NA_real_
  z
}

check_genotype_fit <- function(fit, arg = "fit") {
  if (!inherits(fit, "msa_bayes") || !inherits(fit$data, "msa_genotypes")) {
    abort_argument(sprintf("'%s' must be a fit of msa_bayes() to genotypes read by msa_genotypes()",
                           arg), arg)
  }
  check_bayes_fit(fit, arg)
  data <- check_genotype_data(fit$data, arg)
  a <- fit$assignment
  if (!is.numeric(a) || !identical(dim(a), c(nrow(data$pool_alleles),
                                             length(data$sources))) || anyNA(a)) {
    abort_argument(sprintf("the assignment probabilities of '%s' do not match its data",
                           arg), arg)
  }
  invisible(fit)
}
