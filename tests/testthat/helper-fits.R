# Fits of class "msa_bayes" built from given draws, so that the functions
# working on fits can be checked against known values without running the
# sampler. `contributions` is a list with one matrix per chain, draws x
# (M * R), pool after pool; `frequencies` NULL or a list of draws x (R * H)
# matrices with all haplotypes of the first source, then those of the
# second, and so on; `assignment` the H x R x M array of mean assignment
# probabilities (1/R everywhere by default).
fit_by_hand <- function(data, contributions, frequencies = NULL, burnin = 0,
                        thin = 1, assignment = NULL) {
  sources <- colnames(data$sources)
  haplotypes <- rownames(data$sources)
  pools <- colnames(brelmora:::pool_matrix(data))
  R <- length(sources)
  H <- length(haplotypes)
  chains <- function(draws, names) {
    if (is.null(draws)) return(NULL)
    coda::mcmc.list(lapply(draws, function(d) {
      colnames(d) <- names
      coda::mcmc(d, start = burnin + thin, thin = thin)
    }))
  }
  if (is.null(assignment)) assignment <- array(1 / R, c(H, R, length(pools)))
  dimnames(assignment) <- list(haplotype = haplotypes, source = sources,
                               pool = pools)
  draws <- nrow(contributions[[1]])
  last <- lapply(seq_along(contributions), function(k) {
    list(theta = matrix(contributions[[k]][draws, ], R),
         q = if (is.null(frequencies)) matrix(1 / H, H, R) else
           matrix(frequencies[[k]][draws, ], H),
         mu = NULL, concentration = NULL, tuning = numeric(0),
         seed = chain_stream(1, k), sweeps = burnin + thin * draws)
  })
  structure(list(
    data = data,
    settings = list(chains = length(contributions), burnin = burnin,
                    draws = draws, thin = thin, prior_scale = 1,
                    contrib_prior = NULL, model = "full",
                    keep_frequencies = !is.null(frequencies), pools = pools,
                    seed = 1L, starts = rep(-1L, length(contributions))),
    contributions = chains(contributions,
                           brelmora:::contribution_names(pools, sources)),
    frequencies = chains(frequencies,
                         brelmora:::frequency_names(sources, haplotypes)),
    hyper = NULL, assignment = assignment,
    acceptance = matrix(NA_real_, length(contributions), 2,
                        dimnames = list(NULL, c("mean", "concentration"))),
    last = last), class = "msa_bayes")
}

# n rows of proportions over k classes, drawn from a flat Dirichlet.
random_proportions <- function(n, k) {
  g <- matrix(stats::rexp(n * k), n, k)
  g / rowSums(g)
}

# A fit with random draws for the given data, every pool's contributions
# drawn on their own; frequencies only with `frequencies = TRUE`.
random_fit <- function(data, chains = 2, draws = 30, burnin = 0, thin = 1,
                       frequencies = FALSE) {
  R <- ncol(data$sources)
  H <- nrow(data$sources)
  M <- ncol(brelmora:::pool_matrix(data))
  contributions <- replicate(chains, do.call(cbind, replicate(
    M, random_proportions(draws, R), simplify = FALSE)), simplify = FALSE)
  kept <- if (frequencies) {
    replicate(chains, do.call(cbind, replicate(
      R, random_proportions(draws, H), simplify = FALSE)), simplify = FALSE)
  }
  fit_by_hand(data, contributions, kept, burnin, thin)
}

# Several pools built by hand: the counts of `pools`, a matrix haplotypes x
# pools, with the sources of `sources`.
pools_data <- function(pools, sources) {
  dimnames(pools) <- list(haplotype = rownames(sources),
                          pool = colnames(pools))
  names(dimnames(sources)) <- c("haplotype", "source")
  storage.mode(pools) <- "integer"
  storage.mode(sources) <- "integer"
  as_msa_data(pools, sources)
}

# Three feeding grounds from the example's sources: the example's pool, its
# counts reversed and its counts shifted by one haplotype.
three_pools <- function() {
  sources <- msa_example$sources
  pool <- msa_example$pool
  pools_data(cbind(ground_A = pool, ground_B = rev(pool),
                   ground_C = pool[c(2:length(pool), 1)]), sources)
}
