# Coordinates can only approach the boundary of the parameter space, where
# a source lacks a haplotype or contributes nothing, so BFGS stops short of
# it. A bounded optimisation on the stick fractions (L-BFGS-B), started
# where BFGS stopped, puts such estimates on the boundary. It is kept only
# when it does at least as well.
ml_polish <- function(x, value, problem, maxit) {
  kept <- list(par = x, value = value, convergence = NULL, counts = NULL,
               message = "not improved")
  if (length(x) == 0L) return(kept)
  bounds <- polish_bounds(problem)
  polished <- tryCatch(
    stats::optim(pmin(pmax(x, bounds$lower), bounds$upper),
                 function(v) finite_or(ml_nll(v, problem, coordinates = FALSE),
                                       1e30),
                 function(v) finite_or(ml_fraction_gradient(v, problem), 0),
                 method = "L-BFGS-B", lower = bounds$lower,
                 upper = bounds$upper, control = list(factr = 10, maxit = maxit)),
    error = function(e) NULL)
  if (is.null(polished) || !is.finite(polished$value) ||
      polished$value > value) {
    return(kept)
  }
  polished$convergence <- as.integer(polished$convergence)
  polished
}

# L-BFGS-B needs finite values; where the likelihood is zero, a large one
# tells it to step back (the largest double would overflow its arithmetic).
finite_or <- function(values, replacement) {
  values[!is.finite(values)] <- replacement
  values
}

# Bounds of the stick fractions that keep every counted cell of a source
# sample above zero: a fraction may reach 0 only when its own cell is
# empty, and 1 only when all the cells after it are.
polish_bounds <- function(problem) {
  margin <- 1e-12
  R <- problem$R
  lower <- rep(0, R - 1L)
  upper <- rep(1, R - 1L)
  if (problem$method == "unconditional") {
    for (r in seq_len(R)) {
      counted <- problem$sources[, r] > 0
      later <- rev(cumsum(rev(counted)))[-1L] > 0
      lower <- c(lower, ifelse(counted[-length(counted)], margin, 0))
      upper <- c(upper, ifelse(later, 1 - margin, 1))
    }
  }
  list(lower = lower, upper = upper)
}
