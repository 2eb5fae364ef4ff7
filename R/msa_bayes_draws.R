# The draws of a Bayesian fit in the forms its methods, its plots and the
# user take them: by pool, as coda chains, and as a long data frame.

# The names of the pools of a fit, one per column of its pool counts.
fit_pools <- function(fit) {
  pools <- fit$settings$pools
  if (is.null(pools)) pools <- colnames(pool_matrix(fit$data))
  pools
}

fit_sources <- function(fit) data_sources(fit$data)

# Column names of the contributions, pool after pool: the sources alone for
# one pool, "<pool>:<source>" for several.
contribution_names <- function(pools, sources) {
  if (length(pools) == 1L) return(sources)
  paste(rep(pools, each = length(sources)), sources, sep = ":")
}

# Column names of the frequencies, source after source: "<source>:<haplotype>".
frequency_names <- function(sources, haplotypes) {
  paste(rep(sources, each = length(haplotypes)), haplotypes, sep = ":")
}

#' Draws of the contributions of a Bayesian fit, pool by pool
#'
#' Stacks the kept draws of the contributions of all chains, chain 1 first,
#' and splits them by pool.
#'
#' @param fit A result of \code{\link{msa_bayes}}.
#' @return A list named by pool with one matrix per pool: one row per draw
#'   (all chains in order) and one column per source, named by source.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 100, seed = 1,
#'                  progress = FALSE)
#' str(contribution_draws(fit))
#' @export
contribution_draws <- function(fit) {
  stacked <- stacked_contributions(fit)
  pools <- fit_pools(fit)
  sources <- fit_sources(fit)
  R <- length(sources)
  out <- lapply(seq_along(pools), function(j) {
    part <- stacked[, (j - 1L) * R + seq_len(R), drop = FALSE]
    dimnames(part) <- list(NULL, sources)
    part
  })
  stats::setNames(out, pools)
}

# The draws of the contributions of all chains, one below the other,
# checked against the fit's data.
stacked_contributions <- function(fit) {
  check_bayes_fit(fit, "fit")
  stacked <- pooled_draws(fit$contributions)
  columns <- length(fit_sources(fit)) * length(fit_pools(fit))
  if (!is.numeric(stacked) || ncol(stacked) != columns) {
    abort_argument("the contributions of 'fit' do not match its data", "fit")
  }
  if (anyNA(stacked)) {
    abort_argument("the contributions of 'fit' must be numbers, none of them missing",
                   "fit")
  }
  stacked
}

# The draws of all chains, one below the other, as a plain matrix.
pooled_draws <- function(chains) {
  do.call(rbind, lapply(chains, function(chain) {
    m <- as.matrix(chain)
    attr(m, "mcpar") <- NULL
    m
  }))
}

#' Chains of a Bayesian fit as coda objects
#'
#' @param x A result of \code{\link{msa_bayes}}.
#' @param what \code{"contributions"} (columns named by source for one pool,
#'   \code{"<pool>:<source>"} pool after pool for several),
#'   \code{"frequencies"} (the haplotype frequencies of every source, in
#'   columns \code{"<source>:<haplotype>"}; only when the fit kept them,
#'   \code{keep_frequencies = TRUE}) or \code{"hyper"} (the concentration
#'   and the mean of the hierarchical prior, columns \code{"concentration"}
#'   and \code{"mean:<source>"}; the effects and the concentration of the
#'   covariate prior, columns \code{"beta:<covariate>"} and
#'   \code{"concentration"}; only under those priors) or \code{"groups"}
#'   (the contributions of the reporting units, columns named by unit or
#'   \code{"<pool>:<unit>"}; only for genotypes with a group column).
#' @param ... Not used.
#' @return A \code{coda::mcmc.list} with one \code{coda::mcmc} per chain.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 100, seed = 1,
#'                  progress = FALSE)
#' coda::gelman.diag(coda::as.mcmc.list(fit), multivariate = FALSE)
#' @importFrom coda as.mcmc.list
#' @method as.mcmc.list msa_bayes
#' @export
as.mcmc.list.msa_bayes <- function(x, what = c("contributions", "frequencies",
                                               "hyper", "groups"), ...) {
  check_bayes_fit(x, "x")
  what <- check_choice(what, c("contributions", "frequencies", "hyper",
                               "groups"), "what")
  chains <- x[[what]]
  if (is.null(chains) && what == "groups") {
    abort_argument(paste("the fit has no reporting units: they come from the",
                         "group column of genotypes read by msa_genotypes()"),
                   "what")
  }
  if (is.null(chains) && what == "frequencies") {
    abort_argument(paste("the fit did not keep the draws of the frequencies:",
                         "fit with keep_frequencies = TRUE"), "what")
  }
  if (is.null(chains)) {
    abort_argument(paste("the fit has no draws of the hyperparameters: they",
                         "exist under the hierarchical prior,",
                         "contrib_prior = msa_hierarchical(), and the",
                         "covariate prior, msa_covariates()"), "what")
  }
  chains
}

#' The draws of a Bayesian fit as a data frame
#'
#' Gives the draws of the contributions in long form, one row per chain,
#' draw, pool and source; or those of the reporting units, one row per
#' chain, draw, pool and unit.
#'
#' @param x A result of \code{\link{msa_bayes}}.
#' @param row.names,optional Not used.
#' @param what \code{"contributions"}, or \code{"groups"} for the
#'   reporting units of a fit of genotypes with a group column (the column
#'   \code{source} is then called \code{group}).
#' @param ... Not used.
#' @return A data frame with the columns \code{chain} (integer),
#'   \code{iteration} (the sweep of the chain the draw was kept at),
#'   \code{pool} (only when the fit has several pools), \code{source} and
#'   \code{value}; chain after chain, draw after draw, and within a draw
#'   pool after pool, source after source.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, chains = 2, burnin = 100, draws = 50, seed = 1,
#'                  progress = FALSE)
#' head(as.data.frame(fit))
#' @export
as.data.frame.msa_bayes <- function(x, row.names = NULL, optional = FALSE,
                                    what = c("contributions", "groups"), ...) {
  check_bayes_fit(x, "x")
  what <- check_choice(what, c("contributions", "groups"), "what")
  chains <- as.mcmc.list.msa_bayes(x, what)
  pools <- fit_pools(x)
  sources <- if (what == "groups") unique(x$data$groups) else fit_sources(x)
  columns <- length(pools) * length(sources)
  parts <- lapply(seq_along(chains), function(k) {
    chain <- chains[[k]]
    n <- nrow(chain)
    frame <- data.frame(chain = rep(k, n * columns),
                        iteration = rep(as.vector(stats::time(chain)),
                                        each = columns))
    if (length(pools) > 1L) {
      frame$pool <- rep(rep(pools, each = length(sources)), n)
    }
    frame$source <- rep(sources, length(pools) * n)
    # A draw's values lie in a row: transposing puts them one after another.
    frame$value <- as.vector(t(unclass(chain)))
    frame
  })
  out <- do.call(rbind, parts)
  if (what == "groups") names(out)[names(out) == "source"] <- "group"
  out
}
