#' Arctan stick-breaking transform
#'
#' Converts between a vector of \eqn{n} proportions and its \eqn{n - 1}
#' unbounded coordinates. The proportions are broken off a stick of length 1
#' one after another: proportion \eqn{i} takes the fraction
#' \eqn{x_i = p_i / r_i} of the remainder \eqn{r_i = 1 - (p_1 + \dots +
#' p_{i-1})}, and the fraction is mapped onto the real line by
#' \eqn{q_i = \tan((x_i - 0.5)\pi)}{q_i = tan((x_i - 0.5) pi)}. The last proportion is whatever is left
#' of the stick, so it needs no coordinate. Any real coordinates stand for
#' proportions that are non-negative and sum to 1, which makes them suitable
#' parameters for an unconstrained optimiser.
#'
#' @param p Proportions, at least one: finite numbers at least 0 that sum
#'   to at most 1 (within \code{1e-8}). The last one is taken to be the rest
#'   of the stick and gives no coordinate.
#' @param q Unbounded coordinates; \code{Inf} and \code{-Inf} are allowed,
#'   \code{NA} and \code{NaN} are not.
#' @param x Stick fractions: numbers from 0 to 1, none missing.
#' @return \code{msa_prop_to_coord} returns \code{length(p) - 1}
#'   coordinates; \code{msa_coord_to_prop} and \code{msa_frac_to_prop} return
#'   \code{length(q) + 1} (or \code{length(x) + 1}) proportions that sum to
#'   1.
#' @details The map stays finite at the ends: a fraction of 0 gives the
#'   coordinate \code{-1.633123935319537e16} and a fraction of 1 gives
#'   \code{+1.633123935319537e16}. \code{msa_prop_to_coord} clamps each
#'   fraction to \eqn{[0, 1]}, so that rounding cannot push one out, and a
#'   remainder of 0 gives the fraction 0. Values that are not proportions,
#'   fractions or coordinates (missing, negative, summing past 1, fractions
#'   outside \eqn{[0, 1]}) raise errors of class
#'   \code{brelmora_error_argument} naming the argument.
#' @examples
#' q <- msa_prop_to_coord(c(0.2, 0.3, 0.1, 0.4))
#' q
#' msa_coord_to_prop(q)
#' msa_frac_to_prop(c(0.5, 0.5))
#' @export
msa_prop_to_coord <- function(p) {
  p <- check_stick_proportions(transform_input(p, "p", "proportion"), "p")
  # The last slot holds no coordinate: the last proportion is the rest.
  .Call(C_prop_to_coord, p)[-length(p)]
}

#' @rdname msa_prop_to_coord
#' @export
msa_coord_to_prop <- function(q) {
  stick_proportions(check_stick_coordinates(q, "q"), coordinates = TRUE)
}

#' @rdname msa_prop_to_coord
#' @export
msa_frac_to_prop <- function(x) {
  stick_proportions(check_stick_fractions(x, "x"), coordinates = FALSE)
}

# The proportions of stick fractions, or of their coordinates, unchecked:
# the package's own fits call it with what their optimiser gives. The slot
# of the last proportion is not read; it receives the rest.
stick_proportions <- function(values, coordinates) {
  .Call(C_coord_to_prop, c(as.double(values), 0), as.integer(coordinates))
}

# A vector of doubles without attributes, with at least one element.
transform_input <- function(x, arg, what) {
  x <- as.vector(check_numeric(x, arg))
  if (length(x) < 1L) {
    abort_argument(sprintf("'%s' must hold at least one %s", arg, what), arg)
  }
  x
}

#' Remainders of a stick broken into proportions
#'
#' The part of the stick left before each proportion:
#' \eqn{r_1 = 1} and \eqn{r_i = 1 - (p_1 + \dots + p_{i-1})}.
#'
#' @param p Proportions: finite numbers at least 0 that sum to at most 1
#'   (within \code{1e-8}), so that no remainder is negative.
#' @return A vector of \code{length(p)} remainders. The last proportion has
#'   no effect on it.
#' @examples
#' msa_stick_remainders(c(0.2, 0.3, 0.1, 0.4))
#' @export
msa_stick_remainders <- function(p) {
  .Call(C_remainders, check_stick_proportions(p, "p"))
}

#' Derivative matrix of the stick-breaking map
#'
#' The Jacobian of the map from \eqn{n} stick fractions \eqn{x} to the
#' \eqn{n + 1} proportions \eqn{p_i = x_i (1 - x_1) \cdots (1 - x_{i-1})}{p_i = x_i (1 - x_1) ... (1 - x_(i-1))},
#' the last proportion being the remainder \eqn{(1 - x_1) \cdots (1 - x_n)}{(1 - x_1) ... (1 - x_n)}.
#' It works on fractions, not on the unbounded coordinates of
#' \code{\link{msa_prop_to_coord}}.
#'
#' @param x Stick fractions, at least one: numbers from 0 to 1.
#' @param debug If \code{TRUE}, the compiled code prints its work matrix and
#'   the first \eqn{n} rows of the matrix before its diagonal is filled to the
#'   standard error stream.
#' @return A matrix of \code{length(x) + 1} rows (proportions) and
#'   \code{length(x)} columns (fractions); element \code{[i, j]} is the
#'   derivative of proportion \code{i} with respect to fraction \code{j}.
#'   Every column sums to zero.
#' @examples
#' msa_stick_jacobian(c(0.5, 0.25))
#' @export
msa_stick_jacobian <- function(x, debug = FALSE) {
  x <- check_stick_fractions(transform_input(x, "x", "fraction"), "x")
  stick_jacobian(x, check_flag(debug, "debug"))
}

# The Jacobian of stick fractions, unchecked, for the package's own fits.
stick_jacobian <- function(x, debug = FALSE) {
  .Call(C_stick_jacobian, as.double(x), as.integer(debug))
}
