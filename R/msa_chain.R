# Running one chain of a Bayesian fit: its random stream and its calls of
# the sampler core.
#
# A fresh chain is a burn-in, which records nothing, tunes the proposals of
# the hierarchical prior and hands back the chain's state, then its kept
# sweeps, which continue from that state with the proposals held fixed and
# record every thin-th sweep: burn-in thin - 1 and draws * thin sweeps give
# exactly the kept draws, the last sweep among them. The core draws no
# random numbers to continue a chain, so however the calls are split they
# give the sweeps of one long run. A progress bar splits each stage into
# calls of whole multiples of the thinning; a chain with trace files keeps
# its sweeps in one call, since every call creates the files anew.

# Calls per stage of a chain when a progress bar follows it: one after the
# other, and in parallel, where every round of calls costs a round trip to
# the workers.
progress_steps <- c(serial = 50, parallel = 20)

# The contribution prior and the model of R sources, as both samplers'
# entries take them: the prior as a named list of its kind and parameters
# (core_prior(), R/contribution_prior.R).
chain_model_settings <- function(settings, R) {
  list(prior = core_prior(settings$contrib_prior, R),
       conditional = identical(settings$model, "conditional"),
       keep_frequencies = isTRUE(settings$keep_frequencies),
       moves = contribution_moves(settings, R))
}

# The moves of each pool's contributions per sweep on their conditional
# with the origins summed out (src/sampler/contribution_moves.h): with
# moves on, MOVES_PER_SOURCE per source, a cost per sweep of about that
# many times the pool's haplotypes by sources; none for fits made before
# the moves existed.
MOVES_PER_SOURCE <- 8L
contribution_moves <- function(settings, R) {
  if (isTRUE(settings$moves)) MOVES_PER_SOURCE * as.integer(R) else 0L
}

# The settings of one call of either sampler's entry.
core_settings <- function(problem, call, start, state, ...) {
  list(conditional = problem$conditional, burnin = as.integer(call$burnin),
       total = as.integer(call$total), thin = as.integer(call$thin),
       start = as.integer(start), state = state, adapt = call$adapt,
       keep_frequencies = problem$keep_frequencies, print_every = 0L,
       moves = problem$moves, ...)
}

# The sweeps of each call of a stage of `sweeps` sweeps, each a whole
# number of `unit`s and within an int: about `steps` calls, one call for
# steps = 1. A stage of 0 sweeps is one call too.
call_sizes <- function(sweeps, unit, steps = 1) {
  step <- ceiling(sweeps / steps / unit) * unit
  step <- min(max(step, unit), floor(.Machine$integer.max / unit) * unit)
  if (sweeps <= step) return(sweeps)
  c(rep(step, sweeps %/% step), if (sweeps %% step > 0) sweeps %% step)
}

# The calls of a chain: the burn-in of a fresh chain, then the kept sweeps.
chain_calls <- function(job, steps = 1) {
  burnin <- if (is.null(job$state)) {
    lapply(call_sizes(job$burnin, 1, steps), function(n) {
      list(total = n, burnin = n, thin = 1, adapt = TRUE, trace = FALSE)
    })
  }
  traced <- !is.null(job$trace_prefix)
  kept <- lapply(call_sizes(job$draws * job$thin, job$thin,
                            if (traced) 1 else steps), function(n) {
    list(total = n, burnin = job$thin - 1, thin = job$thin, adapt = FALSE,
         trace = traced)
  })
  c(burnin, kept)
}

# Runs `calls` of a chain on its random stream, from the chain's state.
# Gives the state after them, the stream where it then stands, and what
# the calls that keep sweeps recorded. The caller's generator, kind and
# state, is put back however the run ends. tick(n) is called after each
# call of n sweeps.
run_calls <- function(problem, chain, calls, tick = NULL) {
  saved <- save_rng()
  on.exit(restore_rng(saved))
  use_stream(chain$stream)
  state <- chain$state
  parts <- list()
  for (call in calls) {
    run <- core_run(problem, call, chain$start, state,
                    if (call$trace) chain$trace_prefix)
    state <- run$last
    if (!call$adapt) {
      parts[[length(parts) + 1L]] <- c(
        run[c("contributions", "frequencies", "hyper", "assignment", "kept",
              "acceptance")], list(sweeps = call$total))
    }
    if (!is.null(tick)) tick(call$total)
  }
  list(state = state, stream = get(".Random.seed", envir = globalenv()),
       parts = parts)
}

# A chain's draws and last state from the parts its calls recorded. The
# draws of one call, the usual case, are not copied.
chain_result <- function(job, state, stream, parts) {
  stack <- function(name) {
    pieces <- lapply(parts, `[[`, name)
    if (is.null(pieces[[1L]])) return(NULL)
    if (length(pieces) == 1L) pieces[[1L]] else do.call(rbind, pieces)
  }
  sweeps <- vapply(parts, `[[`, 0, "sweeps")
  acceptance <- vapply(parts, function(p) as.double(p$acceptance), c(0, 0))
  list(contributions = stack("contributions"),
       frequencies = stack("frequencies"), hyper = stack("hyper"),
       assignment = Reduce(`+`, lapply(parts, `[[`, "assignment")),
       kept = sum(vapply(parts, `[[`, 0, "kept")),
       acceptance = stats::setNames(drop(acceptance %*% sweeps) / sum(sweeps),
                                    c("mean", "concentration")),
       last = c(state, list(seed = stream,
                            sweeps = job$sweeps_before +
                              (if (is.null(job$state)) job$burnin else 0) +
                              job$draws * job$thin)))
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

# The seed of a run and the session's generator state to put back when it
# ends. With seed NULL one draw of the session's generator picks the seed,
# and that draw is kept, so that set.seed() before the call makes the run
# repeatable.
run_seed <- function(seed) {
  saved <- save_rng()
  if (is.null(seed)) {
    seed <- sample.int(.Machine$integer.max, 1L)
    saved <- save_rng()
  }
  list(seed = seed, saved = saved)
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
