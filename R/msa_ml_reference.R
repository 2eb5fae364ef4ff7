# The optim-based maximum-likelihood fit that msa_ml() had before its fit
# moved into the compiled code, kept as a slow, independent reference for
# the tests and the benchmark: BFGS on the unbounded arctan coordinates,
# with the boundary handled as an active set (msa_ml_optimise.R) and
# standard errors from a finite-difference Hessian (msa_ml_se.R). One pool
# only. It returns an object of class "msa_ml_optim" with the fields of the
# old fit.

ml_fit_optim <- function(data, model = c("full", "conditional"), start = NULL,
                         control = list(), se = TRUE) {
  data <- check_msa_data(data)
  refuse_known_animals(data, "the maximum-likelihood fit")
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
  optim_fit_result(data, problem, result, converged, se)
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

optim_fit_result <- function(data, problem, result, converged, se) {
  q <- result$q
  p <- ml_proportions(to_fractions(q), problem)
  errors <- if (se) ml_standard_errors(q, problem) else NULL
  structure(list(
    contributions = p$contributions, se = errors$se, vcov = errors$vcov,
    frequencies = p$frequencies, loglik = ml_constant(problem) - result$value,
    df = ml_parameter_count(problem), nobs = ml_individuals(problem),
    coordinates = q, converged = converged,
    optim = result[c("convergence", "counts", "message", "rounds")],
    model = problem$model, data = data), class = "msa_ml_optim")
}

# The log multinomial coefficients of the samples the model describes:
# the pool, and for the full model every source sample.
ml_constant <- function(problem) {
  multinomial_constant(as.matrix(problem$pool), problem$sources, problem$model)
}

ml_individuals <- function(problem) {
  n <- sum(problem$pool)
  if (problem$model == "full") n <- n + sum(problem$sources)
  n
}
