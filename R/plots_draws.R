# The contribution draws of a Bayesian fit chain by chain and pool by pool,
# for the plots of traces and densities (the stacked draws of all chains
# come from contribution_draws()).

# For every pool (a list named by pool) the fit's chains of that pool's
# contributions: a list of coda::mcmc objects, draws x sources, with the
# columns named by source and the sweeps of the fit.
pool_chains <- function(fit, arg = "x") {
  sources <- fit_sources(fit)
  pools <- fit_pools(fit)
  columns <- matrix(contribution_names(pools, sources), ncol = length(pools))
  chains <- lapply(seq_along(pools), function(j) {
    lapply(fit$contributions, function(chain) {
      at <- match(columns[, j], colnames(chain))
      if (anyNA(at)) {
        abort_argument(sprintf("the draws of '%s' lack the contributions %s",
                               arg, columns[is.na(at), j][1]), arg)
      }
      out <- chain[, at, drop = FALSE]
      colnames(out) <- sources
      out
    })
  })
  stats::setNames(chains, pools)
}
