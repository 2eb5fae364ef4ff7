#' Maximum-likelihood mixed stock analysis
#'
#' Estimates the contributions of the sources to one pool or to several by
#' maximum likelihood. Several pools share the sources: each pool has its
#' own contributions, and all pools and source samples enter one joint
#' likelihood.
#'
#' Two models are offered:
#' \describe{
#'   \item{\code{"full"}}{the contributions and the haplotype
#'     frequencies of every source are estimated jointly, from the pools and
#'     the source samples. Haplotypes seen only in a pool, kept with
#'     \code{msa_data(pool_only = "keep")}, are allowed: the fit gives them
#'     frequencies in the sources that explain the pools best.}
#'   \item{\code{"conditional"}}{the source frequencies are held at their
#'     sample frequencies and only the contributions are estimated, from the
#'     pools alone. A pool haplotype that no source sample holds would make
#'     the pool impossible, so such data are refused; \code{msa_data()}
#'     drops those haplotypes by default.}
#' }
#'
#' The fit runs in compiled code. It is an EM algorithm with the pool
#' individuals' sources as the missing data, whose steps have closed forms
#' (each pool's contributions are the expected shares of its individuals;
#' under the full model each source's frequencies pool its sample with the
#' pool individuals expected from it), accelerated by SQUAREM with a check
#' that every step raises the likelihood. Newton steps on the analytic
#' observed information finish the fit: contributions and frequencies at 0
#' whose derivative points out of the parameter space are held there (an
#' active set), and those whose derivative points back in are let go again.
#'
#' The likelihood of the full model can have several local maxima: a source
#' may take over the pool individuals that another explains. The fit
#' therefore takes the start and five more, with contributions drawn from a
#' flat Dirichlet distribution, by accelerated EM near their maxima, and
#' fits the best two to the end; it keeps the better. Those draws come from
#' a generator of the compiled code seeded from the counts, so the same data
#' always give the same fit and R's random numbers are not touched. No
#' method can promise the global maximum here; in the package's benchmark
#' the fit matched or beat the previous optim-based fit in 99\% of
#' bootstrap replicates, and beat it by up to 7 log-likelihood units. The
#' conditional model's likelihood is concave in the contributions and has
#' one maximum.
#'
#' The fit has converged when it is stationary: in every block of
#' proportions (a pool's contributions, a source's frequencies) each
#' positive component \eqn{w_k} has
#' \eqn{w_k |g_k / \lambda - 1|}{w_k |g_k / lambda - 1|} below
#' \code{tol}, where \eqn{g_k} is the derivative of the log-likelihood and
#' \eqn{\lambda}{lambda} the block's Lagrange multiplier (the EM step
#' relative to the component), and no component at 0 has
#' \eqn{g_k / \lambda - 1}{g_k / lambda - 1}
#' above \code{tol}. A fit that stops before, at \code{maxit} iterations,
#' is returned with \code{converged = FALSE} and a warning of class
#' \code{brelmora_warning_convergence}. So is a fit of the full model whose
#' iterations ran out before it had tried every start and fitted the best
#' two to the end, even when the point it keeps is stationary: a start cut
#' short might have led to a higher maximum.
#'
#' Standard errors of the contributions come from the inverse of the
#' observed information of the free parameters, under the constraints that
#' every block sums to 1; this is the delta-method covariance of any
#' unconstrained parametrisation. The frequencies are eliminated haplotype by
#' haplotype (their information is block-diagonal by haplotype), so only a
#' matrix of the contributions' size is inverted. A contribution estimated
#' at 0 lies on the boundary of the parameter space, where the theory
#' behind these standard errors fails: it gets the standard error
#' \code{NA}, and \code{summary()} says so. Profile-likelihood intervals
#' (\code{confint(fit, type = "profile")}) exist there too.
#'
#' @param data An \code{msa_data} object, as made by \code{\link{msa_data}}
#'   or \code{\link{msa_read}}, without pool animals of known origin
#'   (data with them are refused with an error of class
#'   \code{brelmora_error_data}; \code{\link{msa_bayes}} fits them).
#' @param model The model, \code{"full"} or \code{"conditional"}; see
#'   Details.
#' @param start Starting contributions: one positive number per source,
#'   summing to 1, for every pool, or a source x pool matrix of them;
#'   \code{NULL} starts them equal. The full model tries other starts too.
#' @param control A list with at most the settings \code{maxit}, the
#'   largest number of iterations (accelerated EM cycles and Newton steps
#'   together, at least 1; default 1000), and \code{tol}, the stationarity
#'   to reach (positive; default \code{1e-8}). Other names are refused.
#' @param se If \code{FALSE}, no standard errors are computed.
#' @return An object of class \code{msa_ml}: a list with
#'   \describe{
#'     \item{\code{contributions}}{the estimated contributions, named by
#'       source for one pool, and by \code{"<pool>:<source>"}, pool after
#'       pool, for several;}
#'     \item{\code{se}}{their standard errors (\code{NULL} with
#'       \code{se = FALSE}; \code{NA} on the boundary);}
#'     \item{\code{vcov}}{their covariance matrix, or \code{NULL};}
#'     \item{\code{frequencies}}{the haplotype frequencies of the sources, a
#'       haplotype x source matrix: estimated (full model) or the sample
#'       frequencies (conditional);}
#'     \item{\code{loglik}}{the maximised log-likelihood, with the
#'       multinomial coefficients of every sample it models;}
#'     \item{\code{df}}{the number of free parameters;}
#'     \item{\code{nobs}}{the number of individuals it models;}
#'     \item{\code{converged}, \code{iterations}, \code{stationarity}}{
#'       whether the fit reached its tolerance, after how many iterations,
#'       and the stationarity where it stopped;}
#'     \item{\code{control}}{the settings used;}
#'     \item{\code{model}, \code{data}, \code{pools}, \code{sources}}{the
#'       model, the data and the names of the pools and the sources.}
#'   }
#' @seealso \code{\link[=summary.msa_ml]{summary}} and the other methods,
#'   \code{\link{msa_boot}} for bootstrap intervals, \code{\link{msa_bayes}}
#'   for the Bayesian fit.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_ml(data)
#' fit
#' coef(fit)
#' confint(fit, type = "wald")
#' logLik(fit)
#' summary(msa_ml(data, model = "conditional"))
#' @export
msa_ml <- function(data, model = c("full", "conditional"), start = NULL,
                   control = list(), se = TRUE) {
  data <- check_msa_data(data)
  refuse_known_animals(data, "msa_ml()")
  model <- check_choice(model, c("full", "conditional"), "model")
  control <- check_ml_control(control)
  se <- check_flag(se, "se")
  counts <- ml_counts(data, model)
  start <- ml_start_contributions(start, ncol(counts$sources), ncol(counts$pools))
  raw <- native_ml_fit(counts, model, start, control, se)
  if (!is.finite(raw$loglik)) {
    abort_data("the likelihood is zero at the fit: the data cannot be fitted",
               "data")
  }
  if (!raw$converged) warn_ml_unconverged(raw, control)
  ml_result(data, model, counts, raw, se, control)
}

