#' Bayesian mixed stock analysis by Gibbs sampling
#'
#' Runs the Gibbs sampler of the mixed stock model on the haplotype counts of
#' a pool sample and of the rookery samples. Each sweep assigns the pool
#' individuals to rookeries, then draws the contributions of the rookeries
#' and every rookery's haplotype frequencies from their Dirichlet
#' posteriors. Random numbers come from R's generator, so \code{set.seed}
#' makes a run repeatable.
#'
#' The prior of each rookery's haplotype frequencies is a Dirichlet whose
#' parameters sum to \code{prior_scale} times the square root of the
#' harmonic mean of the rookery sample sizes, spread over the haplotypes in
#' proportion to their mean frequency across the rookery samples.
#'
#' Settings that the sampler cannot run with (more than 100 haplotypes or
#' rookeries, an empty rookery sample, a start rookery beyond the last,
#' \code{thin} below 1, trace files that cannot be created) make it print its
#' reason, and \code{gibbs_msa} then stops with an error. A run that would
#' record no draws is refused before it starts. A long run can be
#' interrupted; it stops between two sweeps, with the trace files closed.
#'
#' @param pool Counts of each haplotype in the pool sample: a vector of
#'   whole numbers at least 0, one per haplotype.
#' @param rookeries Counts of each haplotype in each rookery sample: a matrix
#'   of whole numbers at least 0 with one row per haplotype and one column
#'   per rookery, at least two rookeries. Column names, if any, name the rookeries; row names, or the names of
#'   \code{pool}, name the haplotypes.
#' @param total Number of sweeps.
#' @param burnin Number of sweeps before the first recorded one, at least 0.
#' @param thin Every \code{thin}-th sweep after the burn-in is recorded.
#' @param prior_scale Multiplier of the prior of the rookery frequencies, at
#'   least 0.
#' @param contribution_prior Dirichlet parameters of the prior of the
#'   contributions, one per rookery, each at least 0; \code{NULL} gives 1/R
#'   for every rookery.
#' @param start How the contributions start: \code{"random"} (a draw from
#'   their prior), \code{"equal"} (1/R each), or a rookery, by number or
#'   name, that starts at 0.95 while the others share 0.05.
#' @param continue_from A \code{gibbs_msa} result to continue: the chain
#'   starts from its last recorded draw instead of fresh values.
#' @param trace_prefix If given, the draws are written to the trace files
#'   \code{<trace_prefix>.bot} (contributions) and \code{<trace_prefix>.frq}
#'   (rookery frequencies), created anew, one line per recorded draw, and
#'   read back from them. Only the first 100 bytes of the prefix are used.
#'   The files also take the last recorded draw when \code{thin} does not
#'   divide \code{total - burnin}, which the matrix of draws has no row for.
#' @param print_every Print the sweep number every \code{print_every}
#'   sweeps; 0 for silence.
#' @return An object of class \code{gibbs_msa}: a list with \code{draws}, the
#'   matrix of recorded draws (one row per recorded sweep; the contributions
#'   first, then the haplotype frequencies of each rookery in turn),
#'   \code{contributions}, the columns of the contributions, and the
#'   settings of the run. \code{summary} gives the posterior means and
#'   credible intervals of the contributions.
#' @seealso \code{\link{msa_example}} for an example data set.
#' @examples
#' set.seed(1)
#' fit <- gibbs_msa(msa_example$pool, msa_example$sources,
#'                  total = 2000, burnin = 500)
#' summary(fit)
#' more <- gibbs_msa(msa_example$pool, msa_example$sources,
#'                   total = 1000, burnin = 0, continue_from = fit)
#' @export
gibbs_msa <- function(pool, rookeries, total = 11000, burnin = 1000,
                      thin = 1, prior_scale = 1, contribution_prior = NULL,
                      start = "random", continue_from = NULL,
                      trace_prefix = NULL, print_every = 0) {
  pool <- as_count_vector(pool, "pool")
  rookeries <- as_count_matrix(rookeries, "rookeries")
  if (nrow(rookeries) != length(pool)) {
    stop("'rookeries' must have one row per element of 'pool'", call. = FALSE)
  }
  check_at_least_zero(pool, "pool")
  check_at_least_zero(rookeries, "rookeries")
  H <- length(pool)
  R <- ncol(rookeries)
  # One rookery leaves nothing to estimate, and the sampler's assignment
  # step needs two.
  if (R < 2L) stop("'rookeries' must have at least two columns", call. = FALSE)
  run <- list(H = H, R = R, total = as_whole_number(total, "total"),
              burnin = as_whole_number(burnin, "burnin"),
              thin = as_whole_number(thin, "thin"),
              prior_scale = as_real_scalar(prior_scale, "prior_scale"),
              print_every = as_whole_number(print_every, "print_every"))
  # The compiled code would take a negative burn-in as rows before sweep 0.
  if (run$burnin < 0) stop("'burnin' must be at least 0", call. = FALSE)
  check_at_least_zero(run$prior_scale, "prior_scale")
  run$dprior <- contribution_prior_vector(contribution_prior, R)
  run$startfval <- start_rule(start, colnames(rookeries))
  run <- c(run, continuation_state(continue_from, H, R))
  run$trace_prefix <- trace_prefix_string(trace_prefix)
  draws <- name_draw_columns(run_sampler(run, pool, rookeries), pool,
                             rookeries)
  fit <- list(draws = draws,
              contributions = draws[, seq_len(R), drop = FALSE],
              settings = run[c("total", "burnin", "thin", "prior_scale",
                               "startfval", "contrun", "trace_prefix")],
              pool = pool, rookeries = rookeries)
  class(fit) <- "gibbs_msa"
  fit
}

