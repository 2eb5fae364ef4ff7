# Fits of class "msa_bayes" built from given draws, so that the functions
# working on fits can be checked against known values without running the
# sampler. `contributions` and `frequencies` are lists with one matrix per
# chain: draws x R, and draws x (R * H) with all haplotypes of the first
# source, then those of the second, and so on.
fit_by_hand <- function(data, contributions, frequencies, burnin = 0,
                        thin = 1) {
  sources <- colnames(data$sources)
  haplotypes <- names(data$pool)
  frequency_names <- paste(rep(sources, each = length(haplotypes)),
                           haplotypes, sep = ":")
  chains <- function(draws, names) {
    coda::mcmc.list(lapply(draws, function(d) {
      colnames(d) <- names
      coda::mcmc(d, start = burnin + thin, thin = thin)
    }))
  }
  draws <- nrow(contributions[[1]])
  last <- lapply(seq_along(contributions), function(k) {
    list(fval = contributions[[k]][draws, ],
         rookfreqval = frequencies[[k]][draws, ],
         seed = integer(), sweeps = burnin + thin * draws)
  })
  structure(list(
    data = data,
    settings = list(chains = length(contributions), burnin = burnin,
                    draws = draws, thin = thin, prior_scale = 1,
                    contrib_prior = NULL, seed = 1L,
                    starts = rep(-1L, length(contributions))),
    contributions = chains(contributions, sources),
    frequencies = chains(frequencies, frequency_names),
    last = last), class = "msa_bayes")
}

# n rows of proportions over k classes, drawn from a flat Dirichlet.
random_proportions <- function(n, k) {
  g <- matrix(stats::rexp(n * k), n, k)
  g / rowSums(g)
}

# A fit with random draws for the given data.
random_fit <- function(data, chains = 2, draws = 30, burnin = 0, thin = 1) {
  R <- ncol(data$sources)
  H <- length(data$pool)
  contributions <- replicate(chains, random_proportions(draws, R),
                             simplify = FALSE)
  frequencies <- replicate(chains, do.call(cbind, replicate(
    R, random_proportions(draws, H), simplify = FALSE)), simplify = FALSE)
  fit_by_hand(data, contributions, frequencies, burnin, thin)
}
