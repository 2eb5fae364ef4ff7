# The optimisation behind msa_ml(): BFGS on the unbounded coordinates, with
# the boundary of the parameter space handled as an active set.
#
# Coordinates can only approach the boundary (a source lacking a haplotype,
# or contributing nothing), never reach it, so BFGS crawls towards it and
# stops short. After each BFGS run, fractions that are close to 0 or 1 and
# whose derivative points out of the parameter space are put on the
# boundary when that leaves the fit as good; fractions on the boundary
# whose derivative points back in are tried inside again. BFGS then runs again on the
# free coordinates, until neither the set nor the fit changes.

# Coordinates of the stick fractions 0 and 1.
coordinate_of_zero <- tan(-pi / 2)
coordinate_of_one <- tan(pi / 2)

ml_optimise <- function(q, problem, control) {
  on_boundary <- rep(FALSE, length(q))
  allowed <- boundary_allowed(problem)
  counts <- c(`function` = 0, gradient = 0)
  value <- ml_nll(q, problem)
  for (round in seq_len(max_boundary_rounds)) {
    result <- bfgs_on_free(q, on_boundary, problem, control)
    counts <- counts + result$counts
    # optim can hand back a last trial point rather than its best one; a
    # run that made things worse is dropped.
    new_value <- ml_nll(result$q, problem)
    improved <- is.finite(new_value) &&
      value - new_value > value_tolerance * max(1, abs(value))
    if (is.finite(new_value) && new_value <= value) {
      q <- result$q
      value <- new_value
    }
    moved <- update_boundary(q, on_boundary, value, allowed, problem)
    settled <- !moved$changed && !improved
    if (settled) break
    q <- moved$q
    value <- ml_nll(q, problem)
    on_boundary <- moved$on_boundary
  }
  if (!settled && result$convergence == 0) {
    result$convergence <- 1L
    result$message <- "the boundary of the parameter space did not settle"
  }
  list(q = q, value = value, convergence = result$convergence,
       message = result$message, counts = counts, rounds = round)
}

max_boundary_rounds <- 20L
# Beyond coordinates of about 1e6 (fractions within 3e-7 of 0 or 1, on the
# boundary) the scale stops growing, so that BFGS steps stay finite.
largest_scale <- 1e12
round_iterations <- 200

bfgs_on_free <- function(q, on_boundary, problem, control) {
  free <- which(!on_boundary)
  if (length(free) == 0L) {
    return(list(q = q, value = ml_nll(q, problem), convergence = 0L,
                message = NULL, counts = c(0, 0)))
  }
  at <- function(v) replace(q, free, v)
  # Far from 0 a coordinate moves its fraction little: scaled by 1 + q^2,
  # the slope of the arctan map, every coordinate moves its fraction alike.
  control$parscale <- 1 + pmin(q[free]^2, largest_scale)
  # Short runs, rescaled in between, rather than one long crawl.
  control$maxit <- min(control$maxit, round_iterations)
  result <- stats::optim(q[free], function(v) ml_nll(at(v), problem),
                         function(v) ml_gradient(at(v), problem)[free],
                         method = "BFGS", control = control)
  list(q = at(result$par), value = result$value,
       convergence = result$convergence, message = result$message,
       counts = result$counts)
}

# Which fractions may reach 0 and which 1 without making a counted cell of
# a source sample impossible: 0 only when the fraction's own cell is empty,
# 1 only when all the cells after it are.
boundary_allowed <- function(problem) {
  R <- problem$R
  zero <- rep(TRUE, R - 1L)
  one <- rep(TRUE, R - 1L)
  if (problem$model == "full") {
    for (r in seq_len(R)) {
      counted <- problem$sources[, r] > 0
      later <- rev(cumsum(rev(counted)))[-1L] > 0
      zero <- c(zero, !counted[-length(counted)])
      one <- c(one, !later)
    }
  }
  list(zero = zero, one = one)
}

# Fractions this close to 0 or 1 are tried on the boundary; a change of the
# negative log-likelihood below value_tolerance (relative) counts as none,
# which leaves the estimates as they were to any precision that matters and
# takes nearly flat directions out of the Hessian.
near_boundary <- 0.05
value_tolerance <- 1e-9
# Fractions this close to 0 or 1 are on the boundary already: their
# coordinates' slope is all but nil, so BFGS cannot move them back. The
# standard errors hold them fixed.
boundary_fraction <- 1e-6
# Where a fraction on the boundary is tried inside, when its derivative
# points in.
inward_steps <- c(1e-6, 1e-4, 1e-2, near_boundary)

update_boundary <- function(q, on_boundary, value, allowed, problem) {
  x <- to_fractions(q)
  g <- ml_fraction_gradient(x, problem)
  tolerance <- value_tolerance * max(1, abs(value))
  q_new <- q
  on_new <- on_boundary
  at_edge <- x < boundary_fraction | x > 1 - boundary_fraction
  pointing_in <- at_edge & ifelse(x < 0.5, g < 0, g > 0)
  for (k in which(pointing_in)) {
    inside <- best_inside(q_new, k, x[k] < 0.5, problem)
    if (inside$value < value - tolerance) {
      q_new[k] <- inside$coordinate
      value <- inside$value
      on_new[k] <- FALSE
    } else {
      on_new[k] <- TRUE
    }
  }
  settled <- which(at_edge & !pointing_in)
  q_new <- snap(q_new, settled, x < 0.5)
  on_new[settled] <- TRUE
  near <- !at_edge & !on_new &
    ((allowed$zero & x < near_boundary & g > 0) |
       (allowed$one & x > 1 - near_boundary & g < 0))
  snapped <- snap_candidates(q_new, which(near), x < 0.5, value + tolerance,
                             g, problem)
  on_new[snapped$on_boundary] <- TRUE
  list(q = snapped$q, on_boundary = on_new,
       changed = !identical(on_new, on_boundary) || !identical(snapped$q, q))
}

# The best of a few points inside the boundary for fraction k.
best_inside <- function(q, k, from_zero, problem) {
  fractions <- if (from_zero) inward_steps else 1 - inward_steps
  coordinates <- tan((fractions - 0.5) * pi)
  values <- vapply(coordinates, function(v) ml_nll(replace(q, k, v), problem), 0)
  best <- which.min(values)
  list(coordinate = coordinates[best], value = values[best])
}

# Puts the candidates on the boundary, all at once when the fit stays
# within the limit, else one by one, steepest first.
snap_candidates <- function(q, candidates, to_zero, limit, g, problem) {
  if (length(candidates) == 0L) return(list(q = q, on_boundary = integer(0)))
  all_snapped <- snap(q, candidates, to_zero)
  if (ml_nll(all_snapped, problem) <= limit) {
    return(list(q = all_snapped, on_boundary = candidates))
  }
  kept <- integer(0)
  for (k in candidates[order(-abs(g[candidates]))]) {
    trial <- snap(q, k, to_zero)
    if (ml_nll(trial, problem) <= limit) {
      q <- trial
      kept <- c(kept, k)
    }
  }
  list(q = q, on_boundary = kept)
}

snap <- function(q, which, to_zero) {
  if (length(which) == 0L) return(q)
  q[which] <- ifelse(to_zero[which], coordinate_of_zero, coordinate_of_one)
  q
}