# Rows of the matrix of draws: (total - burnin) / thin, truncated toward 0.
draw_rows <- function(total, burnin, thin) {
  if (thin < 1) return(0)
  span <- as.double(total) - as.double(burnin)
  rows <- if (span >= 0) span %/% thin else -((-span) %/% thin)
  max(rows, 0)
}

run_sampler <- function(run, pool, rookeries) {
  to_files <- !is.null(run$trace_prefix)
  columns <- run$R * (run$H + 1)
  rows <- if (to_files) 0 else draw_rows(run$total, run$burnin, run$thin)
  # A run that records nothing would also hide a rejection, since .C gives
  # the sampler's status no way back; thin below 1 is the sampler's to refuse.
  recorded <- if (to_files) recorded_sweeps(run$total, run$burnin, run$thin) else rows
  if (run$thin >= 1 && recorded == 0) {
    stop("the run would record no draws: 'total' - 'burnin' must be at least ",
         if (to_files) "1" else "'thin'", call. = FALSE)
  }
  outmat <- rep(NA_real_, rows * columns)
  # The run creates or empties both files; removing them first makes sure
  # that what is read back afterwards comes from this run.
  if (to_files) unlink(trace_file_names(run$trace_prefix))
  result <- .C("gibbswrap", run$H, run$R, run$prior_scale, run$burnin,
               run$total, pool, rookeries, run$startfval, run$thin,
               run$dprior, outmat = outmat, as.integer(to_files),
               if (to_files) run$trace_prefix else "", 0L,
               run$print_every, run$contrun, run$fval0, run$rookfreqval0,
               NAOK = TRUE, PACKAGE = "brelmora")
  if (to_files) return(read_trace_files(run))
  draws <- matrix(result$outmat, nrow = rows, ncol = columns)
  # A rejected run leaves the matrix untouched (NA); a completed one fills
  # it. thin below 1 is always rejected.
  untouched <- length(draws) > 0 && is.na(draws[1]) && !is.nan(draws[1])
  if (untouched || run$thin < 1) stop_not_run()
  draws
}

stop_not_run <- function() {
  stop("the sampler did not run; its message is printed above", call. = FALSE)
}

trace_file_names <- function(prefix) {
  # The compiled code keeps the first 100 bytes of the prefix.
  bytes <- charToRaw(prefix)
  paste0(rawToChar(bytes[seq_len(min(100L, length(bytes)))]), c(".bot", ".frq"))
}

# How many sweeps a run records: those from the burn-in on (and from 0) whose
# distance from the burn-in is a multiple of thin.
recorded_sweeps <- function(total, burnin, thin) {
  first <- max(0, burnin)
  first <- burnin + ceiling((first - burnin) / thin) * thin
  if (first > total - 1) return(0)
  (total - 1 - first) %/% thin + 1
}

read_trace_files <- function(run) {
  files <- trace_file_names(run$trace_prefix)
  if (!all(file.exists(files)) || run$thin < 1) stop_not_run()
  rows <- recorded_sweeps(run$total, run$burnin, run$thin)
  bot <- scan(files[1], what = double(), quiet = TRUE)
  frq <- scan(files[2], what = double(), quiet = TRUE)
  # Fewer values than recorded draws: the run was rejected, or writing the
  # files failed; the sampler printed which.
  if (length(bot) != rows * run$R || length(frq) != rows * run$R * run$H) {
    stop("the trace files do not hold the run's draws; the sampler's ",
         "message is printed above", call. = FALSE)
  }
  cbind(matrix(bot, nrow = rows, ncol = run$R, byrow = TRUE),
        matrix(frq, nrow = rows, ncol = run$R * run$H, byrow = TRUE))
}

