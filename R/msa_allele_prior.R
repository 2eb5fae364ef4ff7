#' Prior of the allele frequencies of the sources
#'
#' Every source's allele frequencies at a locus have a Dirichlet prior,
#' the same for all sources; this chooses its parameters.
#'
#' \code{"scaled"} gives each allele of locus \eqn{l} the parameter
#' \eqn{c / A_l}, with \eqn{A_l} the number of alleles seen at the locus in
#' all samples (pools included) and \eqn{c = 1} by default: the prior of
#' rubias.
#'
#' \code{"empirical"} gives each allele \eqn{c} times its mean frequency
#' over the source samples typed at the locus (every source's gene copies
#' counted on their own, then averaged over the sources), with \eqn{c}
#' by default the square root of the harmonic mean, over those sources, of
#' the number of each source's animals typed at the locus. For one haploid
#' locus this is the prior of the haplotype counts (\code{prior_scale = 1}
#' of \code{\link{msa_bayes}}). Alleles that no source sample shows get no
#' weight under this prior, so a fit leaves their calls out (see
#' \code{\link{msa_bayes}}).
#'
#' @param type \code{"scaled"} or \code{"empirical"}.
#' @param c \code{NULL} for the default, or a positive number: the total
#'   weight of the prior at every locus.
#' @return An object of class \code{msa_allele_prior}: a list with
#'   \code{type} and \code{c}.
#' @examples
#' msa_allele_prior()
#' msa_allele_prior("empirical")
#' msa_allele_prior("scaled", c = 2)
#' @export
msa_allele_prior <- function(type = c("scaled", "empirical"), c = NULL) {
  type <- check_choice(type, c("scaled", "empirical"), "type")
  if (!is.null(c)) c <- check_number(c, "c", above = 0)
  structure(list(type = type, c = c), class = "msa_allele_prior")
}

#' @export
print.msa_allele_prior <- function(x, ...) {
  weight <- if (is.null(x$c)) {
    if (x$type == "scaled") "c = 1" else
      "c = sqrt(harmonic mean of the typed source sample sizes)"
  } else {
    sprintf("c = %g", x$c)
  }
  what <- if (x$type == "scaled") "c / A per allele" else
    "c times the mean source frequency per allele"
  cat(sprintf("Allele prior: %s, %s, %s\n", x$type, what, weight))
  invisible(x)
}

check_allele_prior <- function(prior, arg = "allele_prior") {
  ok <- inherits(prior, "msa_allele_prior") && is.list(prior) &&
    (identical(prior$type, "scaled") || identical(prior$type, "empirical")) &&
    (is.null(prior$c) || (is.numeric(prior$c) && length(prior$c) == 1L &&
                            isTRUE(is.finite(prior$c) && prior$c > 0)))
  if (!ok) {
    abort_argument(sprintf("'%s' must be made by msa_allele_prior()", arg), arg)
  }
  prior
}

# The Dirichlet parameter of every allele, locus after locus, as the data
# give them: a vector of length sum(n_alleles). Under the empirical prior
# an allele no source shows gets 0.
allele_prior_values <- function(prior, data) {
  locus <- rep(seq_along(data$loci), data$n_alleles)
  if (prior$type == "scaled") {
    c <- if (is.null(prior$c)) 1 else prior$c
    return(c / data$n_alleles[locus])
  }
  counts <- data$source_counts
  copies <- rowsum(counts, locus, reorder = TRUE)
  animals <- copies / data$ploidy
  values <- numeric(nrow(counts))
  for (l in seq_along(data$loci)) {
    rows <- which(locus == l)
    typed <- animals[l, ] > 0
    if (!any(typed)) next
    frequency <- counts[rows, typed, drop = FALSE] %*%
      diag(1 / copies[l, typed], sum(typed))
    c <- if (is.null(prior$c)) sqrt(1 / mean(1 / animals[l, typed])) else prior$c
    values[rows] <- c * rowMeans(frequency)
  }
  values
}
