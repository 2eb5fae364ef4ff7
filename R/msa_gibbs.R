#' One run of the Gibbs sampler
#'
#' Runs the Gibbs sampler of the mixed stock model once on the haplotype
#' counts of a pool sample and of the source samples, as the library's
#' sampler entry does: \code{total} sweeps, of which those from
#' \code{burnin} on are recorded, one in every \code{thin}. Each sweep
#' assigns the pool individuals to sources, then draws the contributions of
#' the sources and every source's haplotype frequencies from their Dirichlet
#' posteriors. Random numbers come from R's generator, so \code{set.seed}
#' makes a run repeatable. \code{\link{msa_bayes}} runs several chains of
#' this sampler and is the function for an analysis.
#'
#' The prior of each source's haplotype frequencies is a Dirichlet whose
#' parameters sum to \code{prior_scale} times the square root of the
#' harmonic mean of the source sample sizes, spread over the haplotypes in
#' proportion to their mean frequency across the source samples.
#'
#' Runs the sampler refuses (more haplotypes or sources than it holds, a
#' source sample without counts, a start source beyond the last, trace files
#' that cannot be created or written) raise an error of class
#' \code{brelmora_error_sampler} with the sampler's own message and its
#' status in the field \code{status}; bad arguments raise
#' \code{brelmora_error_argument}. A long run can be interrupted; it stops
#' between two sweeps, with the trace files closed.
#'
#' @param pool Counts of each haplotype in the pool sample: a vector of
#'   whole numbers at least 0, one per haplotype.
#' @param sources Counts of each haplotype in each source sample: a matrix
#'   (or data frame) of whole numbers at least 0 with one row per haplotype
#'   and one column per source, at least two sources. Column names, if any,
#'   name the sources; row names, or the names of \code{pool}, name the
#'   haplotypes.
#' @param total Number of sweeps, at least 0.
#' @param burnin Number of sweeps before the first recorded one, at least
#'   0. A burn-in of \code{total} or more records nothing; the run's last
#'   state can still be continued.
#' @param thin Every \code{thin}-th sweep from the burn-in on is recorded,
#'   at least 1.
#' @param prior_scale Multiplier of the prior of the source frequencies, at
#'   least 0.
#' @param contrib_prior Dirichlet parameters of the prior of the
#'   contributions, one number at least 0 per source; \code{NULL} gives 1/R
#'   to every source.
#' @param start How the contributions start: \code{"random"} (a draw from
#'   their prior), \code{"equal"} (1/R each), or a source, by number or
#'   name, that starts at 0.95 while the others share 0.05.
#' @param continue_from A result of \code{msa_gibbs} for the same
#'   haplotypes and sources: the run starts from its last state, the state
#'   after its last sweep, and carries its chain on exactly.
#' @param trace_prefix If given, the recorded draws are also written to the
#'   trace files \code{<trace_prefix>.bot} (contributions) and
#'   \code{<trace_prefix>.frq} (source frequencies, source after source),
#'   one line per recorded sweep. New files are written as the run goes,
#'   and an interrupted run leaves the lines written so far. Files already
#'   there are replaced only by those of a run that ends: the run writes
#'   under temporary names beside them and renames those over them at its
#'   end, so that a run that fails (a full disk) or is interrupted leaves
#'   the old files as they were. A leading \code{"~"} is
#'   expanded; the directory must exist, and the prefix may be at most 100
#'   bytes long.
#' @param print_every Print the sweep number every \code{print_every}
#'   sweeps; 0 for silence.
#' @return An object of class \code{msa_gibbs}: a list with \code{draws}, the
#'   matrix of recorded draws (one row per recorded sweep; the contributions
#'   first, then the haplotype frequencies of each source in turn);
#'   \code{contributions}, the columns of the contributions; \code{last},
#'   the state after the last sweep (\code{fval}, the contributions, and
#'   \code{rookfreqval}, the source frequencies); the \code{settings} of the
#'   run; and the counts \code{pool} and \code{sources}. \code{summary}
#'   gives the posterior summary of the contributions.
#' @seealso \code{\link{msa_bayes}}; \code{\link{msa_example}} for an
#'   example data set.
#' @examples
#' set.seed(1)
#' fit <- msa_gibbs(msa_example$pool, msa_example$sources,
#'                  total = 2000, burnin = 500)
#' summary(fit)
#' more <- msa_gibbs(msa_example$pool, msa_example$sources,
#'                   total = 1000, burnin = 0, continue_from = fit)
#' @export
msa_gibbs <- function(pool, sources, total = 11000, burnin = 1000, thin = 1,
                      prior_scale = 1, contrib_prior = NULL, start = "random",
                      continue_from = NULL, trace_prefix = NULL,
                      print_every = 0) {
  problem <- gibbs_problem(pool, sources, prior_scale, contrib_prior)
  settings <- list(total = check_whole(total, "total", min = 0),
                   burnin = check_whole(burnin, "burnin", min = 0),
                   thin = check_whole(thin, "thin", min = 1),
                   start = start_rule(start, colnames(problem$sources)),
                   print_every = check_whole(print_every, "print_every"))
  state <- continuation_state(continue_from, problem)
  if (!is.null(trace_prefix)) {
    trace_prefix <- check_file_prefix(
      trace_prefix, "trace_prefix", max_bytes = library_capacity("prefix_bytes"))
  }
  run <- sampler_run(problem, settings$total, settings$burnin, settings$thin,
                     settings$start, state, trace_prefix,
                     settings$print_every)
  draws <- name_draw_columns(run$draws, problem$sources)
  R <- ncol(problem$sources)
  settings <- c(settings[c("total", "burnin", "thin", "start")],
                list(prior_scale = problem$prior_scale,
                     contrib_prior = contrib_prior,
                     continued = !is.null(state), trace_prefix = trace_prefix))
  fit <- list(draws = draws,
              contributions = draws[, seq_len(R), drop = FALSE],
              last = named_state(run$last, problem$sources),
              settings = settings, pool = problem$pool,
              sources = problem$sources)
  class(fit) <- "msa_gibbs"
  fit
}