name_draw_columns <- function(draws, pool, rookeries) {
  rook <- colnames(rookeries)
  if (is.null(rook)) rook <- paste0("R", seq_len(ncol(rookeries)))
  hap <- rownames(rookeries)
  if (is.null(hap)) hap <- names(pool)
  if (is.null(hap)) hap <- paste0("H", seq_len(nrow(rookeries)))
  colnames(draws) <- c(rook, paste(rep(rook, each = length(hap)), hap,
                                   sep = ":"))[seq_len(ncol(draws))]
  draws
}

contribution_prior_vector <- function(prior, R) {
  if (is.null(prior)) return(c(-1, rep(0, max(R - 1, 0))))
  prior <- as_real_vector(prior, "contribution_prior")
  if (length(prior) != R) {
    stop("'contribution_prior' must have one value per rookery", call. = FALSE)
  }
  check_at_least_zero(prior, "contribution_prior")
}

start_rule <- function(start, rookery_names) {
  if (is.character(start) && length(start) == 1L && !is.na(start)) {
    if (start == "random") return(-1L)
    if (start == "equal") return(0L)
    index <- match(start, rookery_names)
    if (!is.na(index)) return(index)
  } else if (is.numeric(start)) {
    index <- as_whole_number(start, "start")
    if (index >= 1L) return(index)
  }
  stop("'start' must be \"random\", \"equal\" or a rookery (number or name)",
       call. = FALSE)
}

continuation_state <- function(previous, H, R) {
  if (is.null(previous)) {
    return(list(contrun = 0L, fval0 = double(R), rookfreqval0 = double(H * R)))
  }
  if (!inherits(previous, "gibbs_msa")) {
    stop("'continue_from' must be a result of gibbs_msa()", call. = FALSE)
  }
  draws <- previous$draws
  if (!is.matrix(draws) || !is.numeric(draws) || ncol(draws) != R * (H + 1) ||
      nrow(draws) == 0) {
    stop("'continue_from' must have recorded draws of the same haplotypes ",
         "and rookeries", call. = FALSE)
  }
  # The compiled code reads doubles: an integer matrix would be read past
  # its end.
  last <- as.double(draws[nrow(draws), ])
  list(contrun = 1L, fval0 = last[seq_len(R)],
       rookfreqval0 = last[R + seq_len(R * H)])
}

trace_prefix_string <- function(prefix) {
  if (is.null(prefix)) return(NULL)
  if (!is.character(prefix) || length(prefix) != 1L || is.na(prefix)) {
    stop("'trace_prefix' must be a single string", call. = FALSE)
  }
  enc2native(prefix)
}

#' @export
print.gibbs_msa <- function(x, ...) {
  cat(sprintf("Gibbs sampler for mixed stock analysis: %d haplotypes, %d rookeries\n",
              nrow(x$rookeries), ncol(x$rookeries)))
  cat(sprintf("%d recorded draws (%d sweeps, burn-in %d, thinning %d)\n\n",
              nrow(x$draws), x$settings$total, x$settings$burnin,
              x$settings$thin))
  if (nrow(x$draws) > 0) print(summary(x), ...)
  invisible(x)
}

#' Posterior summary of the contributions
#'
#' @param object A result of \code{\link{gibbs_msa}}.
#' @param level Probability of the central credible intervals, between 0
#'   and 1.
#' @param ... Not used.
#' @return A data frame of class \code{summary.gibbs_msa} with one row per
#'   rookery: the posterior mean, standard deviation and the lower and upper
#'   ends of the credible interval of its contribution.
#' @export
summary.gibbs_msa <- function(object, level = 0.95, ...) {
  level <- as_real_scalar(level, "level")
  if (!isTRUE(level > 0 && level < 1)) {
    stop("'level' must lie between 0 and 1", call. = FALSE)
  }
  draws <- object$contributions
  tail <- (1 - level) / 2
  if (nrow(draws) == 0) {
    stop("the run recorded no draws", call. = FALSE)
  }
  out <- data.frame(
    rookery = colnames(draws),
    mean = colMeans(draws),
    sd = apply(draws, 2, stats::sd),
    lower = apply(draws, 2, stats::quantile, probs = tail, names = FALSE),
    upper = apply(draws, 2, stats::quantile, probs = 1 - tail, names = FALSE),
    row.names = NULL)
  attr(out, "level") <- level
  class(out) <- c("summary.gibbs_msa", "data.frame")
  out
}

#' @export
print.summary.gibbs_msa <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions: posterior means and %g%% credible intervals\n",
              100 * attr(x, "level")))
  shown <- as.data.frame(unclass(x))[, c("rookery", "mean", "sd", "lower", "upper")]
  shown[-1] <- lapply(shown[-1], round, digits = digits)
  print(shown, row.names = FALSE, ...)
  invisible(x)
}
