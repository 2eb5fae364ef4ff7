# The sampler core of several pools (.Call entry mixture_run): the one-pool
# sampler's chain, draw for draw, for one pool; runs split into calls; the
# hierarchical prior's targets; tiny priors; the results' shapes; and the
# argument checks.

ns <- asNamespace("brelmora")
gibbs_run <- function(...) .Call(ns$C_gibbs_run, ...)

# mixture_run with the contract's argument names and defaults.
mixture <- function(pools, sources, prior_scale = 1,
                    contrib_prior = rep(1 / ncol(sources), ncol(sources)),
                    hyper = NULL, conditional = FALSE, burnin = 0L, total = 10L,
                    thin = 1L, start = -1L, state = NULL, adapt = FALSE,
                    keep_frequencies = TRUE, trace_prefix = NULL,
                    print_every = 0L) {
  if (!is.matrix(pools)) pools <- matrix(pools, ncol = 1L)
  .Call(ns$C_mixture_run, pools, sources, prior_scale, contrib_prior, hyper,
        conditional, as.integer(burnin), as.integer(total), as.integer(thin),
        as.integer(start), state, adapt, keep_frequencies, trace_prefix,
        as.integer(print_every))
}

# Runs f after set.seed(seed); its value and the generator state afterwards.
seeded <- function(seed, f) {
  set.seed(seed)
  value <- f()
  list(value = value, seed = .Random.seed)
}

pool <- c(4L, 3L, 2L, 0L, 5L)
sources <- matrix(c(6L, 2L, 1L, 1L, 0L,
                    1L, 3L, 5L, 0L, 2L,
                    2L, 2L, 2L, 2L, 2L), 5, 3)

# A larger problem: 40 haplotypes, 12 sources, a pool of 300.
larger <- local({
  set.seed(99)
  H <- 40L; R <- 12L
  q <- matrix(rexp(H * R)^3, H, R)
  src <- apply(q, 2, function(p) rmultinom(1, 60, p))
  list(pool = as.vector(rmultinom(1, 300, q %*% rexp(R))), sources = src)
})

test_that("one pool under the independent prior draws the one-pool sampler's chain exactly", {
  cases <- list(
    list(data = "small", burnin = 0L, total = 12L, thin = 1L, start = -1L, prior = NULL),
    list(data = "small", burnin = 5L, total = 26L, thin = 3L, start = -1L, prior = NULL),
    list(data = "small", burnin = 2L, total = 11L, thin = 3L, start = 0L, prior = NULL),
    list(data = "small", burnin = 0L, total = 7L, thin = 2L, start = 3L, prior = c(0.5, 2, 1)),
    list(data = "small", burnin = 4L, total = 4L, thin = 1L, start = 1L, prior = NULL),
    list(data = "larger", burnin = 10L, total = 60L, thin = 5L, start = -1L, prior = NULL),
    list(data = "larger", burnin = 0L, total = 20L, thin = 1L, start = 12L, prior = NULL)
  )
  for (case in cases) {
    d <- if (case$data == "small") list(pool = pool, sources = sources) else larger
    R <- ncol(d$sources)
    prior <- if (is.null(case$prior)) rep(1 / R, R) else case$prior
    info <- paste(case$data, case$burnin, case$total, case$thin, case$start)
    one <- seeded(17, function() {
      gibbs_run(d$pool, d$sources, 1, case$burnin, case$total, case$thin,
                case$start, if (is.null(case$prior)) c(-1, rep(0, R - 1)) else prior,
                NULL, NULL, NULL, 0L)
    })
    many <- seeded(17, function() {
      mixture(d$pool, d$sources, contrib_prior = prior, burnin = case$burnin,
              total = case$total, thin = case$thin, start = case$start)
    })
    expect_identical(many$value$status, 0L)
    expect_identical(many$value$contributions, unname(one$value$draws[, seq_len(R), drop = FALSE]), info = info)
    expect_identical(many$value$frequencies, unname(one$value$draws[, -seq_len(R), drop = FALSE]), info = info)
    expect_identical(many$value$kept, as.double(nrow(one$value$draws)), info = info)
    expect_identical(many$seed, one$seed, info = info)
    expect_identical(as.vector(many$value$last$theta), one$value$last$fval, info = info)
    expect_identical(as.vector(many$value$last$q), one$value$last$rookfreqval, info = info)
  }
})

test_that("a continued run draws what the one-pool sampler's continued run draws", {
  first <- mixture(pool, sources, total = 5L)
  one <- seeded(3, function() {
    gibbs_run(pool, sources, 1, 1L, 9L, 2L, -1L, c(-1, 0, 0),
              as.vector(first$last$theta), as.vector(first$last$q), NULL, 0L)
  })
  many <- seeded(3, function() {
    mixture(pool, sources, burnin = 1L, total = 9L, thin = 2L, state = first$last)
  })
  expect_identical(many$value$contributions, unname(one$value$draws[, 1:3]))
  expect_identical(many$value$frequencies, unname(one$value$draws[, -(1:3)]))
  expect_identical(many$seed, one$seed)
})

test_that("the trace files of one pool are the one-pool sampler's, byte for byte", {
  dir <- withr::local_tempdir()
  set.seed(8)
  gibbs_run(pool, sources, 1, 2L, 9L, 2L, -1L, c(-1, 0, 0), NULL, NULL,
            file.path(dir, "one"), 0L)
  set.seed(8)
  run <- mixture(pool, sources, burnin = 2L, total = 9L, thin = 2L,
                 trace_prefix = file.path(dir, "many"))
  expect_identical(run$status, 0L)
  for (ext in c(".bot", ".frq")) {
    expect_identical(readBin(file.path(dir, paste0("many", ext)), "raw", 1e5),
                     readBin(file.path(dir, paste0("one", ext)), "raw", 1e5))
  }
})

# Runs `total` sweeps in one call and split at `cuts` into several calls,
# each continuing from the last; the first part of `adapt_sweeps` sweeps
# adapts. Returns both runs' recorded draws (burn-in 0, thin 1).
split_runs <- function(cuts, total, adapt_sweeps = 0L, ...) {
  set.seed(21)
  whole_adapt <- if (adapt_sweeps > 0) mixture(..., total = adapt_sweeps, adapt = TRUE)
  whole <- mixture(..., total = total - adapt_sweeps, state = whole_adapt$last)
  set.seed(21)
  bounds <- c(0L, cuts, total)
  parts <- list()
  state <- NULL
  for (k in seq_len(length(bounds) - 1L)) {
    run <- mixture(..., total = bounds[k + 1] - bounds[k], state = state,
                   adapt = bounds[k + 1] <= adapt_sweeps)
    state <- run$last
    if (bounds[k] >= adapt_sweeps) parts[[length(parts) + 1L]] <- run
  }
  list(whole = whole, parts = parts, state = state)
}

test_that("a run split into calls draws the same chain as one call", {
  pools <- cbind(a = pool, b = c(0L, 1L, 6L, 2L, 0L), c = c(3L, 0L, 0L, 0L, 1L))
  for (hyper in list(NULL, c(2, 0.1))) {
    split <- split_runs(c(3L, 4L, 9L), 15L, pools = pools, sources = sources,
                        hyper = hyper)
    expect_identical(do.call(rbind, lapply(split$parts, `[[`, "contributions")),
                     split$whole$contributions)
    expect_identical(do.call(rbind, lapply(split$parts, `[[`, "frequencies")),
                     split$whole$frequencies)
    expect_identical(split$state, split$whole$last)
  }
})