# One call of the sampler's entry: `total` sweeps, recording those from
# `burnin` on, one in every `thin`. `state` NULL is a fresh start by rule
# `start`; list(fval, rookfreqval) continues from that state. Returns the
# entry's list: `draws`, one row per recorded sweep, and `last`, the state
# after the last sweep. A run the sampler refuses or ends raises its
# message, with its status.
sampler_run <- function(problem, total, burnin, thin, start = -1L,
                        state = NULL, trace_prefix = NULL, print_every = 0L) {
  run <- .Call(C_gibbs_run, problem$pool, problem$sources,
               problem$prior_scale, as.integer(burnin), as.integer(total),
               as.integer(thin), as.integer(start), problem$dprior,
               state$fval, state$rookfreqval, trace_prefix,
               as.integer(print_every))
  if (run$status != 0L) abort_sampler(run$message, status = run$status)
  run
}

# The counts and priors of msa_gibbs() in the form the sampler's entry
# takes them: integer counts, both margins named, doubles for the priors.
gibbs_problem <- function(pool, sources, prior_scale, contrib_prior) {
  pool <- check_counts(pool, "pool")
  if (is.matrix(pool)) {
    abort_argument("'pool' must be a vector of counts, not a matrix", "pool")
  }
  if (is.data.frame(sources)) sources <- as.matrix(sources)
  sources <- check_counts(sources, "sources")
  if (!is.matrix(sources)) {
    abort_argument("'sources' must be a matrix of counts", "sources")
  }
  if (nrow(sources) != length(pool)) {
    abort_argument("'sources' must have one row per element of 'pool'",
                   "sources")
  }
  # One source leaves nothing to estimate, and the sampler's assignment
  # step needs two.
  if (ncol(sources) < 2L) {
    abort_argument("'sources' must have at least two columns", "sources")
  }
  counts <- named_margins(pool, sources)
  source_names <- colnames(counts$sources)
  list(pool = counts$pool, sources = counts$sources,
       prior_scale = check_number(prior_scale, "prior_scale", min = 0),
       dprior = contrib_prior_vector(
         check_contrib_prior(contrib_prior, source_names, positive = FALSE),
         length(source_names)))
}

# The sampler's contribution prior: the given parameters, or a negative
# first entry that asks for the default of 1/R each.
contrib_prior_vector <- function(prior, R) {
  if (is.null(prior)) return(c(-1, rep(0, R - 1L)))
  as.double(prior)
}

# NULL, or one Dirichlet parameter per source, named by source: positive,
# or with `positive = FALSE` at least 0.
check_contrib_prior <- function(prior, sources, positive = TRUE) {
  if (is.null(prior)) return(NULL)
  ok <- is.numeric(prior) && is.null(dim(prior)) &&
    length(prior) == length(sources) && all(is.finite(prior)) &&
    all(if (positive) prior > 0 else prior >= 0)
  if (!ok) {
    abort_argument(sprintf("'contrib_prior' must be NULL or %d %s, one per source",
                           length(sources),
                           if (positive) "positive numbers" else
                             "numbers at least 0"), "contrib_prior")
  }
  stats::setNames(as.double(prior), sources)
}

