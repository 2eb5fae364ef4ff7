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

run_chains <- function(problem, jobs, runner, progress) {
  if (runner$kind == "serial") return(run_serial(problem, jobs, progress))
  announce <- if (progress && runner$kind == "fork") finished
  results <- parallel_map(jobs, chain_worker, runner, problem, "chain", announce)
  # What cluster workers print does not reach this session.
  if (progress && runner$kind == "cluster") {
    for (k in seq_along(results)) finished(k, results[[k]])
  }
  results
}

finished <- function(k, result) {
  cat(sprintf("chain %d finished: %.0f sweeps\n", k, result$last$sweeps))
}

run_serial <- function(problem, jobs, progress) {
  tick <- NULL
  if (progress) {
    sweeps <- sum(vapply(jobs, function(j) j$burnin + j$draws * j$thin, 0))
    bar <- utils::txtProgressBar(min = 0, max = sweeps, style = 3)
    on.exit(close(bar))
    done <- 0
    tick <- function(n) {
      done <<- done + n
      utils::setTxtProgressBar(bar, done)
    }
  }
  lapply(jobs, function(job) run_chain(problem, job, tick))
}

# worker(item, problem) for every item, on forked cores or on a cluster.
# Forked children inherit the session; the random streams are set
# explicitly, so the children's own seeding is switched off. Every item
# hands its error back as a value, and the first failed item's error is
# raised here with its class and fields, its message led by 'label' and
# the item's number; 'announce' is called in the child as an item
# finishes.
parallel_map <- function(items, worker, runner, problem, label,
                         announce = NULL) {
  results <- if (runner$kind == "cluster") {
    parallel::parLapply(runner$cl, items, guarded_worker, worker = worker,
                        problem = problem)
  } else {
    parallel::mclapply(seq_along(items), function(k) {
      result <- guarded_worker(items[[k]], worker, problem)
      if (!is.null(announce) && !inherits(result, "worker_failure")) {
        announce(k, result)
      }
      result
    }, mc.cores = runner$cores, mc.set.seed = FALSE, mc.preschedule = FALSE)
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
chain_worker <- function(job, problem) run_chain(problem, job)
