#' Maximum-likelihood mixed stock analysis
#'
#' Estimates the contributions of the sources to the pool by maximum
#' likelihood. The negative log-likelihood is minimised with
#' \code{\link[stats]{optim}} (BFGS, with the exact gradient) over the
#' unbounded coordinates of the arctan stick-breaking transform
#' (\code{\link{msa_prop_to_coord}}), so that every step of the optimiser
#' stands for valid proportions.
#'
#' Two models are offered:
#' \describe{
#'   \item{\code{"full"}}{the contributions and the haplotype
#'     frequencies of every source are estimated jointly, from the pool and
#'     the source samples. Haplotypes seen only in the pool, kept with
#'     \code{msa_data(pool_only = "keep")}, are allowed: the fit gives them
#'     frequencies in the sources that explain the pool best.}
#'   \item{\code{"conditional"}}{the source frequencies are held at their
#'     sample frequencies and only the contributions are estimated, from the
#'     pool alone. A pool haplotype that no source sample holds would make
#'     the pool impossible, so such data are refused; \code{msa_data()}
#'     drops those haplotypes by default.}
#' }
#'
#' The fit starts from equal contributions and, for the full model,
#' from the sample frequencies of each source with half a count added to
#' every cell. BFGS runs in short rounds, each with the coordinates scaled
#' by the slope of the arctan map where they stand. Coordinates can only
#' approach the boundary of the parameter space (a source lacking a
#' haplotype, or contributing nothing), so between rounds the stick fractions
#' close to 0 or 1 whose derivative points out of the parameter space are put
#' on the boundary when that leaves the fit as good (to a relative
#' \eqn{10^{-9}}), and fractions on the boundary whose derivative points
#' back in are tried inside again, until neither the boundary nor the fit
#' changes. A warning says when the optimiser did not converge; the fit is
#' returned all the same, with \code{converged = FALSE}. The warning has the
#' class \code{brelmora_warning_convergence}.
#'
#' Standard errors of the contributions come from the delta method: the
#' inverse of the Hessian of the negative log-likelihood in the coordinates
#' (computed by \code{\link[stats]{optimHess}} from the exact gradient),
#' carried to the contributions by the derivative of the arctan map and the
#' stick-breaking derivative matrix (\code{\link{msa_stick_jacobian}}).
#' Parameters whose stick fraction lies within \eqn{10^{-6}} of 0 or 1 sit
#' on the boundary of the parameter space, where the theory behind the
#' standard errors does not hold; they are held fixed for the Hessian, and a
#' contribution on the boundary gets the standard error \code{NA}. When the
#' Hessian is not positive definite, all standard errors are \code{NA}, with
#' a warning of the same class.
#'
#' @param data An \code{msa_data} object, as made by \code{\link{msa_data}}
#'   or \code{\link{msa_read}}.
#' @param model The model, \code{"full"} or \code{"conditional"}; see
#'   Details.
#' @param start Starting contributions, one per source, positive and
#'   summing to 1; \code{NULL} starts them equal.
#' @param control A list of control settings for \code{\link[stats]{optim}},
#'   added to the defaults \code{maxit = 1000} and \code{reltol = 1e-10},
#'   for each BFGS run; \code{parscale} is set by the fit itself.
#' @param se If \code{FALSE}, no standard errors are computed, which is
#'   faster (the bootstrap refits without them).
#' @return An object of class \code{msa_ml}: a list with
#'   \describe{
#'     \item{\code{contributions}}{the estimated contributions, named by
#'       source;}
#'     \item{\code{se}}{their standard errors (\code{NULL} with
#'       \code{se = FALSE});}
#'     \item{\code{vcov}}{their covariance matrix, or \code{NULL};}
#'     \item{\code{frequencies}}{the haplotype frequencies of the sources, a
#'       haplotype x source matrix: estimated (full model) or the sample
#'       frequencies (conditional);}
#'     \item{\code{loglik}}{the maximised log-likelihood, with the
#'       multinomial coefficients of every sample it models;}
#'     \item{\code{df}}{the number of free parameters;}
#'     \item{\code{nobs}}{the number of individuals it models;}
#'     \item{\code{coordinates}}{the coordinates at the optimum;}
#'     \item{\code{converged}, \code{optim}}{whether the optimiser
#'       converged, and how: the \code{convergence} code and \code{message}
#'       of the last BFGS run, the \code{counts} of evaluations over all
#'       runs, and the number of \code{rounds} of BFGS;}
#'     \item{\code{model}, \code{data}}{the model and the data.}
#'   }
#' @seealso \code{\link[=summary.msa_ml]{summary}} and the other methods,
#'   \code{\link{msa_boot}} for bootstrap intervals, \code{\link{msa_bayes}}
#'   for the Bayesian fit.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_ml(data)
#' fit
#' coef(fit)
#' sqrt(diag(vcov(fit)))
#' logLik(fit)
#' summary(msa_ml(data, model = "conditional"))
#' @export
msa_ml <- function(data, model = c("full", "conditional"), start = NULL,
                   control = list(), se = TRUE) {
  data <- check_msa_data(data)
  model <- check_choice(model, c("full", "conditional"), "model")
  problem <- ml_problem(data, model)
  q0 <- ml_start(problem, start)
  control <- optim_control(control)
  se <- check_flag(se, "se")
  result <- ml_optimise(q0, problem, control)
  if (!is.finite(result$value)) {
    abort_data("the likelihood is zero at the fit: the data cannot be fitted",
               "data")
  }
  converged <- result$convergence == 0
  if (!converged) {
    warn_convergence(sprintf("the optimiser did not converge (optim code %d%s)",
                             result$convergence, optim_reason(result)))
  }
  ml_fit(data, problem, result, converged, se)
}

