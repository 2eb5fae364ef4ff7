#' Bayesian mixed stock analysis
#'
#' Fits the Bayesian mixed stock model to the haplotype counts of a pool and
#' of its sources by running several chains of the Gibbs sampler, and
#' returns their draws of the contributions of the sources and of the
#' haplotype frequencies of every source.
#'
#' Each chain runs \code{burnin} sweeps that are discarded, then keeps every
#' \code{thin}-th sweep until it has \code{draws} draws, and ends on its last
#' kept sweep: its last state is its last draw, from which
#' \code{\link[=update.msa_bayes]{update}} continues it.
#'
#' By default there is one chain per source, and chain \eqn{k} starts with
#' source \eqn{((k - 1) \bmod R) + 1}{((k - 1) mod R) + 1} at a contribution of 0.95 and the other
#' sources sharing 0.05, so that the chains start far apart and their
#' agreement (the R-hat of \code{\link[=summary.msa_bayes]{summary}}) says
#' something about convergence. The frequencies of the sources start from a
#' draw of their prior.
#'
#' Every chain draws its random numbers from a stream of its own of the
#' \code{"L'Ecuyer-CMRG"} generator: the one that \code{set.seed(seed, kind
#' = "L'Ecuyer-CMRG")} starts, advanced by \code{parallel::nextRNGStream}
#' once for chain 1, twice for chain 2, and so on. The fit therefore depends
#' on \code{seed} alone, not on \code{cores} or \code{cl}. The session's own
#' generator, its kinds and its state, is left as it was, also when the run
#' fails or is interrupted; only with \code{seed = NULL} does it advance, by
#' the one draw that picks the seed, so that \code{set.seed} before the call
#' makes the fit repeatable.
#'
#' Bad arguments raise errors of class \code{brelmora_error_argument}, and
#' samples the sampler cannot run on \code{brelmora_error_data}. A chain
#' that the sampler ends (a trace file that cannot be created or written)
#' raises \code{brelmora_error_sampler} with the sampler's message, led by
#' the chain's number when the chains run in parallel.
#'
#' @param data The samples, an \code{msa_data} object.
#' @param chains Number of chains; \code{NULL} for one per source.
#' @param burnin Sweeps that each chain discards first, at least 0.
#' @param draws Draws that each chain keeps, at least 1.
#' @param thin Each chain keeps every \code{thin}-th sweep after its burn-in.
#' @param prior_scale Positive multiplier of the prior of the haplotype
#'   frequencies of the sources: a Dirichlet whose parameters sum to
#'   \code{prior_scale} times the square root of the harmonic mean of the
#'   source sample sizes, spread over the haplotypes in proportion to their
#'   mean frequency across the source samples.
#' @param contrib_prior Dirichlet parameters of the prior of the
#'   contributions, one positive number per source; \code{NULL} gives 1/R to
#'   every source.
#' @param seed A whole number from which the streams of the chains derive;
#'   \code{NULL} draws one from the session's generator.
#' @param cores Number of chains run at once in forked processes
#'   (\code{parallel::mclapply}); not available on Windows, where the chains
#'   then run one after the other.
#' @param cl A cluster of the \code{parallel} package to run the chains on
#'   instead; its workers must be able to load brelmora.
#' @param progress Show progress: a progress bar when the chains run one
#'   after the other; a line per chain when they run in parallel, as each
#'   finishes on forked cores, once all have finished on a cluster.
#' @param trace_prefix If given, chain \eqn{k} also writes its draws to the
#'   trace files \code{<trace_prefix>_chain<k>.bot} (contributions, one line
#'   per draw) and \code{<trace_prefix>_chain<k>.frq} (haplotype
#'   frequencies of the sources, source after source), created anew; the
#'   fit is the same as without them. A leading \code{"~"} is expanded; the
#'   directory must exist, and each file name without its extension, made
#'   absolute, may be at most 100 bytes long. A chain with trace files runs
#'   in one call of the sampler, so \code{burnin + draws * thin} may then be
#'   at most \code{.Machine$integer.max}.
#' @return An object of class \code{msa_bayes}: a list with \code{data};
#'   \code{settings}, the settings of the fit (with \code{draws} the number
#'   of draws per chain so far, \code{seed} and \code{starts}, the start
#'   rule of each chain); \code{contributions} and \code{frequencies}, one
#'   \code{coda::mcmc} of draws per chain in a \code{coda::mcmc.list}, the
#'   frequencies in columns \code{"source:haplotype"}, source after source;
#'   and \code{last}, per chain its last state and the state of its random
#'   stream.
#' @seealso \code{\link[=summary.msa_bayes]{summary}},
#'   \code{\link[=plot.msa_bayes]{plot}},
#'   \code{\link[=update.msa_bayes]{update}},
#'   \code{\link[=as.mcmc.list.msa_bayes]{as.mcmc.list}}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' summary(fit)
#' fit <- update(fit, draws = 200, progress = FALSE)
#' coda::niter(coda::as.mcmc.list(fit))
#' @export
msa_bayes <- function(data, chains = NULL, burnin = 1000, draws = 1000,
                      thin = 1, prior_scale = 1, contrib_prior = NULL,
                      seed = NULL, cores = 1L, cl = NULL,
                      progress = interactive(), trace_prefix = NULL) {
  data <- check_msa_data(data)
  R <- ncol(data$sources)
  settings <- list(
    chains = if (is.null(chains)) R else check_whole(chains, "chains", min = 1),
    burnin = check_whole(burnin, "burnin", min = 0),
    draws = check_whole(draws, "draws", min = 1),
    thin = check_whole(thin, "thin", min = 1),
    prior_scale = check_number(prior_scale, "prior_scale", above = 0),
    contrib_prior = check_contrib_prior(contrib_prior, colnames(data$sources)))
  settings$starts <- as.integer((seq_len(settings$chains) - 1L) %% R + 1L)
  runner <- chain_runner(check_cores(cores), cl)
  progress <- check_flag(progress, "progress")
  prefixes <- chain_trace_prefixes(trace_prefix, settings)
  seed <- check_seed(seed)

  saved <- save_rng()
  on.exit(restore_rng(saved))
  if (is.null(seed)) {
    seed <- sample.int(.Machine$integer.max, 1L)
    saved <- save_rng()
  }
  settings$seed <- seed
  streams <- chain_streams(seed, settings$chains)
  jobs <- lapply(seq_len(settings$chains), function(k) {
    # Sweep counts as doubles: draws * thin may exceed an integer.
    list(start = settings$starts[k], stream = streams[[k]], state = NULL,
         burnin = as.double(settings$burnin), draws = as.double(settings$draws),
         thin = as.double(settings$thin), sweeps_before = 0,
         trace_prefix = prefixes[[k]])
  })
  settings <- settings[c("chains", "burnin", "draws", "thin", "prior_scale",
                         "contrib_prior", "seed", "starts")]
  results <- run_chains(chain_problem(data, settings), jobs, runner, progress)
  bayes_fit(data, settings, lapply(results, `[[`, "draws"),
            lapply(results, `[[`, "last"))
}

