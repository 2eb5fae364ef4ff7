# Running one chain of a Bayesian fit: its random stream, its sampler calls
# and the draws it keeps.
#
# The sampler's matrix of draws has no row for the last sweep of a run whose
# thinning does not divide its length, so a chain is run in chunks that
# record every sweep, and the thinning is done here. Each chunk after the
# first continues from the last row of the one before; the sampler draws no
# random numbers to start a continuation run, so the chunks give exactly the
# sweeps of one long run.

# About this many doubles are held per chunk of recorded sweeps.
chunk_doubles <- 1e6

# What every chain of a fit shares: the samples and the priors, in the form
# the sampler reads.
chain_problem <- function(data, settings) {
  R <- ncol(data$sources)
  dprior <- if (is.null(settings$contrib_prior)) {
    contribution_prior_vector(NULL, R)
  } else {
    as.double(settings$contrib_prior)
  }
  list(H = nrow(data$sources), R = R, pool = data$pool,
       sources = data$sources, prior_scale = as.double(settings$prior_scale),
       dprior = dprior)
}

# One sampler call: `sweeps` sweeps from `state` (a continuation run) or from
# a fresh start by rule `start`. Without a trace prefix every sweep is
# recorded into the matrix; with one, the run's own burn-in and thinning
# apply and the draws come back from the files.
sampler_chunk <- function(problem, sweeps, state, start, burnin = 0,
                          thin = 1, trace_prefix = NULL) {
  fresh <- is.null(state)
  run <- list(H = problem$H, R = problem$R, total = as.integer(sweeps),
              burnin = as.integer(burnin), thin = as.integer(thin),
              prior_scale = problem$prior_scale, print_every = 0L,
              dprior = problem$dprior, startfval = as.integer(start),
              contrun = if (fresh) 0L else 1L,
              fval0 = if (fresh) double(problem$R) else as.double(state$fval),
              rookfreqval0 = if (fresh) double(problem$R * problem$H)
                             else as.double(state$rookfreqval),
              trace_prefix = trace_prefix)
  draws <- without_continuation_notice(run_sampler(run, problem$pool,
                                                   problem$sources))
  # The files hold ten significant digits of the sampler's single-precision
  # values; rounding them back to single precision gives the very values
  # that the matrix of draws would hold.
  if (!is.null(trace_prefix)) draws[] <- as_single(draws)
  draws
}

# The sampler announces every continuation run, which a chain run in chunks
# makes many times; its other messages (why it refused to run) still show,
# also when the run ends in an error.
without_continuation_notice <- function(expr) {
  lines <- character()
  connection <- textConnection("lines", "w", local = TRUE)
  sink(connection)
  on.exit({
    sink()
    close(connection)
    shown <- lines[lines != "continuation run"]
    if (length(shown)) cat(shown, sep = "\n")
  })
  expr
}

as_single <- function(x) {
  readBin(writeBin(as.double(x), raw(), size = 4L), "double",
          n = length(x), size = 4L)
}

# The chain's state as the sampler takes it back, from a row of draws.
row_state <- function(row, R) {
  list(fval = row[seq_len(R)], rookfreqval = row[-seq_len(R)])
}

# Runs `sweeps` sweeps, at most `chunk` per sampler call, and keeps every
# `keep_every`-th (counted from 1 in this stretch). Returns the kept rows and
# the state after the last sweep.
run_sweeps <- function(problem, sweeps, keep_every, state, start, tick,
                       chunk = max(1, floor(chunk_doubles / (problem$R *
                                                             (problem$H + 1))))) {
  kept <- list()
  done <- 0
  while (done < sweeps) {
    n <- min(chunk, sweeps - done)
    rows <- sampler_chunk(problem, n, state, start)
    keep <- which((done + seq_len(n)) %% keep_every == 0)
    kept[[length(kept) + 1L]] <- rows[keep, , drop = FALSE]
    state <- row_state(rows[n, ], problem$R)
    done <- done + n
    tick(n)
  }
  list(draws = do.call(rbind, kept), state = state)
}

# A chain's recorded draws, as the plain job of running it: `burnin`
# discarded sweeps (none when it continues from `job$state`), then `draws`
# sweeps kept out of every `thin`.
chain_draws <- function(problem, job, tick) {
  if (!is.null(job$trace_prefix)) return(traced_chain_draws(problem, job, tick))
  state <- job$state
  if (job$burnin > 0) {
    state <- run_sweeps(problem, job$burnin, job$burnin, state, job$start,
                        tick)$state
  }
  run_sweeps(problem, job$draws * job$thin, job$thin, state, job$start,
             tick)$draws
}

# With trace files the sampler itself thins: one fresh run whose recorded
# sweeps are those the chain keeps, the last sweep among them.
traced_chain_draws <- function(problem, job, tick) {
  total <- job$burnin + job$draws * job$thin
  if (total > .Machine$integer.max) {
    stop("a chain with trace files runs at most ", .Machine$integer.max,
         " sweeps: 'burnin' + 'draws' * 'thin' is too large", call. = FALSE)
  }
  draws <- sampler_chunk(problem, total, NULL, job$start,
                         burnin = job$burnin + job$thin - 1, thin = job$thin,
                         trace_prefix = job$trace_prefix)
  tick(total)
  draws
}

# Runs one chain on its own random stream. The caller's generator, kind and
# state, is put back however the run ends.
run_chain <- function(problem, job, tick = function(n) NULL) {
  saved <- save_rng()
  on.exit(restore_rng(saved))
  use_stream(job$stream)
  draws <- chain_draws(problem, job, tick)
  last <- draws[nrow(draws), ]
  list(draws = draws,
       last = list(fval = last[seq_len(problem$R)],
                   rookfreqval = last[-seq_len(problem$R)],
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