# The sampler's start switch: -1 random, 0 equal, k source k at 0.95. A
# number beyond the last source is the sampler's to refuse.
start_rule <- function(start, source_names) {
  if (is.character(start) && length(start) == 1L && !is.na(start)) {
    if (start == "random") return(-1L)
    if (start == "equal") return(0L)
    index <- match(start, source_names)
    if (!is.na(index)) return(index)
  } else if (is.numeric(start) && length(start) == 1L && is_whole(start) &&
             start >= 1) {
    return(as.integer(start))
  }
  abort_argument("'start' must be \"random\", \"equal\" or a source (number or name)",
                 "start")
}

# The state that `continue_from` leaves the chain in, as the sampler reads
# it back.
continuation_state <- function(previous, problem) {
  if (is.null(previous)) return(NULL)
  if (!inherits(previous, "msa_gibbs") || !is.list(previous)) {
    abort_argument("'continue_from' must be a result of msa_gibbs()",
                   "continue_from")
  }
  if (!usable_state(previous$last, ncol(problem$sources),
                    nrow(problem$sources))) {
    abort_argument(paste("'continue_from' must hold the last state of a run",
                         "on the same haplotypes and sources"),
                   "continue_from")
  }
  list(fval = as.double(previous$last$fval),
       rookfreqval = as.double(previous$last$rookfreqval))
}

# A chain's state: R finite contributions and R * H finite frequencies.
usable_state <- function(last, R, H) {
  values <- function(x, n) is.numeric(x) && length(x) == n && all(is.finite(x))
  is.list(last) && values(last$fval, R) && values(last$rookfreqval, R * H)
}

# The entry's state with the names of the draw columns.
named_state <- function(last, sources) {
  columns <- draw_column_names(sources)
  R <- ncol(sources)
  list(fval = stats::setNames(last$fval, columns[seq_len(R)]),
       rookfreqval = stats::setNames(last$rookfreqval, columns[-seq_len(R)]))
}

# Columns of the sampler's draws: the sources, then "source:haplotype",
# source after source.
draw_column_names <- function(sources) {
  s <- colnames(sources)
  h <- rownames(sources)
  c(s, paste(rep(s, each = length(h)), h, sep = ":"))
}

name_draw_columns <- function(draws, sources) {
  colnames(draws) <- draw_column_names(sources)
  draws
}

#' @rdname summary.msa_gibbs
#' @export
print.msa_gibbs <- function(x, ...) {
  cat(sprintf("Gibbs sampler for mixed stock analysis: %d haplotypes, %d sources\n",
              nrow(x$sources), ncol(x$sources)))
  cat(sprintf("%d recorded draws (%d sweeps, burn-in %d, thinning %d)\n\n",
              nrow(x$draws), x$settings$total, x$settings$burnin,
              x$settings$thin))
  if (nrow(x$draws) > 0) print(summary(x), ...)
  invisible(x)
}

#' Posterior summary of one sampler run
#'
#' @param object,x A result of \code{\link{msa_gibbs}}, or for \code{print}
#'   its summary.
#' @param level Probability of the central credible intervals, between 0
#'   and 1.
#' @param digits Decimals printed.
#' @param ... Not used.
#' @return A data frame of class \code{summary.msa_gibbs} with one row per
#'   source: \code{source}, the posterior mean (\code{estimate}), standard
#'   deviation (\code{sd}) and \code{median} of its contribution, and the
#'   ends \code{lower} and \code{upper} of its equal-tailed credible
#'   interval; the attribute \code{level} holds the level.
#' @export
summary.msa_gibbs <- function(object, level = 0.95, ...) {
  if (!inherits(object, "msa_gibbs") || !is.matrix(object$contributions)) {
    abort_argument("'object' must be a result of msa_gibbs()", "object")
  }
  if (nrow(object$contributions) == 0L) {
    abort_argument("'object' holds no recorded draws", "object")
  }
  out <- draw_table(object$contributions, check_level(level))
  class(out) <- c("summary.msa_gibbs", "data.frame")
  out
}

#' @rdname summary.msa_gibbs
#' @export
print.summary.msa_gibbs <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions: posterior summary with %g%% credible intervals\n",
              100 * attr(x, "level")))
  print_summary_table(x, digits)
  invisible(x)
}
