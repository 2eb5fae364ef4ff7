# The contribution draws of a Bayesian fit chain by chain and pool by pool,
# for the plots of traces and densities (the stacked draws of all chains
# come from contribution_draws()).

# For every pool (a list named by pool) the fit's chains of that pool's
# contributions: a list of coda::mcmc objects, draws x sources, with the
# columns named by source and the sweeps of the fit. Other draws by pool,
# as those of the reporting units, come alike from their `chains`, whose
# columns are named by `labels` as the contributions are by source;
# `kind` names them in the error.
pool_chains <- function(fit, arg = "x", chains = fit$contributions,
                        labels = fit_sources(fit), kind = "contributions") {
  pools <- fit_pools(fit)
  columns <- matrix(contribution_names(pools, labels), ncol = length(pools))
  by_pool <- lapply(seq_along(pools), function(j) {
    lapply(chains, function(chain) {
      at <- match(columns[, j], colnames(chain))
      if (anyNA(at)) {
        abort_argument(sprintf("the draws of '%s' lack the %s %s",
                               arg, kind, columns[is.na(at), j][1]), arg)
      }
      out <- chain[, at, drop = FALSE]
      colnames(out) <- labels
      out
    })
  })
  stats::setNames(by_pool, pools)
}
