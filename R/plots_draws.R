# The contribution draws of a Bayesian fit, pool by pool, as the plots
# use them. With one pool the chains' columns are named by source; with
# several, "<pool>:<source>", pool after pool.

# The names of a fit's pools: those its settings record, else those of
# its data.
fit_pools <- function(fit) {
  pools <- fit$settings$pools
  if (is.character(pools) && length(pools) >= 1L) return(pools)
  colnames(pool_matrix(fit$data))
}

# For every pool (a list named by pool) the fit's chains of that pool's
# contributions: a list of coda::mcmc objects, draws x sources, with the
# columns named by source and the iterations of the fit.
pool_chains <- function(fit, arg = "x") {
  sources <- colnames(fit$data$sources)
  pools <- fit_pools(fit)
  chains <- lapply(pools, function(pool) {
    columns <- if (length(pools) == 1L) sources else paste(pool, sources, sep = ":")
    lapply(fit$contributions, function(chain) {
      at <- match(columns, colnames(chain))
      if (anyNA(at)) {
        abort_argument(sprintf("the draws of '%s' lack the contributions %s",
                               arg, columns[is.na(at)][1]), arg)
      }
      out <- chain[, at, drop = FALSE]
      colnames(out) <- sources
      out
    })
  })
  stats::setNames(chains, pools)
}