optim_reason <- function(result) {
  if (!is.null(result$message)) return(paste(":", result$message))
  if (result$convergence == 1) return(": the iteration limit 'maxit' was reached")
  ""
}

optim_control <- function(control) {
  if (!is.list(control)) abort_argument("'control' must be a list", "control")
  utils::modifyList(list(maxit = 1000, reltol = 1e-10), control)
}

# The starting coordinates: the contributions given, or equal ones; for the
# full model, then each source's smoothed sample frequencies.
ml_start <- function(problem, start) {
  R <- problem$R
  if (is.null(start)) {
    start <- rep(1 / R, R)
  } else {
    start <- check_numeric(start, "start")
    if (length(start) != R || !all(is.finite(start) & start > 0) ||
        abs(sum(start) - 1) > 1e-8) {
      abort_argument(sprintf("'start' must be %d positive contributions summing to 1",
                             R), "start")
    }
  }
  q <- msa_prop_to_coord(start)
  if (problem$model == "conditional") return(q)
  c(q, smoothed_frequency_coordinates(problem$sources))
}

# The coordinates of every sample's haplotype frequencies with half a count
# added to each cell, so that no start lies on the boundary.
smoothed_frequency_coordinates <- function(counts) {
  freq <- counts + 0.5
  freq <- sweep(freq, 2L, colSums(freq), "/")
  unlist(lapply(seq_len(ncol(freq)), function(r) msa_prop_to_coord(freq[, r])))
}

ml_fit <- function(data, problem, result, converged, se) {
  q <- result$q
  p <- ml_proportions(to_fractions(q), problem)
  errors <- if (se) ml_standard_errors(q, problem) else NULL
  structure(list(
    contributions = p$contributions, se = errors$se, vcov = errors$vcov,
    frequencies = p$frequencies, loglik = ml_constant(problem) - result$value,
    df = ml_parameter_count(problem), nobs = ml_individuals(problem),
    coordinates = q, converged = converged,
    optim = result[c("convergence", "counts", "message", "rounds")],
    model = problem$model, data = data), class = "msa_ml")
}

# The log multinomial coefficients of the samples the model describes:
# the pool, and for the full model every source sample.
ml_constant <- function(problem) {
  coefficient <- function(counts) lgamma(sum(counts) + 1) - sum(lgamma(counts + 1))
  total <- coefficient(problem$pool)
  if (problem$model == "full") {
    total <- total + sum(apply(problem$sources, 2L, coefficient))
  }
  total
}

ml_individuals <- function(problem) {
  n <- sum(problem$pool)
  if (problem$model == "full") n <- n + sum(problem$sources)
  n
}
