#' Negative log-likelihood of a mixed stock sample
#'
#' The negative log-likelihood of the mixed stock model: the pool counts are
#' multinomial with the pool haplotype frequencies
#' \eqn{\sum_r f_r \, p_{rh}}{sum_r f_r p_rh}, and each source sample's counts are
#' multinomial with that source's frequencies \eqn{p_{rh}}.
#'
#' @param par The parameter vector, in the layout given by \code{layout},
#'   for \eqn{R} sources and \eqn{H} haplotypes:
#'   \describe{
#'     \item{\code{"plain"}}{the \eqn{R} contributions, then for each
#'       source its \eqn{H} haplotype frequencies (\eqn{R + RH} values);}
#'     \item{\code{"fractions"}}{the \eqn{R - 1} stick fractions of the
#'       contributions, then for each source the \eqn{H - 1} stick fractions
#'       of its frequencies (\eqn{(R - 1) + R(H - 1)} values);}
#'     \item{\code{"coordinates"}}{the same blocks as unbounded coordinates
#'       of \code{\link{msa_prop_to_coord}}.}
#'   }
#'   Sources and haplotypes come in the order of \code{data}.
#' @param data An \code{msa_data} object, as made by \code{\link{msa_data}}
#'   or \code{\link{msa_read}}: the pool counts and the source samples.
#' @param layout How \code{par} is laid out, see above.
#' @param full If \code{TRUE}, the multinomial coefficients are included, so
#'   that the value is the complete negative log probability of the data.
#'   The source samples then count as one multinomial sample over all
#'   source-haplotype cells.
#' @param pool_only If \code{TRUE}, the term of the source samples is left
#'   out.
#' @param debug If \code{TRUE}, the compiled code prints the frequencies,
#'   the counts and every term on the console.
#' @return The negative log-likelihood, a single number; \code{Inf} for
#'   impossible data (a count above zero in a cell of frequency zero).
#' @details Nothing is normalised: in the plain layout the contributions and
#'   frequencies are used as given. Without \code{full} and
#'   \code{pool_only}, the plain layout sums one multinomial term per source
#'   sample; the value is the same up to rounding.
#' @seealso \code{\link{msa_ml}} maximises the likelihood.
#' @examples
#' data <- msa_data(c(a = 6, b = 4), cbind(x = c(8, 2), y = c(3, 7)))
#' msa_nll(c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7), data)
#' msa_nll(c(0, 0, 0), data, layout = "coordinates")
#' msa_nll(c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7), data, full = TRUE)
#' @export
msa_nll <- function(par, data, layout = c("plain", "fractions", "coordinates"),
                    full = FALSE, pool_only = FALSE, debug = FALSE) {
  data <- check_msa_data(data)
  layout <- check_choice(layout, c("plain", "fractions", "coordinates"),
                         "layout")
  full <- check_flag(full, "full")
  pool_only <- check_flag(pool_only, "pool_only")
  debug <- check_flag(debug, "debug")
  R <- ncol(data$sources)
  H <- nrow(data$sources)
  par <- check_numeric(par, "par")
  if (layout == "plain" && !full && !pool_only) {
    return(nll_plain(par, R, H, data$pool, data$sources, debug))
  }
  nll_packed(par, R, H, data$pool, data$sources,
             coordinates = layout == "coordinates", packed = layout != "plain",
             full = full, pool_only = pool_only, debug = debug)
}

# The compiled likelihood in its general form: the plain layout, or with
# `packed` stick fractions (coordinates with `coordinates`); optionally
# with the multinomial coefficients, or the pool term alone. The counts
# are integers, `sources` the H x R matrix of the source samples; the
# compiled code checks every length.
nll_packed <- function(par, R, H, pool, sources, coordinates, packed,
                       full = FALSE, pool_only = FALSE, debug = FALSE) {
  .Call(C_nll_packed, as.double(par), as.integer(R), as.integer(H), pool,
        sources, as.integer(coordinates), as.integer(packed),
        as.integer(full), as.integer(pool_only), as.integer(debug))
}

# The plain layout without constants, one multinomial term per source.
nll_plain <- function(par, R, H, pool, sources, debug = FALSE) {
  .Call(C_nll_plain, as.double(par), as.integer(R), as.integer(H), pool,
        sources, as.integer(debug))
}
