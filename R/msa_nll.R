#' Negative log-likelihood of a mixed stock sample
#'
#' The negative log-likelihood of the mixed stock model: the pool counts are
#' multinomial with the pool haplotype frequencies
#' \eqn{\sum_r f_r \, p_{rh}}{sum_r f_r p_rh}, and each source sample's counts are
#' multinomial with that source's frequencies \eqn{p_{rh}}. Several pools
#' share the sources' frequencies, each with contributions of its own.
#'
#' @param par The parameter vector, in the layout given by \code{layout},
#'   for \eqn{R} sources, \eqn{H} haplotypes and one pool:
#'   \describe{
#'     \item{\code{"plain"}}{the \eqn{R} contributions, then for each
#'       source its \eqn{H} haplotype frequencies (\eqn{R + RH} values);}
#'     \item{\code{"fractions"}}{the \eqn{R - 1} stick fractions of the
#'       contributions, then for each source the \eqn{H - 1} stick fractions
#'       of its frequencies (\eqn{(R - 1) + R(H - 1)} values);}
#'     \item{\code{"coordinates"}}{the same blocks as unbounded coordinates
#'       of \code{\link{msa_prop_to_coord}}.}
#'   }
#'   Sources and haplotypes come in the order of \code{data}. With several
#'   pools, the block of contributions is repeated for each pool, pool
#'   after pool, before the frequencies: \code{c(coef(fit), fit$frequencies)}
#'   of an \code{\link{msa_ml}} fit in the plain layout.
#' @param data An \code{msa_data} object, as made by \code{\link{msa_data}}
#'   or \code{\link{msa_read}}: the pool counts and the source samples
#'   (data with pool animals of known origin are refused, as by
#'   \code{\link{msa_ml}}).
#' @param layout How \code{par} is laid out, see above.
#' @param full If \code{TRUE}, the multinomial coefficients are included, one
#'   for every pool and, unless \code{pool_only}, one for every source
#'   sample, so that the value is the complete negative log probability of
#'   the samples modelled: \code{-logLik()} of \code{\link{msa_ml}} at the
#'   same parameters (of its conditional model with \code{pool_only = TRUE}
#'   and the sample frequencies).
#' @param pool_only If \code{TRUE}, the term of the source samples is left
#'   out.
#' @param debug If \code{TRUE}, the compiled code prints the frequencies,
#'   the counts and every term on the console (pool by pool); the
#'   multinomial coefficients of \code{full} are added after it.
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
  refuse_known_animals(data, "msa_nll()")
  layout <- check_choice(layout, c("plain", "fractions", "coordinates"),
                         "layout")
  full <- check_flag(full, "full")
  pool_only <- check_flag(pool_only, "pool_only")
  debug <- check_flag(debug, "debug")
  pools <- pool_matrix(data)
  sources <- data$sources
  R <- ncol(sources)
  H <- nrow(sources)
  blocks <- nll_blocks(par, layout, R, H, ncol(pools))
  kernel <- sum(vapply(seq_len(ncol(pools)), function(j) {
    # The source samples enter once, with the first pool.
    pool_term_only <- pool_only || j > 1L
    par_j <- c(blocks$contributions[[j]], blocks$frequencies)
    if (layout == "plain" && !pool_term_only) {
      return(nll_plain(par_j, R, H, pools[, j], sources, debug))
    }
    nll_packed(par_j, R, H, pools[, j], sources,
               coordinates = layout == "coordinates", packed = layout != "plain",
               pool_only = pool_term_only, debug = debug)
  }, numeric(1)))
  if (!full) return(kernel)
  kernel - multinomial_constant(pools, sources,
                                if (pool_only) "conditional" else "full")
}

# par split into each pool's block of contributions and the blocks of the
# source frequencies that follow them, checked for its length.
nll_blocks <- function(par, layout, R, H, M) {
  per_pool <- if (layout == "plain") R else R - 1L
  per_source <- if (layout == "plain") H else H - 1L
  par <- check_numeric(par, "par", length = M * per_pool + R * per_source)
  contributions <- seq_len(M * per_pool)
  list(contributions = split(par[contributions], rep(seq_len(M), each = per_pool)),
       frequencies = par[-contributions])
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
