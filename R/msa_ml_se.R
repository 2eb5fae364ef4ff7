# Delta-method standard errors of the contributions of a maximum-likelihood
# fit. The covariance of the coordinates is the inverse Hessian of the
# negative log-likelihood; the contributions depend on the first R - 1
# coordinates only, through the arctan map and the stick-breaking map.

ml_standard_errors <- function(q, problem) {
  R <- problem$R
  sources <- colnames(problem$sources)
  unknown <- list(se = stats::setNames(rep(NA_real_, R), sources),
                  vcov = matrix(NA_real_, R, R, dimnames = list(sources, sources)))
  x <- to_fractions(q)
  free <- which(!held_fixed(x, problem))
  contribution_free <- free[free <= R - 1L]
  if (length(contribution_free) == 0L) return(unknown)
  covariance <- free_covariance(q, free, problem)
  if (is.null(covariance)) {
    warn_convergence(paste("the Hessian is not positive definite at the fit:",
                           "no standard errors"))
    return(unknown)
  }
  # The free contribution coordinates come first among the free ones.
  V <- covariance[seq_along(contribution_free), seq_along(contribution_free),
                  drop = FALSE]
  J <- contribution_jacobian(q[seq_len(R - 1L)])[, contribution_free, drop = FALSE]
  vcov <- J %*% V %*% t(J)
  dimnames(vcov) <- list(sources, sources)
  se <- sqrt(pmax(diag(vcov), 0))
  se[contribution_on_boundary(x[seq_len(R - 1L)])] <- NA_real_
  list(se = stats::setNames(se, sources), vcov = vcov)
}

# Derivatives of the R contributions by their R - 1 coordinates: the
# stick-breaking matrix, column j scaled by the slope of fraction j.
contribution_jacobian <- function(q) {
  sweep(stick_jacobian(to_fractions(q)), 2L, fraction_slope(q), "*")
}

# The inverse Hessian over the free coordinates, the others held at their
# values; NULL when the Hessian is not positive definite.
free_covariance <- function(q, free, problem) {
  at <- function(v) replace(q, free, v)
  # Finite-difference steps in proportion to the coordinates, so that each
  # moves its fraction by a similar, small relative amount.
  hessian <- stats::optimHess(
    q[free], function(v) ml_nll(at(v), problem),
    function(v) ml_gradient(at(v), problem)[free],
    control = list(parscale = pmax(1, abs(q[free]))))
  hessian <- (hessian + t(hessian)) / 2
  factor <- tryCatch(chol(hessian), error = function(e) NULL)
  if (is.null(factor) || any(!is.finite(factor))) return(NULL)
  chol2inv(factor)
}

# Fractions on the boundary, and fractions after one that took the whole
# remaining stick of its block, which then have no effect at all.
held_fixed <- function(x, problem) {
  blocks <- c(rep(0L, problem$R - 1L),
              if (problem$model == "full") {
                rep(seq_len(problem$R), each = problem$H - 1L)
              })
  whole_stick <- x >= 1 - boundary_fraction
  after_whole_stick <- stats::ave(whole_stick, blocks, FUN = function(w) {
    c(FALSE, cumsum(w) > 0)[seq_along(w)]
  }) > 0
  x <= boundary_fraction | whole_stick | after_whole_stick
}

# A contribution is on the boundary when its own stick fraction is 0, or
# when an earlier fraction took the whole remaining stick.
contribution_on_boundary <- function(x) {
  own_fraction_zero <- c(x <= boundary_fraction, FALSE)
  after_whole_stick <- c(FALSE, cumsum(x >= 1 - boundary_fraction) > 0)
  own_fraction_zero | after_whole_stick
}
