# Running the chains of a fit one after the other, on forked cores or on a
# cluster. Every chain carries its own random stream, so where it runs does
# not change its draws.

# How the chains will run, from the checked 'cores' and 'cl' arguments.
chain_runner <- function(cores, cl) {
  if (!is.null(cl)) {
    if (!inherits(cl, "cluster")) {
      abort_argument("'cl' must be a cluster made by the parallel package",
                     "cl")
    }
    if (cores > 1L) abort_argument("give either 'cores' or 'cl', not both", "cl")
    return(list(kind = "cluster", cl = cl))
  }
  if (cores > 1L && .Platform$OS.type == "windows") {
    brelmora_warn("parallel", paste(
      "forked cores are not available on Windows: the chains run one after",
      "the other; give 'cl' to run them in parallel"))
    cores <- 1L
  }
  if (cores > 1L) list(kind = "fork", cores = cores) else list(kind = "serial")
}

# Runs every chain and gives its draws and last state. With a progress
# bar the chains run their calls in rounds when they run in parallel: one
# call of every chain per round, after which the bar advances. A round
# hands each worker a chain's state and stream and takes back the state,
# the stream and the draws of that call, so this works on forked cores and
# on any cluster, whether or not its workers share a file system with this
# session; since a chain's calls continue one another exactly, the fit is
# the one of a serial run.
run_chains <- function(problem, jobs, runner, progress) {
  kind <- if (runner$kind == "serial") "serial" else "parallel"
  steps <- if (progress) progress_steps[[kind]] else 1
  plans <- lapply(jobs, chain_calls, steps = steps)
  bar <- NULL
  if (progress) {
    bar <- sweep_bar(sum(vapply(plans, function(calls) {
      sum(vapply(calls, `[[`, 0, "total"))
    }, 0)))
    on.exit(bar$close())
  }
  if (kind == "serial") {
    return(lapply(seq_along(jobs), function(k) {
      outcome <- run_calls(problem, jobs[[k]], plans[[k]], bar$tick)
      chain_result(jobs[[k]], outcome$state, outcome$stream, outcome$parts)
    }))
  }
  if (!progress) {
    items <- Map(function(job, calls) list(job = job, calls = calls), jobs, plans)
    outcomes <- parallel_map(items, chain_worker, runner, problem, "chain")
    return(Map(function(job, o) chain_result(job, o$state, o$stream, o$parts),
               jobs, outcomes))
  }
  run_rounds(problem, jobs, plans, runner, bar$tick)
}

# The chains of a fit share their settings, so they have the same calls:
# round i runs call i of every chain.
run_rounds <- function(problem, jobs, plans, runner, tick) {
  chains <- jobs
  parts <- vector("list", length(jobs))
  for (round in seq_along(plans[[1L]])) {
    calls <- lapply(plans, `[`, round)
    items <- Map(function(job, calls) list(job = job, calls = calls),
                 chains, calls)
    outcomes <- parallel_map(items, chain_worker, runner, problem, "chain")
    for (k in seq_along(chains)) {
      chains[[k]]$state <- outcomes[[k]]$state
      chains[[k]]$stream <- outcomes[[k]]$stream
      parts[[k]] <- c(parts[[k]], outcomes[[k]]$parts)
    }
    tick(sum(vapply(calls, function(c) c[[1L]]$total, 0)))
  }
  Map(function(job, chain, p) chain_result(job, chain$state, chain$stream, p),
      jobs, chains, parts)
}

# The progress of the sweeps of all chains, on the error stream, so that it
# shows under Rscript too and stays out of the output of a script.
sweep_bar <- function(total) progress_meter(total, "Sampling", "sweeps", stderr())

# worker(item, problem) for every item, on forked cores or on a cluster.
# Forked children inherit the session; the random streams are set
# explicitly, so the children's own seeding is switched off. Every item
# hands its error back as a value, and the first failed item's error is
# raised here with its class and fields, its message led by 'label' and
# the item's number.
parallel_map <- function(items, worker, runner, problem, label) {
  results <- if (runner$kind == "cluster") {
    parallel::parLapply(runner$cl, items, guarded_worker, worker = worker,
                        problem = problem)
  } else {
    parallel::mclapply(items, guarded_worker, worker = worker,
                       problem = problem, mc.cores = runner$cores,
                       mc.set.seed = FALSE, mc.preschedule = FALSE)
  }
  for (k in seq_along(items)) {
    r <- results[[k]]
    if (inherits(r, "worker_failure")) {
      reraise(r$condition, sprintf("%s %d failed: ", label, k))
    }
    if (is.null(r) || inherits(r, "try-error")) {
      brelmora_abort("parallel", sprintf("%s %d stopped without a result",
                                         label, k))
    }
  }
  results
}

# Runs one item and gives its error back as a value; a function of the
# package, so that it reaches cluster workers by reference.
guarded_worker <- function(item, worker, problem) {
  tryCatch(worker(item, problem), error = function(e) {
    structure(list(condition = e), class = "worker_failure")
  })
}

# What a worker runs; being a function of the package, it reaches a cluster
# worker by reference to the package namespace.
chain_worker <- function(item, problem) run_calls(problem, item$job, item$calls)
