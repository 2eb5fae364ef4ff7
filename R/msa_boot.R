#' Bootstrap intervals for a maximum-likelihood fit
#'
#' Resamples every pool and every source sample from their observed
#' haplotype frequencies (a parametric bootstrap of the samples: each
#' replicate draws the same number of individuals per sample with
#' \code{\link{msa_rmultinom}}) and refits each replicate with the compiled
#' fit of \code{\link{msa_ml}}. The spread of the refitted contributions gives
#' bootstrap standard errors and percentile intervals
#' (\code{\link[=confint.msa_boot]{confint}}).
#'
#' Replicate \eqn{b} draws from its own L'Ecuyer-CMRG stream, the
#' \eqn{b}-th after \code{set.seed(seed, kind = "L'Ecuyer-CMRG")}, so the
#' result is the same whether the replicates run one after the other, on
#' forked cores or on a cluster. The session's random number generator is
#' left as it was; with \code{seed = NULL} the seed is drawn from it, so
#' \code{set.seed} beforehand makes the result repeatable.
#'
#' For the conditional model, a replicate can hold pool individuals of a
#' haplotype that none of its resampled source samples holds; those
#' individuals are left out of that replicate's fit, and their number is
#' kept in \code{dropped}. Replicates whose fit fails or does not converge
#' are left out of the intervals, with a warning of class
#' \code{brelmora_warning_convergence}.
#'
#' The multinomial deviate draws at most \code{.Machine$integer.max}
#' individuals at once, so data with a larger sample are refused (an error
#' of class \code{brelmora_error_data}) before any replicate starts.
#'
#' @inheritParams msa_ml
#' @param nboot Number of bootstrap replicates, at least 2; intervals from
#'   fewer than 100 come with a warning.
#' @param seed A whole number that fixes the replicates' random streams,
#'   or \code{NULL} to draw one from the session's generator.
#' @param cores Number of forked processes to run the replicates on (not on
#'   Windows).
#' @param cl A cluster made by \code{parallel::makeCluster} to run the
#'   replicates on, instead of \code{cores}; the package must be installed
#'   on its workers.
#' @param progress If \code{TRUE}, a progress bar (serial runs only), on
#'   the standard output; a line at 0, 25, 50, 75 and 100\% of the
#'   replicates instead where that is not a terminal, as for
#'   \code{\link{msa_bayes}}.
#' @param control The settings of every fit, as for \code{\link{msa_ml}}.
#' @return An object of class \code{msa_boot}: a list with \code{fit}, the
#'   \code{msa_ml} fit of the data; \code{replicates}, an \code{nboot} x
#'   contribution matrix of the refitted contributions, its columns named
#'   as the fit's contributions (\code{NA} rows for failed fits); \code{converged}, one flag per replicate; \code{dropped}, the
#'   pool individuals left out of each replicate; and \code{settings}
#'   (\code{nboot}, \code{model}, \code{seed}).
#' @seealso \code{\link[=confint.msa_boot]{confint}} and
#'   \code{\link[=summary.msa_boot]{summary}}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' boot <- msa_boot(data, nboot = 100, model = "conditional", seed = 1)
#' confint(boot)
#' @export
msa_boot <- function(data, nboot = 1000, model = c("full", "conditional"),
                     seed = NULL, cores = 1L, cl = NULL,
                     progress = interactive(), control = list()) {
  data <- check_msa_data(data)
  refuse_known_animals(data, "msa_boot()")
  model <- check_choice(model, c("full", "conditional"), "model")
  # One replicate has no spread: no interval and no standard error.
  nboot <- check_whole(nboot, "nboot", min = 2)
  runner <- chain_runner(check_cores(cores), cl)
  progress <- check_flag(progress, "progress")
  seed <- check_seed(seed)
  control <- check_ml_control(control)
  check_resampling_sizes(data)
  fit <- msa_ml(data, model = model, control = control)

  picked <- run_seed(seed)
  on.exit(restore_rng(picked$saved))
  seed <- picked$seed
  streams <- chain_streams(seed, nboot)
  problem <- list(counts = ml_counts(data, model), model = model,
                  control = control)
  blocks <- replicate_blocks(streams, runner)
  results <- if (runner$kind == "serial") {
    boot_serial(blocks, problem, progress)
  } else {
    parallel_map(blocks, boot_worker, runner, problem, "bootstrap block")
  }
  boot_result(fit, do.call(rbind, results), model, seed, nboot)
}

