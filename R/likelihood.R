# The compiled likelihood reads par, the pool counts and the rookery counts
# by the lengths that R and H imply, so those lengths are checked here; the
# range of R and H is checked by the compiled code.

#' Negative log-likelihood of a mixed stock sample
#'
#' The negative log-likelihood of the mixed stock model: the pool counts are
#' multinomial with the pool haplotype frequencies
#' \eqn{\sum_r f_r \, p_{rh}}, and each rookery's counts are multinomial with
#' that rookery's frequencies \eqn{p_{rh}}.
#'
#' @param par The parameter vector, in the layout given by \code{layout}:
#'   \describe{
#'     \item{\code{"plain"}}{the \eqn{R} contributions, then for each
#'       rookery its \eqn{H} haplotype frequencies (\eqn{R + RH} values);}
#'     \item{\code{"fractions"}}{the \eqn{R - 1} stick fractions of the
#'       contributions, then for each rookery the \eqn{H - 1} stick fractions
#'       of its frequencies (\eqn{(R - 1) + R(H - 1)} values);}
#'     \item{\code{"coordinates"}}{the same blocks as unbounded coordinates
#'       of \code{\link{prop_to_coord}}.}
#'   }
#' @param poolsamp Haplotype counts of the pool sample, one per haplotype:
#'   whole numbers at least 0.
#' @param rooksamp Matrix of haplotype counts of the rookery samples, one row
#'   per haplotype and one column per rookery; whole numbers at least 0. At
#'   most 100 rookeries and 100 haplotypes.
#' @param layout How \code{par} is laid out, see above.
#' @param full If \code{TRUE}, the multinomial coefficients are included, so
#'   that the value is the complete negative log probability of the data.
#'   The rookery samples then count as one multinomial sample over all
#'   rookery-haplotype cells.
#' @param pool_only If \code{TRUE}, the rookery term is left out.
#' @param debug If \code{TRUE}, the compiled code prints the frequencies,
#'   the counts and every term on the console.
#' @return The negative log-likelihood, a single number; \code{Inf} for
#'   impossible data (a count above zero in a cell of frequency zero).
#' @details Nothing is normalised: in the plain layout the contributions and
#'   frequencies are used as given.
#' @seealso \code{\link{mixstock_mlfit}} minimises it.
#' @examples
#' pool <- c(6, 4)
#' rook <- matrix(c(8, 2, 3, 7), 2, 2)
#' mixstock_nll(c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7), pool, rook)
#' mixstock_nll(c(0, 0, 0), pool, rook, layout = "coordinates")
#' @export
mixstock_nll <- function(par, poolsamp, rooksamp,
                         layout = c("plain", "fractions", "coordinates"),
                         full = FALSE, pool_only = FALSE, debug = FALSE) {
  layout <- match.arg(layout)
  data <- mixstock_data(poolsamp, rooksamp)
  par <- as_real_vector(par, "par")
  check_packed_length(par, data, layout)
  .C("loglik2wrap", lik = double(1), par, data$R, data$H, data$poolsamp,
     data$rooksamp, integer(0), as.integer(layout == "coordinates"),
     as.integer(layout != "plain"), as_flag(full, "full"),
     as_flag(pool_only, "pool_only"), as_flag(debug, "debug"),
     NAOK = TRUE, PACKAGE = "brelmora")$lik
}

#' @describeIn mixstock_nll The plain layout only, without constants; the
#'   rookery term is the sum of one multinomial term per rookery.
#' @export
mixstock_nll_plain <- function(par, poolsamp, rooksamp, debug = FALSE) {
  data <- mixstock_data(poolsamp, rooksamp)
  par <- as_real_vector(par, "par")
  check_packed_length(par, data, "plain")
  .C("loglik3wrap", lik = double(1), par, data$R, data$H, data$poolsamp,
     data$rooksamp, integer(0), as_flag(debug, "debug"), NAOK = TRUE,
     PACKAGE = "brelmora")$lik
}

mixstock_data <- function(poolsamp, rooksamp) {
  poolsamp <- as_count_vector(poolsamp, "poolsamp")
  rooksamp <- as_count_matrix(rooksamp, "rooksamp")
  check_at_least_zero(poolsamp, "poolsamp")
  check_at_least_zero(rooksamp, "rooksamp")
  if (nrow(rooksamp) != length(poolsamp)) {
    stop("'rooksamp' must have one row per haplotype of 'poolsamp'",
         call. = FALSE)
  }
  list(poolsamp = poolsamp, rooksamp = rooksamp, R = ncol(rooksamp),
       H = nrow(rooksamp))
}

# Sizes outside 1 to 100 are refused by the compiled code before it reads
# anything, with a message that names them; par's length only matters for
# the sizes it accepts.
check_packed_length <- function(par, data, layout) {
  in_range <- function(n) n >= 1 && n <= 100
  if (in_range(data$R) && in_range(data$H)) {
    check_length(par, packed_length(data, layout), "par")
  }
}

packed_length <- function(data, layout) {
  if (layout == "plain") {
    data$R + data$R * data$H
  } else {
    (data$R - 1) + data$R * (data$H - 1)
  }
}
