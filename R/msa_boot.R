#' Bootstrap intervals for a maximum-likelihood fit
#'
#' Resamples the pool and every source sample from their observed haplotype
#' frequencies (a parametric bootstrap of the samples: each replicate draws
#' the same number of individuals per sample with
#' \code{\link{msa_rmultinom}}) and refits each replicate with
#' \code{\link{msa_ml}}. The spread of the refitted contributions gives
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
#' @inheritParams msa_ml
#' @param nboot Number of bootstrap replicates, at least 1.
#' @param seed A whole number that fixes the replicates' random streams,
#'   or \code{NULL} to draw one from the session's generator.
#' @param cores Number of forked processes to run the replicates on (not on
#'   Windows).
#' @param cl A cluster made by \code{parallel::makeCluster} to run the
#'   replicates on, instead of \code{cores}; the package must be installed
#'   on its workers.
#' @param progress If \code{TRUE}, a progress bar (serial runs only).
#' @return An object of class \code{msa_boot}: a list with \code{fit}, the
#'   \code{msa_ml} fit of the data; \code{replicates}, an \code{nboot} x
#'   source matrix of the refitted contributions (\code{NA} rows for failed
#'   fits); \code{converged}, one flag per replicate; \code{dropped}, the
#'   pool individuals left out of each replicate; and \code{settings}
#'   (\code{nboot}, \code{model}, \code{seed}).
#' @seealso \code{\link[=confint.msa_boot]{confint}} and
#'   \code{\link[=summary.msa_boot]{summary}}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' boot <- msa_boot(data, nboot = 50, model = "conditional", seed = 1)
#' confint(boot)
#' @export
msa_boot <- function(data, nboot = 1000, model = c("full", "conditional"),
                     seed = NULL, cores = 1L, cl = NULL,
                     progress = interactive()) {
  data <- check_msa_data(data)
  model <- check_choice(model, c("full", "conditional"), "model")
  nboot <- check_whole(nboot, "nboot", min = 1)
  runner <- chain_runner(check_cores(cores), cl)
  progress <- check_flag(progress, "progress")
  seed <- check_seed(seed)
  fit <- msa_ml(data, model = model)

  saved <- save_rng()
  on.exit(restore_rng(saved))
  if (is.null(seed)) {
    seed <- sample.int(.Machine$integer.max, 1L)
    saved <- save_rng()
  }
  streams <- chain_streams(seed, nboot)
  problem <- list(data = data, model = model)
  blocks <- replicate_blocks(streams, runner)
  results <- if (runner$kind == "serial") {
    boot_serial(blocks, problem, progress)
  } else {
    parallel_map(blocks, boot_worker, runner, problem, "bootstrap block")
  }
  boot_result(fit, do.call(rbind, results), model, seed, nboot)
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
  bar <- utils::txtProgressBar(min = 0, max = sum(lengths(blocks)), style = 3)
  on.exit(close(bar))
  done <- 0
  lapply(blocks, function(block) {
    rows <- lapply(block, function(stream) {
      row <- boot_replicate(stream, problem)
      done <<- done + 1
      utils::setTxtProgressBar(bar, done)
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
  resampled <- resample_data(problem$data)
  dropped <- 0
  if (problem$model == "conditional") {
    unseen <- rowSums(resampled$sources) == 0
    dropped <- sum(resampled$pool[unseen])
    resampled$pool[unseen] <- 0L
  }
  R <- ncol(resampled$sources)
  fit <- if (sum(resampled$pool) > 0) {
    tryCatch(suppressWarnings(msa_ml(resampled, model = problem$model,
                                     se = FALSE)),
             error = function(e) NULL)
  }
  if (is.null(fit)) return(c(rep(NA_real_, R), 0, dropped))
  c(fit$contributions, as.double(fit$converged), dropped)
}

# Every sample drawn anew from its own haplotype frequencies, with its own
# size; the haplotypes stay the same, also those a replicate lacks.
resample_data <- function(data) {
  draw <- function(counts) {
    as.integer(msa_rmultinom(1, sum(counts), counts))
  }
  data$pool[] <- draw(data$pool)
  for (r in seq_len(ncol(data$sources))) {
    data$sources[, r] <- draw(data$sources[, r])
  }
  data
}

boot_result <- function(fit, rows, model, seed, nboot) {
  R <- length(fit$contributions)
  replicates <- rows[, seq_len(R), drop = FALSE]
  dimnames(replicates) <- list(NULL, names(fit$contributions))
  converged <- rows[, R + 1L] == 1
  replicates[!converged, ] <- NA_real_
  failed <- sum(!converged)
  if (failed > 0) {
    warn_convergence(sprintf(paste("%d of %d bootstrap fits failed or did not",
                                   "converge; they are left out"),
                             failed, nboot))
  }
  structure(list(fit = fit, replicates = replicates, converged = converged,
                 dropped = rows[, R + 2L],
                 settings = list(nboot = nboot, model = model, seed = seed)),
            class = "msa_boot")
}