#' Continue the chains of a Bayesian fit
#'
#' Runs every chain of a fit on from its last state, on its own random
#' stream where it stopped, and appends the new draws. A fit made with
#' \code{draws = n} and then updated with \code{draws = m} equals the fit
#' made with \code{draws = n + m} and the same seed. No trace files are
#' written.
#'
#' @param object A result of \code{\link{msa_bayes}}.
#' @param draws Number of draws to add to each chain, at least 1; the
#'   chains keep their thinning.
#' @param progress,cores,cl As for \code{\link{msa_bayes}}.
#' @param ... Not used.
#' @return The fit with the longer chains, of class \code{msa_bayes}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 100, seed = 2,
#'                  progress = FALSE)
#' longer <- update(fit, draws = 100, progress = FALSE)
#' longer$settings$draws
#' @importFrom stats update
#' @export
update.msa_bayes <- function(object, draws, progress = interactive(),
                             cores = 1L, cl = NULL, ...) {
  check_bayes_fit(object)
  object$data <- check_chain_states(object)
  if (missing(draws)) abort_argument("'draws' must be given", "draws")
  draws <- check_whole(draws, "draws", min = 1)
  runner <- chain_runner(check_cores(cores), cl)
  progress <- check_flag(progress, "progress")
  settings <- object$settings
  saved <- save_rng()
  on.exit(restore_rng(saved))
  jobs <- lapply(object$last, function(last) {
    list(start = 0L, stream = last$seed, burnin = 0, draws = as.double(draws),
         thin = as.double(settings$thin), sweeps_before = last$sweeps,
         state = last[c("fval", "rookfreqval")], trace_prefix = NULL)
  })
  results <- run_chains(chain_problem(object$data, settings), jobs, runner,
                        progress)
  old <- Map(cbind, lapply(object$contributions, as.matrix),
             lapply(object$frequencies, as.matrix))
  settings$draws <- settings$draws + draws
  bayes_fit(object$data, settings,
            Map(function(o, r) rbind(unname(o), unname(r$draws)), old, results),
            lapply(results, `[[`, "last"))
}

# Assembles the fit from each chain's matrix of draws, in the sampler's
# column order: contributions, then the frequencies source after source.
# Each part of a chain is copied out of the sampler's matrix once and then
# named and marked in place, since the draws of a long chain are large.
bayes_fit <- function(data, settings, draws, last) {
  R <- ncol(data$sources)
  names <- draw_column_names(data$sources)
  start <- as.double(settings$burnin) + settings$thin
  as_chains <- function(columns) {
    coda::mcmc.list(lapply(draws, function(d) {
      part <- d[, columns, drop = FALSE]
      dimnames(part) <- list(NULL, names[columns])
      as_mcmc_chain(part, start, settings$thin)
    }))
  }
  fit <- list(data = data, settings = settings,
              contributions = as_chains(seq_len(R)),
              frequencies = as_chains(R + seq_len(R * nrow(data$sources))),
              last = last)
  class(fit) <- "msa_bayes"
  fit
}

# A matrix of draws as a coda::mcmc chain: its first iteration, its last
# and its thinning in the attribute "mcpar", as coda::mcmc() sets them,
# without the copy of the draws that coda::mcmc() makes.
as_mcmc_chain <- function(draws, start, thin) {
  attr(draws, "mcpar") <- c(start, start + (nrow(draws) - 1) * thin, thin)
  class(draws) <- "mcmc"
  draws
}
