# The checks of the contribution priors in R keep the bounds of the
# samplers' core, so that a prior the core would refuse is refused first,
# by an error naming the user's argument: contrib_prior of msa_bayes, or
# shape and rate of msa_hierarchical.

ns <- asNamespace("brelmora")
data <- msa_data(msa_example$pool, msa_example$sources)  # 4 sources
R <- ncol(msa_example$sources)

# Whether the core's entry runs with the prior (as the fit passes it).
core_accepts <- function(prior) {
  pools <- matrix(msa_example$pool, ncol = 1)
  storage.mode(pools) <- "integer"
  settings <- list(conditional = FALSE, burnin = 0L, total = 1L, thin = 1L, start = 0L,
                   state = NULL, adapt = FALSE, keep_frequencies = FALSE,
                   trace_prefix = NULL, print_every = 0L)
  err <- tryCatch({
    .Call(ns$C_mixture_run, pools, msa_example$sources, 1, ns$core_prior(prior, R),
          settings)
    NULL
  }, brelmora_error_argument = function(e) e)
  if (!is.null(err)) expect_identical(err$argument, "contrib_prior")
  is.null(err)
}

hierarchical <- function(shape, rate) {
  structure(list(shape = shape, rate = rate), class = "msa_hierarchical")
}

test_that("R's check of a fit's prior refuses exactly what the core refuses, naming contrib_prior", {
  sources <- colnames(msa_example$sources)
  cases <- list(
    list(rep(1, 4), TRUE), list(c(1e30, 1, 1, 1), TRUE),
    list(c(1e30 * (1 + 1e-15), 1, 1, 1), FALSE), list(c(2e30, 1, 1, 1), FALSE),
    # Single precision: 2^-150 rounds to 0, anything above it does not.
    list(rep(1e-45, 4), TRUE), list(rep(8e-46, 4), TRUE), list(rep(2^-150, 4), FALSE),
    list(rep(1e-50, 4), FALSE), list(c(1e-50, 1e-50, 1e-50, 1), TRUE),
    # The start shape / rate / 4 at least 1e-300, shape / rate at most 1e100.
    list(hierarchical(2, 0.1), TRUE), list(hierarchical(4.1e-300, 1), TRUE),
    list(hierarchical(3.9e-300, 1), FALSE), list(hierarchical(1e-300, 1), FALSE),
    list(hierarchical(1e-300, 0.2), TRUE), list(hierarchical(1e-200, 1e99), TRUE),
    list(hierarchical(1e-200, 1e100), FALSE), list(hierarchical(1e100, 1), TRUE),
    list(hierarchical(1, 1.1e-100), TRUE), list(hierarchical(1, 9.9e-101), FALSE),
    list(hierarchical(1e300, 1e-300), FALSE))
  for (case in cases) {
    prior <- case[[1]]
    info <- paste(deparse(unclass(prior)), collapse = "")
    err <- tryCatch({
      ns$check_bayes_contrib_prior(prior, sources)
      NULL
    }, brelmora_error_argument = function(e) e)
    if (!is.null(err)) expect_identical(err$argument, "contrib_prior", info = info)
    expect_identical(is.null(err), case[[2]], info = info)
    expect_identical(core_accepts(prior), case[[2]], info = info)
  }
})

test_that("msa_bayes refuses a prior out of the core's bounds before it samples", {
  for (prior in list(msa_hierarchical(1e-300, 1), c(1, 1, 1, 2e30), rep(1e-50, 4))) {
    set.seed(5)
    before <- .Random.seed
    err <- tryCatch(msa_bayes(data, chains = 1, burnin = 0, draws = 1, contrib_prior = prior,
                              progress = FALSE),
                    error = function(e) e)
    info <- paste(deparse(unclass(prior)), collapse = "")
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(err$argument, "contrib_prior", info = info)
    expect_match(conditionMessage(err), "^'contrib_prior' ", info = info)
    expect_identical(.Random.seed, before, info = info)
  }
})

test_that("msa_hierarchical refuses a starting concentration beyond every bound, naming shape or rate", {
  cases <- list(
    list(shape = 1e-300, rate = 10, argument = "shape"),
    list(shape = 1e-310, rate = 1, argument = "shape"),
    list(shape = 1, rate = 9.9e-101, argument = "rate"),
    list(shape = 1e300, rate = 1e-300, argument = "rate"))
  for (case in cases) {
    err <- tryCatch(msa_hierarchical(case$shape, case$rate), error = function(e) e)
    info <- paste(case$shape, case$rate)
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(err$argument, case$argument, info = info)
    expect_match(conditionMessage(err), "prior mean of the concentration", info = info)
  }
  # The bounds for one source, which the core keeps too.
  for (edge in list(c(1e-300, 1), c(1e100, 1))) {
    expect_s3_class(msa_hierarchical(edge[1], edge[2]), "msa_hierarchical")
  }
})
