#' Random Dirichlet vectors
#'
#' Draws \code{n} independent vectors from the Dirichlet distribution with
#' shape parameters \code{alpha}, each by the package's Dirichlet deviate
#' (independent gamma variates of shapes \code{alpha} and scale 1, divided
#' by their sum) from R's random number generator, so that
#' \code{set.seed} makes the draws repeatable.
#'
#' The Dirichlet distribution is defined for positive shapes only: a shape
#' of 0, a negative, missing or infinite one is refused, and so are fewer
#' than 2 or more than 100 categories. A proportion too small to be held
#' in double precision comes back as \code{1e-200}. Shapes far below 1
#' (about 0.01 and less) let every gamma variate of a draw underflow to 0,
#' which leaves its proportions undefined: that is an error rather than a
#' row of \code{NaN}. Errors have the class \code{brelmora_error_argument}.
#'
#' @param n Number of vectors, a whole number at least 0.
#' @param alpha Shape parameters, one positive number per category, 2 to
#'   100 of them; their names name the columns.
#' @return A numeric matrix of \code{n} rows and \code{length(alpha)}
#'   columns, named by \code{names(alpha)}; each row sums to 1.
#' @seealso \code{\link{msa_rmultinom}}.
#' @examples
#' set.seed(1)
#' x <- msa_rdirichlet(1000, c(a = 1, b = 2, c = 7))
#' colMeans(x)  # near alpha / sum(alpha) = 0.1, 0.2, 0.7
#' @export
msa_rdirichlet <- function(n, alpha) {
  n <- check_whole(n, "n", min = 0)
  alpha <- dirichlet_shapes(alpha)
  out <- t(.Call(C_dirichlet_draws, n, unname(alpha)))
  if (!all(is.finite(out))) {
    abort_argument(paste("the shapes in 'alpha' are too small: every gamma",
                         "variate of a draw underflowed to 0, so its",
                         "proportions are undefined"), "alpha")
  }
  colnames(out) <- names(alpha)
  out
}

dirichlet_shapes <- function(alpha) {
  alpha <- check_categories(alpha, "alpha", "shape parameters")
  if (!all(is.finite(alpha) & alpha > 0)) {
    abort_argument("'alpha' must hold finite positive shape parameters",
                   "alpha")
  }
  alpha
}

#' Random multinomial vectors
#'
#' Draws \code{n} independent multinomial vectors of \code{size} trials
#' over the categories of \code{prob}, like \code{stats::rmultinom}, by the
#' package's multinomial deviate (conditional binomial draws from R's
#' random number generator), so that \code{set.seed} makes the draws
#' repeatable.
#'
#' \code{prob} is divided by its sum. Categories of probability 0 get no
#' trials, and a single category of positive probability gets all of them
#' without a draw. The other categories are drawn one after another with
#' the most probable one last, and the counts are given back in the order
#' of \code{prob}; the conditional binomial draws give the multinomial
#' distribution exactly in any order of the categories. Errors have the
#' class \code{brelmora_error_argument}.
#'
#' @param n Number of vectors, a whole number at least 0.
#' @param size Number of trials of each vector, a whole number at least 0.
#' @param prob Weights of the categories: finite numbers at least 0 with a
#'   positive, finite sum; their names name the columns.
#' @return An integer matrix of \code{n} rows and one column per category,
#'   each row one multinomial draw summing to \code{size}: one draw per
#'   row, as \code{\link{msa_rdirichlet}} gives them (and unlike
#'   \code{stats::rmultinom}, which gives one per column).
#' @seealso \code{\link{msa_rdirichlet}}.
#' @examples
#' set.seed(1)
#' msa_rmultinom(5, 20, c(a = 0.2, b = 0, c = 0.8))
#' @export
msa_rmultinom <- function(n, size, prob) {
  n <- check_whole(n, "n", min = 0)
  size <- check_whole(size, "size", min = 0)
  prob <- category_probabilities(prob)
  out <- matrix(0L, length(prob), n)
  drawn <- which(prob > 0)
  if (length(drawn) == 1L) {
    out[drawn, ] <- size
    return(draws_by_row(out, prob))
  }
  # The deviate reads only the first probabilities and refuses them when
  # they sum to nearly 1; with the largest last they sum to at most
  # 1 - 1/K.
  largest <- which.max(prob[drawn])
  drawn <- c(drawn[-largest], drawn[largest])
  out[drawn, ] <- .Call(C_multinomial_draws, n, size, unname(prob[drawn]))
  draws_by_row(out, prob)
}

# The library's draws come one per column; users get one per row, the
# columns named by the categories.
draws_by_row <- function(draws, prob) {
  out <- t(draws)
  colnames(out) <- names(prob)
  out
}

category_probabilities <- function(prob) {
  if (is.matrix(prob)) abort_argument("'prob' must be a numeric vector", "prob")
  prob <- check_numeric(prob, "prob")
  if (!all(is.finite(prob) & prob >= 0)) {
    abort_argument("'prob' must hold finite numbers at least 0", "prob")
  }
  total <- sum(prob)
  if (!is.finite(total) || total <= 0) {
    abort_argument("'prob' must have a positive, finite sum", "prob")
  }
  prob / total
}