# The warning of a fit that maxit stopped: before the point kept reached
# the tolerance, or, under the full model, before every start was fitted
# to the end (the point kept may then be stationary, yet not the best the
# search would have found).
warn_ml_unconverged <- function(raw, control) {
  if (raw$stationarity < control$tol) {
    warn_convergence(sprintf(paste(
      "the fit stopped after %d iterations, before it had fitted every start",
      "to the end: the fit kept reached its tolerance (stationarity %.3g,",
      "tol %.3g), but a start cut short might lead to a higher maximum;",
      "raise control$maxit"),
      raw$iterations, raw$stationarity, control$tol))
  } else {
    warn_convergence(sprintf(paste(
      "the fit stopped after %d iterations, before it reached its tolerance",
      "(stationarity %.3g, tol %.3g); raise control$maxit"),
      raw$iterations, raw$stationarity, control$tol))
  }
}

# The fit in the compiled code; `start` is NULL or a source x pool matrix.
native_ml_fit <- function(counts, model, start, control, se) {
  .Call(C_ml_fit, counts$pools, counts$sources, as.integer(model == "full"),
        start, control$maxit, control$tol, as.integer(se))
}

ml_control_defaults <- list(maxit = 1000L, tol = 1e-8)

# The native fit's settings: maxit and tol only, each at most once.
check_ml_control <- function(control) {
  if (!is.list(control)) abort_argument("'control' must be a list", "control")
  given <- names(control)
  if (length(control) > 0L &&
      (is.null(given) || any(is.na(given) | given == "") || anyDuplicated(given))) {
    abort_argument("every setting in 'control' must be named, once", "control")
  }
  unknown <- setdiff(given, names(ml_control_defaults))
  if (length(unknown) > 0L) {
    abort_argument(sprintf("'control' takes only 'maxit' and 'tol', not %s",
                           paste0("'", unknown, "'", collapse = ", ")), "control")
  }
  control <- utils::modifyList(ml_control_defaults, control)
  maxit <- control$maxit
  if (!is.numeric(maxit) || length(maxit) != 1L || !is_whole(maxit) || maxit < 1) {
    abort_argument("'control$maxit' must be a single whole number at least 1",
                   "control")
  }
  tol <- control$tol
  if (!is.numeric(tol) || length(tol) != 1L || !is.finite(tol) || tol <= 0) {
    abort_argument("'control$tol' must be a single positive number", "control")
  }
  list(maxit = as.integer(maxit), tol = as.double(tol))
}

