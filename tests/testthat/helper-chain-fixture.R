# Running the cases of the fixture of chain fits (fixtures/chain_fits.rds,
# made by fixtures/make_chain_fits.R), both when the fixture is made and
# when a test checks today's fits against it, and keeping of a result only
# what a rerun must give exactly.

# Runs one case: its call, evaluated after set.seed(case$session_seed)
# (Mersenne-Twister) with `trace_dir`, a new directory for trace files,
# and `cl`, a cluster or NULL, bound. Gives the parts of the result, the
# contents of the trace files written and the session's generator state
# after the call; puts the session's generator back afterwards.
run_chain_case <- function(case, cl = NULL) {
  saved <- brelmora:::save_rng()
  dir <- tempfile("chain-fixture")
  dir.create(dir)
  on.exit({
    unlink(dir, recursive = TRUE)
    brelmora:::restore_rng(saved)
  })
  set.seed(case$session_seed, kind = "Mersenne-Twister",
           normal.kind = "Inversion", sample.kind = "Rejection")
  env <- new.env(parent = globalenv())
  env$trace_dir <- dir
  env$cl <- cl
  value <- eval(case$call, env)
  c(chain_fit_parts(value),
    list(trace_files = trace_contents(dir),
         random_seed = get(".Random.seed", envir = globalenv())))
}

# What a rerun on the same code must repeat of a fit: the draws, the mean
# assignments, the acceptance rates and every chain's last state. Left out
# are the data and the settings, which hold no draw (and, for msa_gibbs(),
# the path of its trace files).
chain_fit_parts <- function(fit) {
  parts <- if (inherits(fit, "msa_gibbs")) {
    c("draws", "contributions", "last")
  } else {
    c("contributions", "frequencies", "hyper", "groups", "assignment",
      "acceptance", "last")
  }
  stats::setNames(lapply(parts, function(p) unclass(fit)[[p]]), parts)
}

# The lines of every file in `dir`, named by file name alone.
trace_contents <- function(dir) {
  files <- sort(list.files(dir))
  stats::setNames(lapply(file.path(dir, files), readLines), files)
}

# A socket cluster of two workers that load brelmora from this session's
# libraries, or NULL where none can start.
start_case_cluster <- function() {
  cl <- tryCatch(parallel::makeCluster(2), error = function(e) NULL)
  if (!is.null(cl)) {
    parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)),
                          .libPaths())
  }
  cl
}
