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
#' The log-likelihood \code{loglik} is the log of that predictive
#' probability at the most probable source, the observed value that z
#' standardises; being a sum over loci it falls with every locus typed, so
#' compare it between animals typed at the same number of loci. The
#' numbers of loci an animal is typed and not typed at, and the names of
#' the latter, tell what z and \code{loglik} rest on: an animal typed at
#' few loci is assigned on little evidence.
#'
#' @param fit A fit of \code{\link{msa_bayes}} to an \code{msa_genotypes}
#'   object.
#' @param level \code{"source"}, or \code{"group"} for the reporting units
#'   (the fit's data need a group column).
#' @return A data frame with one row per pool animal and source (or
#'   unit), the sources varying fastest: \code{pool}, \code{id},
#'   \code{source} (or \code{group}), \code{probability}, then columns
#'   that are the same for all rows of an animal: \code{z}; \code{loglik},
#'   the log predictive probability of its genotype under its most
#'   probable source; \code{n_typed} and \code{n_missing}, its numbers of
#'   loci typed and not typed (a diploid call with one allele missing
#'   counts as missing); \code{missing_loci}, the names of the loci it
#'   is not typed at separated by \code{", "}, \code{""} for none; and for
#'   genotypes read with a \code{known} column (\code{\link{msa_genotypes}}),
#'   \code{known}, \code{TRUE} for the animals of known origin, whose
#'   probability is 1 at their source.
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
  values <- allele_prior_values(fit$settings$allele_prior, data)
  loglik <- genotype_loglik(data$pool_alleles, data, values,
                            threads = fit$settings$threads)
  typical <- animal_z(data$pool_alleles, data, values, loglik,
                      max.col(probability, "first"))
  loci <- animal_loci(data$pool_alleles, data)
  labels <- data$sources
  if (level == "group") {
    labels <- unique(data$groups)
    probability <- probability %*% outer(data$groups, labels, "==")
  }
  n <- nrow(probability)
  each <- function(x) rep(x, each = length(labels))
  out <- data.frame(pool = each(data$pools[data$pool_of]),
                    id = each(data$pool_id),
                    label = rep(labels, n),
                    probability = as.vector(t(probability)),
                    z = each(typical$z), loglik = each(typical$loglik),
                    n_typed = each(loci$n_typed),
                    n_missing = each(loci$n_missing),
                    missing_loci = each(loci$missing_loci),
                    stringsAsFactors = FALSE)
  # Data read with a column of known sources say which animals were known.
  if (!is.null(data$pool_known)) {
    out$known <- rep(!is.na(data$pool_known), each = length(labels))
  }
  names(out)[3] <- level
  out
}

# How typical every animal (a row of the allele codes `codes`) is of the
# source at[i]: its log predictive probability there (`loglik`, taken from
# the table `loglik` of genotype_loglik()) and its z-score, that value
# less its mean over genotypes drawn from the source's predictive
# distribution at the loci the animal is typed at, divided by its standard
# deviation. Where leave_out[i] is at[i], the animal's alleles were taken
# out of that source's sample for its probability, and so are they for
# the mean and the variance.
animal_z <- function(codes, data, values, loglik, at,
                     leave_out = integer(nrow(codes))) {
  moments <- genotype_moments(data, values)
  mean <- moments$mean[, at, drop = FALSE]
  variance <- moments$variance[, at, drop = FALSE]
  home <- which(leave_out == at)
  if (length(home) > 0L) {
    held <- held_out_moments(codes[home, , drop = FALSE], data, values,
                             at[home])
    mean[, home] <- held$mean
    variance[, home] <- held$variance
  }
  typed <- t(typed_loci(codes, data$ploidy))
  expected <- colSums(typed * mean)
  spread <- colSums(typed * variance)
  observed <- loglik[cbind(seq_along(at), at)]
  z <- (observed - expected) / sqrt(spread)
  z[spread <= 0] <- NA_real_
  list(loglik = observed, z = z)
}

# genotype_moments() of the sample of source at[i] without animal i (row i
# of `codes`), one column per animal. The animals' samples are made a
# chunk at a time, so that a large baseline needs no matrix of all its
# alleles by all its animals.
held_out_moments <- function(codes, data, values, at, chunk = 1000L) {
  offsets <- c(0L, cumsum(data$n_alleles))
  L <- length(data$loci)
  mean <- variance <- matrix(0, L, length(at))
  samples <- data$source_counts
  for (first in seq(1L, length(at), by = chunk)) {
    k <- first:min(first + chunk - 1L, length(at))
    counts <- samples[, at[k], drop = FALSE]
    for (l in seq_len(L)) {
      columns <- if (data$ploidy[l] == 1L) 2L * l - 1L else 2L * l - c(1L, 0L)
      # One allele copy per column: a homozygote loses two.
      for (column in columns) {
        typed <- which(!is.na(codes[k, column]))
        cells <- cbind(offsets[l] + codes[k[typed], column], typed)
        counts[cells] <- counts[cells] - 1L
      }
    }
    data$source_counts <- counts
    moments <- genotype_moments(data, values)
    mean[, k] <- moments$mean
    variance[, k] <- moments$variance
  }
  list(mean = mean, variance = variance)
}

# The loci every animal is typed at and those it misses: their numbers and
# the names of the missing ones, separated by commas ("" for none).
animal_loci <- function(codes, data) {
  typed <- typed_loci(codes, data$ploidy)
  missing <- vapply(seq_len(nrow(typed)), function(i) {
    toString(data$loci[!typed[i, ]])
  }, "")
  n_typed <- as.integer(rowSums(typed))
  list(n_typed = n_typed, n_missing = ncol(typed) - n_typed,
       missing_loci = missing)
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