# The multinomial deviate takes sample sizes up to the largest int; a
# larger sample cannot be redrawn, which is told before any work starts.
check_resampling_sizes <- function(data) {
  totals <- c(colSums(pool_matrix(data)), colSums(data$sources))
  too_large <- totals > .Machine$integer.max
  if (any(too_large)) {
    abort_data(sprintf(paste("the bootstrap redraws every sample with a multinomial",
                             "deviate of at most %d individuals; too large: %s"),
                       .Machine$integer.max,
                       paste(sprintf("%s (%.0f)", names(totals)[too_large],
                                     totals[too_large]), collapse = ", ")), "data")
  }
}

# The replicates in blocks of consecutive streams: one block in a serial
# run, a few per worker otherwise.
replicate_blocks <- function(streams, runner) {
  workers <- switch(runner$kind, serial = 1L, fork = runner$cores,
                    cluster = length(runner$cl))
  count <- min(length(streams), if (workers == 1L) 1L else 4L * workers)
  n <- length(streams)
  index <- split(seq_len(n), ceiling(seq_len(n) * count / n))
  lapply(index, function(i) streams[i])
}

boot_serial <- function(blocks, problem, progress) {
  if (!progress) return(lapply(blocks, boot_worker, problem = problem))
  bar <- progress_meter(sum(lengths(blocks)), "Bootstrap", "replicates", "")
  on.exit(bar$close())
  lapply(blocks, function(block) {
    rows <- lapply(block, function(stream) {
      row <- boot_replicate(stream, problem)
      bar$tick(1)
      row
    })
    do.call(rbind, rows)
  })
}

# What a worker runs; being a function of the package, it reaches a cluster
# worker by reference to the package namespace.
boot_worker <- function(block, problem) {
  do.call(rbind, lapply(block, boot_replicate, problem = problem))
}

# One replicate: resample on its stream, refit; a row of the contributions,
# then whether the fit converged and how many pool individuals it left out.
boot_replicate <- function(stream, problem) {
  use_stream(stream)
  counts <- resample_counts(problem$counts)
  dropped <- 0
  if (problem$model == "conditional") {
    unseen <- rowSums(counts$sources) == 0
    dropped <- sum(counts$pools[unseen, ])
    counts$pools[unseen, ] <- 0L
  }
  n <- ncol(counts$sources) * ncol(counts$pools)
  fit <- if (all(colSums(counts$pools) > 0)) {
    tryCatch(native_ml_fit(counts, problem$model, NULL, problem$control, FALSE),
             error = function(e) NULL)
  }
  if (is.null(fit) || !is.finite(fit$loglik)) return(c(rep(NA_real_, n), 0, dropped))
  c(as.double(fit$contributions), as.double(fit$converged), dropped)
}

# Every sample drawn anew from its own haplotype frequencies, with its own
# size, pools first, then the sources; the haplotypes stay the same, also
# those a replicate lacks.
resample_counts <- function(counts) {
  draw <- function(x) as.integer(msa_rmultinom(1, sum(x), x))
  for (j in seq_len(ncol(counts$pools))) counts$pools[, j] <- draw(counts$pools[, j])
  for (r in seq_len(ncol(counts$sources))) {
    counts$sources[, r] <- draw(counts$sources[, r])
  }
  counts
}

boot_result <- function(fit, rows, model, seed, nboot) {
  n <- length(fit$contributions)
  replicates <- rows[, seq_len(n), drop = FALSE]
  dimnames(replicates) <- list(NULL, names(fit$contributions))
  converged <- rows[, n + 1L] == 1
  replicates[!converged, ] <- NA_real_
  failed <- sum(!converged)
  if (failed > 0) {
    warn_convergence(sprintf(paste("%d of %d bootstrap fits failed or did not",
                                   "converge; they are left out"),
                             failed, nboot))
  }
  structure(list(fit = fit, replicates = replicates, converged = converged,
                 dropped = rows[, n + 2L],
                 settings = list(nboot = nboot, model = model, seed = seed)),
            class = "msa_boot")
}
