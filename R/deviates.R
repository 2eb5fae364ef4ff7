#' Draw a Dirichlet random vector
#'
#' Draws one vector from the Dirichlet distribution with shape parameters
#' \code{alpha}, using R's random number generator: independent gamma
#' variates of shape \code{alpha[i]} and scale 1, divided by their sum.
#'
#' @param alpha Shape parameters, one per category, at least 0. At most 100
#'   categories are accepted.
#' @return A numeric vector of \code{length(alpha)} proportions that sum to
#'   1. No proportion is below \code{1e-200}.
#' @details A negative shape or more than 100 categories is an error, raised
#'   before any random number is drawn.
#' @examples
#' set.seed(1)
#' rdirich(c(1, 2, 3))
#' @export
rdirich <- function(alpha) {
  alpha <- as_real_vector(alpha, "alpha")
  .C("rdirichwrap", alpha, length(alpha), out = double(length(alpha)),
     NAOK = TRUE,
     PACKAGE = "brelmora")$out
}

#' Draw a multinomial random vector
#'
#' Spreads \code{n} trials over the categories of \code{prob}, one category
#' after another by conditional binomial draws from R's random number
#' generator; the last category receives whatever trials are left.
#'
#' @param n Number of trials, a whole number at least 0.
#' @param prob Probabilities of the categories, at least two. Only the first
#'   \code{length(prob) - 1} are read: the last category's probability is
#'   implied by the others.
#' @return An integer vector of \code{length(prob)} counts summing to
#'   \code{n}.
#' @details Probabilities below 0 or above 1, and first probabilities that
#'   sum to more than 0.99999999, are errors raised before any random number
#'   is drawn.
#' @examples
#' set.seed(1)
#' rmnom(20, c(0.2, 0.3, 0.5))
#' @export
rmnom <- function(n, prob) {
  n <- as_whole_number(n, "n")
  prob <- as_real_vector(prob, "prob")
  .C("rmnom", n, prob, length(prob), counts = integer(length(prob)),
     NAOK = TRUE,
     PACKAGE = "brelmora")$counts
}