# The counts the fit works on, as integer matrices: pools (haplotype x
# pool) and sources (haplotype x source), checked for what the model needs.
ml_counts <- function(data, model) {
  pools <- pool_matrix(data)
  sources <- data$sources
  empty <- colSums(pools) == 0
  if (any(empty)) {
    which <- if (ncol(pools) == 1L) "" else {
      sprintf(" '%s'", paste(colnames(pools)[empty], collapse = "', '"))
    }
    abort_data(sprintf("the pool sample%s of 'data' is empty: there is nothing to fit",
                       which), "data")
  }
  if (model == "conditional") {
    unseen <- rowSums(pools) > 0 & rowSums(sources) == 0
    if (any(unseen)) {
      abort_data(sprintf(paste("the conditional model needs every pool haplotype",
                               "in some source sample; seen only in the pool: %s",
                               "(make the data with pool_only = \"drop\")"),
                         paste(rownames(pools)[unseen], collapse = ", ")), "data")
    }
  }
  list(pools = integer_counts(pools), sources = integer_counts(sources))
}

integer_counts <- function(x) {
  if (any(x > .Machine$integer.max)) {
    abort_data("counts beyond the range of integers cannot be fitted", "data")
  }
  storage.mode(x) <- "integer"
  x
}

# The starting contributions as a source x pool matrix, or NULL.
ml_start_contributions <- function(start, R, M) {
  if (is.null(start)) return(NULL)
  start <- check_numeric(start, "start")
  if (!is.matrix(start)) {
    if (length(start) != R) start <- NA
    else start <- matrix(start, R, M)
  }
  ok <- is.matrix(start) && identical(dim(start), c(R, M)) &&
    all(is.finite(start) & start > 0) &&
    all(abs(colSums(start) - 1) <= 1e-8)
  if (!ok) {
    abort_argument(sprintf(paste("'start' must be %d positive contributions summing",
                                 "to 1, or a %d x %d matrix of them, one column per pool"),
                           R, R, M), "start")
  }
  unname(start + 0)
}

ml_result <- function(data, model, counts, raw, se, control) {
  sources <- colnames(counts$sources)
  pools <- colnames(counts$pools)
  labels <- contribution_names(pools, sources)
  contributions <- stats::setNames(as.double(raw$contributions), labels)
  frequencies <- raw$frequencies
  dimnames(frequencies) <- dimnames(counts$sources)
  errors <- if (se) ml_errors(raw$vcov, contributions) else NULL
  H <- nrow(counts$sources)
  R <- length(sources)
  M <- length(pools)
  structure(list(
    contributions = contributions, se = errors$se, vcov = errors$vcov,
    frequencies = frequencies,
    loglik = raw$loglik + multinomial_constant(counts$pools, counts$sources, model),
    df = M * (R - 1L) + if (model == "full") R * (H - 1L) else 0L,
    nobs = sum(counts$pools) + if (model == "full") sum(counts$sources) else 0L,
    converged = raw$converged, iterations = raw$iterations,
    stationarity = raw$stationarity, control = control, model = model,
    data = data, pools = pools, sources = sources), class = "msa_ml")
}

# Standard errors and covariance from the native covariance; NA where a
# contribution is on the boundary, and all NA, with a warning, when the
# information cannot be inverted at the fit.
ml_errors <- function(vcov, contributions) {
  labels <- names(contributions)
  n <- length(contributions)
  usable <- !is.null(vcov) && all(is.finite(vcov)) &&
    all(diag(vcov)[contributions > 0] > -1e-12)
  if (!usable) {
    warn_convergence(paste("the observed information cannot be inverted at the fit:",
                           "no standard errors"))
    vcov <- matrix(NA_real_, n, n)
  }
  dimnames(vcov) <- list(labels, labels)
  se <- sqrt(pmax(diag(vcov), 0))
  se[contributions == 0] <- NA_real_
  list(se = stats::setNames(se, labels), vcov = vcov)
}

# The log multinomial coefficients of the samples the model describes:
# every pool, and for the full model every source sample.
multinomial_constant <- function(pools, sources, model) {
  coefficient <- function(counts) lgamma(sum(counts) + 1) - sum(lgamma(counts + 1))
  total <- sum(apply(pools, 2L, coefficient))
  if (model == "full") total <- total + sum(apply(sources, 2L, coefficient))
  total
}
