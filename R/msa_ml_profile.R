# Profile-likelihood intervals of the contributions of a maximum-likelihood
# fit, computed in the compiled code: for each contribution, the likelihood
# is maximised with it held at c (by the same EM and Newton steps as the
# fit, the pool's other contributions sharing 1 - c), and the ends are the
# values of c where the profile falls chi-square(1, level) / 2 below the
# maximum. An end that the profile does not reach by 0 or 1 is 0 or 1.
# The profile fits use the fit's tolerance, with at least the default
# number of iterations, so that a fit stopped early still gets intervals
# (about its estimates, which are not the maximum).

profile_ends <- function(fit, level, which) {
  counts <- ml_counts(fit$data, fit$model)
  R <- length(fit$sources)
  M <- length(fit$pools)
  kernel <- fit$loglik - multinomial_constant(counts$pools, counts$sources,
                                              fit$model)
  frequencies <- unname(fit$frequencies)
  storage.mode(frequencies) <- "double"
  raw <- .Call(C_ml_profile, counts$pools, counts$sources,
               as.integer(fit$model == "full"),
               matrix(unname(fit$contributions), R, M), frequencies, kernel,
               stats::qchisq(level, 1), as.integer(which),
               max(fit$control$maxit, ml_control_defaults$maxit), fit$control$tol)
  if (!all(raw$converged)) {
    warn_convergence(sprintf(paste(
      "some fits of the profile likelihood of %s did not reach their tolerance;",
      "its interval ends may be off: raise control$maxit"),
      paste(names(fit$contributions)[which][!raw$converged], collapse = ", ")))
  }
  raw[c("lower", "upper")]
}
