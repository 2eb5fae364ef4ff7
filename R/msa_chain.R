# Running one chain of a Bayesian fit: its random stream and its calls of
# the sampler's entry.
#
# A fresh chain is one call for its burn-in, which records nothing and
# hands back the chain's state, and one call that continues from that
# state and records every thin-th sweep: burn-in thin - 1 and draws * thin
# sweeps give exactly the kept draws, the last sweep among them. The
# sampler draws no random numbers to continue a chain, so the two calls
# give the sweeps of one long run. With trace files a chain is one fresh
# call doing both, since every call creates its files anew. Only a
# progress bar splits the calls further, into whole multiples of the
# thinning, which changes none of the draws.

# Calls per stage of a chain when a progress bar follows it.
progress_steps <- 50

# What every chain of a fit shares: the samples and the priors, in the form
# the sampler's entry takes them.
chain_problem <- function(data, settings) {
  list(pool = data$pool, sources = data$sources,
       prior_scale = as.double(settings$prior_scale),
       dprior = contrib_prior_vector(settings$contrib_prior,
                                     ncol(data$sources)))
}

# The sweeps of each call of a stage of `sweeps` sweeps, each a whole
# number of `unit`s: all in one call (within an int), or with a progress
# bar about progress_steps calls. A stage of 0 sweeps is one call too.
call_sizes <- function(sweeps, unit, progress) {
  step <- if (progress) ceiling(sweeps / progress_steps / unit) * unit else sweeps
  step <- min(max(step, unit), floor(.Machine$integer.max / unit) * unit)
  if (sweeps <= step) return(sweeps)
  c(rep(step, sweeps %/% step), if (sweeps %% step > 0) sweeps %% step)
}

# Calls tick(n) after n sweeps when there is a progress bar.
advance <- function(tick, n) if (!is.null(tick)) tick(n)

# The burn-in of a fresh chain: its state after `job$burnin` sweeps from
# the start by rule `job$start`, nothing recorded.
run_burnin <- function(problem, job, tick) {
  state <- NULL
  for (n in call_sizes(job$burnin, 1, !is.null(tick))) {
    state <- sampler_run(problem, total = n, burnin = n, thin = 1,
                         start = job$start, state = state)$last
    advance(tick, n)
  }
  state
}

# `job$draws` draws, one every `job$thin` sweeps, on from `state`.
run_kept <- function(problem, job, state, tick) {
  sizes <- call_sizes(job$draws * job$thin, job$thin, !is.null(tick))
  draws <- vector("list", length(sizes))
  for (i in seq_along(sizes)) {
    run <- sampler_run(problem, total = sizes[i], burnin = job$thin - 1,
                       thin = job$thin, state = state)
    draws[[i]] <- run$draws
    state <- run$last
    advance(tick, sizes[i])
  }
  # One call, the usual case, needs no copy.
  list(draws = if (length(draws) == 1L) draws[[1L]] else do.call(rbind, draws),
       state = state)
}

# With trace files the sampler records the kept sweeps of the whole chain
# in one fresh run.
run_traced <- function(problem, job, tick) {
  total <- job$burnin + job$draws * job$thin
  run <- sampler_run(problem, total = total,
                     burnin = job$burnin + job$thin - 1, thin = job$thin,
                     start = job$start, trace_prefix = job$trace_prefix)
  advance(tick, total)
  list(draws = run$draws, state = run$last)
}

# A chain's kept draws and its last state: a fresh chain from its start,
# or one that continues from `job$state` without a burn-in.
chain_draws <- function(problem, job, tick) {
  if (!is.null(job$trace_prefix)) return(run_traced(problem, job, tick))
  state <- job$state
  if (is.null(state)) state <- run_burnin(problem, job, tick)
  run_kept(problem, job, state, tick)
}

# Runs one chain on its own random stream. The caller's generator, kind and
# state, is put back however the run ends.
run_chain <- function(problem, job, tick = NULL) {
  saved <- save_rng()
  on.exit(restore_rng(saved))
  use_stream(job$stream)
  chain <- chain_draws(problem, job, tick)
  list(draws = chain$draws,
       last = list(fval = chain$state$fval,
                   rookfreqval = chain$state$rookfreqval,
                   seed = get(".Random.seed", envir = globalenv()),
                   sweeps = job$sweeps_before + job$burnin +
                     job$draws * job$thin))
}

# The generator's kinds and state, or NULL for a state not yet created.
save_rng <- function() {
  seed <- if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
    get(".Random.seed", envir = globalenv(), inherits = FALSE)
  }
  list(kind = RNGkind(), seed = seed)
}

restore_rng <- function(saved) {
  # Setting the kinds re-seeds the generator; the saved state then replaces
  # that seed. The old "Rounding" sample kind warns when chosen again.
  suppressWarnings(do.call(RNGkind, as.list(saved$kind)))
  if (is.null(saved$seed)) {
    if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
      rm(".Random.seed", envir = globalenv())
    }
  } else {
    assign(".Random.seed", saved$seed, envir = globalenv())
  }
}

rng_kinds <- c("L'Ecuyer-CMRG", "Inversion", "Rejection")

use_stream <- function(stream) {
  RNGkind(rng_kinds[1], rng_kinds[2], rng_kinds[3])
  assign(".Random.seed", stream, envir = globalenv())
}

# The starting states of the streams of chains 1 to n: seeding with `seed`,
# then taking the next stream once for chain 1, twice for chain 2, ...
# The caller restores the generator afterwards.
chain_streams <- function(seed, n) {
  set.seed(seed, kind = rng_kinds[1], normal.kind = rng_kinds[2],
           sample.kind = rng_kinds[3])
  stream <- get(".Random.seed", envir = globalenv())
  streams <- vector("list", n)
  for (k in seq_len(n)) {
    stream <- parallel::nextRNGStream(stream)
    streams[[k]] <- stream
  }
  streams
}
