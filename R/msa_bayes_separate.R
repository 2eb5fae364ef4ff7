# Several pools fitted with separate source frequencies: every pool is a
# problem of its own, its data with the fit's sources and settings, whose
# chains run as those of a shared fit do; chain k of every pool then
# becomes part of the fit's chain k, so that the fit's draws, means and
# states look like a shared fit's. Only the independent prior of the
# contributions applies: under it the pools' posteriors are apart anyway
# once their frequencies are.

# What the fit's sources' frequencies were: "shared" by all pools,
# "separate" (a copy per pool) or "fixed" (held by the conditional model).
# Fits made before the choice existed shared them.
fit_frequencies <- function(settings) {
  if (identical(settings$model, "conditional")) return("fixed")
  if (is_separate(settings)) "separate" else "shared"
}

is_separate <- function(settings) identical(settings$frequencies, "separate")

# The frequencies of a fit of M pools in words, for the print of its
# summary; `kind` as fit_frequencies() gives it.
frequencies_description <- function(kind, M) {
  if (kind != "fixed" && M == 1L) {
    return("Source frequencies: from the source samples and the pool (full model)")
  }
  switch(kind,
         fixed = paste("Source frequencies: fixed at their posterior means",
                       "given the source samples (conditional model)"),
         shared = sprintf(paste("Source frequencies: shared by the %d pools,",
                                "which all inform them (full model)"), M),
         separate = sprintf(paste("Source frequencies: a copy for each of the",
                                  "%d pools, informed by that pool alone",
                                  "(full model)"), M))
}

# The random streams of a fit's chains, as a list per pool of one stream
# per chain. Pool j's chain k takes stream (j - 1) * chains + k of
# chain_streams(), so that a fit of one pool takes the streams of a
# shared fit.
pool_streams <- function(seed, chains, pools) {
  streams <- chain_streams(seed, chains * pools)
  unname(split(streams, rep(seq_len(pools), each = chains)))
}

# The settings of pool j's own problem.
pool_settings <- function(settings, j) {
  settings$pools <- settings$pools[j]
  settings
}

# Runs jobs[[j]], the chains of pool j, on pool j's own problem, pool after
# pool, and puts each chain's pools together.
run_separate_chains <- function(data, settings, jobs, runner, progress) {
  per_pool <- lapply(seq_along(settings$pools), function(j) {
    problem <- chain_problem(pool_data(data, j), pool_settings(settings, j))
    run_chains(problem, jobs[[j]], runner, progress)
  })
  lapply(seq_len(settings$chains), function(k) {
    merged_chain(data, lapply(per_pool, `[[`, k))
  })
}

# One chain of the fit from the same chain of every pool: the
# contributions and frequencies pool after pool, the sums of the
# assignment probabilities where a shared chain has them, and the pools'
# last states in `pools`. The kept draws and the acceptance rates (none,
# under the independent prior) are the same in every pool.
merged_chain <- function(data, parts) {
  bind <- function(name) {
    pieces <- lapply(parts, `[[`, name)
    if (is.null(pieces[[1L]])) NULL else do.call(cbind, pieces)
  }
  list(contributions = bind("contributions"),
       frequencies = bind("frequencies"), hyper = NULL,
       assignment = merged_assignment(data, lapply(parts, `[[`, "assignment")),
       kept = parts[[1L]]$kept, acceptance = parts[[1L]]$acceptance,
       last = list(pools = lapply(parts, `[[`, "last")))
}

# Column names of the frequencies of separate fits of several pools, pool
# after pool: "<pool>:<source>:<class>"; one pool's are a shared fit's.
separate_frequency_names <- function(pools, sources, classes) {
  names <- frequency_names(sources, classes)
  if (length(pools) == 1L) return(names)
  paste(rep(pools, each = length(names)), names, sep = ":")
}

# Whether the last states of a separate fit's chain fit its data: one per
# pool, each the state of a one-pool chain with the fit's sources.
usable_separate_state <- function(last, sizes, prior) {
  pools <- sizes$M
  sizes$M <- 1L
  is.list(last) && identical(names(last), "pools") && is.list(last$pools) &&
    length(last$pools) == pools &&
    all(vapply(last$pools, usable_chain_state, TRUE, sizes = sizes,
               prior = prior))
}
