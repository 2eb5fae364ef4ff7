# Running the chains of a fit one after the other, on forked cores or on a
# cluster. Every chain carries its own random stream, so where it runs does
# not change its draws.

# How the chains will run, from the checked 'cores' and 'cl' arguments.
chain_runner <- function(cores, cl) {
  if (!is.null(cl)) {
    if (!inherits(cl, "cluster")) {
      stop("'cl' must be a cluster made by the parallel package", call. = FALSE)
    }
    if (cores > 1L) {
      stop("give either 'cores' or 'cl', not both", call. = FALSE)
    }
    return(list(kind = "cluster", cl = cl))
  }
  if (cores > 1L && .Platform$OS.type == "windows") {
    warning("forked cores are not available on Windows: the chains run ",
            "one after the other; give 'cl' to run them in parallel",
            call. = FALSE)
    cores <- 1L
  }
  if (cores > 1L) list(kind = "fork", cores = cores) else list(kind = "serial")
}

run_chains <- function(problem, jobs, runner, progress) {
  if (runner$kind == "serial") return(run_serial(problem, jobs, progress))
  if (runner$kind == "fork") return(run_forked(problem, jobs, runner$cores, progress))
  results <- parallel::parLapply(runner$cl, jobs, chain_worker, problem = problem)
  # What cluster workers print does not reach this session.
  if (progress) for (k in seq_along(results)) finished(k, results[[k]])
  results
}

finished <- function(k, result) {
  cat(sprintf("chain %d finished: %.0f sweeps\n", k, result$last$sweeps))
}

run_serial <- function(problem, jobs, progress) {
  tick <- function(n) NULL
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

# Forked children inherit the session; the streams are set explicitly, so
# the children's own seeding is switched off. A child announces its chain
# as it finishes, and hands its error back as a value; the first failed
# chain's error is raised here.
run_forked <- function(problem, jobs, cores, progress) {
  results <- parallel::mclapply(seq_along(jobs), function(k) {
    tryCatch({
      result <- chain_worker(jobs[[k]], problem)
      if (progress) finished(k, result)
      result
    }, error = function(e) {
      structure(list(message = conditionMessage(e)), class = "chain_failure")
    })
  }, mc.cores = cores, mc.set.seed = FALSE, mc.preschedule = FALSE)
  for (k in seq_along(jobs)) {
    r <- results[[k]]
    if (inherits(r, "chain_failure")) {
      stop(sprintf("chain %d failed: %s", k, r$message), call. = FALSE)
    }
    if (!is.list(r) || is.null(r$draws)) {
      stop(sprintf("chain %d stopped without a result", k), call. = FALSE)
    }
  }
  results
}

# What a worker runs; being a function of the package, it reaches a cluster
# worker by reference to the package namespace.
chain_worker <- function(job, problem) run_chain(problem, job)
