# Profile-likelihood intervals of the contributions of a maximum-likelihood
# fit, computed in the compiled code: for each contribution, the likelihood
# is maximised with it held at c (by the same EM and Newton steps as the
# fit, the pool's other contributions sharing 1 - c), and the ends are the
# values of c where the profile falls chi-square(1, level) / 2 below the
# maximum. An end that the profile does not reach by 0 or 1 is 0 or 1.
# The profile fits use the fit's tolerance, with at least the default
# number of iterations, so that a fit stopped early still gets intervals
# (about its estimates, which are not the maximum).
#
# With cores > 1 the contributions are shared out among forked processes in
# contiguous groups, a few per core so that the cores stay busy when some
# intervals take longer; each interval is found on its own, so the ends do
# not depend on the number of cores.

profile_ends <- function(fit, level, which, cores = 1L) {
  counts <- ml_counts(fit$data, fit$model)
  R <- length(fit$sources)
  M <- length(fit$pools)
  kernel <- fit$loglik - multinomial_constant(counts$pools, counts$sources,
                                              fit$model)
  frequencies <- unname(fit$frequencies)
  storage.mode(frequencies) <- "double"
  problem <- list(pools = counts$pools, sources = counts$sources,
                  full = as.integer(fit$model == "full"),
                  contributions = matrix(unname(fit$contributions), R, M),
                  frequencies = frequencies, kernel = kernel,
                  cutoff = stats::qchisq(level, 1),
                  maxit = max(fit$control$maxit, ml_control_defaults$maxit),
                  tol = fit$control$tol)
  groups <- profile_groups(which, cores)
  runner <- chain_runner(if (length(groups) > 1L) cores else 1L, NULL)
  parts <- if (runner$kind == "serial") lapply(groups, profile_group, problem) else {
    parallel_map(groups, profile_group, runner, problem, "profile intervals, group")
  }
  raw <- lapply(c("lower", "upper", "converged"), function(name) {
    unlist(lapply(parts, `[[`, name), use.names = FALSE)
  })
  names(raw) <- c("lower", "upper", "converged")
  if (!all(raw$converged)) {
    warn_convergence(sprintf(paste(
      "some fits of the profile likelihood of %s did not reach their tolerance;",
      "its interval ends may be off: raise control$maxit"),
      paste(names(fit$contributions)[which][!raw$converged], collapse = ", ")))
  }
  raw[c("lower", "upper")]
}

# The contributions `which` in contiguous groups of about equal size: one
# on one core, else up to four per core.
profile_groups <- function(which, cores) {
  n <- if (cores > 1L) min(4L * cores, length(which)) else 1L
  if (n <= 1L) return(list(which))
  unname(split(which, cut(seq_along(which), n, labels = FALSE)))
}

# The intervals of one group of contributions.
profile_group <- function(which, problem) {
  .Call(C_ml_profile, problem$pools, problem$sources, problem$full,
        problem$contributions, problem$frequencies, problem$kernel,
        problem$cutoff, as.integer(which), problem$maxit, problem$tol)
}
