#' Maximum-likelihood fit of the mixed stock model
#'
#' Estimates the contributions of the rookeries to the pool, and the
#' haplotype frequencies of every rookery, by minimising
#' \code{\link{mixstock_nll}} with \code{\link[stats]{optim}} over the
#' unbounded coordinates of the arctan stick-breaking transform, so that
#' every step of the optimiser stands for valid proportions.
#'
#' @inheritParams mixstock_nll
#' @param start Starting coordinates, \eqn{(R - 1) + R(H - 1)} values in the
#'   \code{"coordinates"} layout of \code{\link{mixstock_nll}}. By default the
#'   contributions start equal and each rookery's frequencies start at its
#'   sample frequencies, with half a count added to every cell.
#' @param method,control Passed to \code{\link[stats]{optim}}.
#' @return A list with
#'   \describe{
#'     \item{\code{contributions}}{the estimated contributions, one per
#'       rookery;}
#'     \item{\code{frequencies}}{the estimated haplotype frequencies, a
#'       matrix shaped like \code{rooksamp};}
#'     \item{\code{value}}{the minimised negative log-likelihood, without the
#'       multinomial constants;}
#'     \item{\code{coordinates}}{the coordinates at the minimum;}
#'     \item{\code{convergence}, \code{counts}, \code{message}}{as returned
#'       by \code{optim}.}
#'   }
#' @examples
#' pool <- c(30, 50, 20)
#' rook <- matrix(c(40, 50, 10, 10, 40, 50), 3, 2)
#' fit <- mixstock_mlfit(pool, rook)
#' fit$contributions
#' @export
mixstock_mlfit <- function(poolsamp, rooksamp, start = NULL, method = "BFGS",
                           control = list(maxit = 1000)) {
  data <- mixstock_data(poolsamp, rooksamp)
  if (is.null(start)) start <- default_start(data)
  start <- as_real_vector(start, "start")
  check_length(start, packed_length(data, "coordinates"), "start")
  objective <- function(q) {
    mixstock_nll(q, data$poolsamp, data$rooksamp, layout = "coordinates")
  }
  result <- stats::optim(start, objective, method = method, control = control)
  unpacked <- unpack_coordinates(result$par, data)
  dimnames(unpacked$frequencies) <- dimnames(data$rooksamp)
  names(unpacked$contributions) <- colnames(data$rooksamp)
  list(contributions = unpacked$contributions,
       frequencies = unpacked$frequencies, value = result$value,
       coordinates = result$par, convergence = result$convergence,
       counts = result$counts, message = result$message)
}

default_start <- function(data) {
  c(prop_to_coord(rep(1 / data$R, data$R)),
    smoothed_frequency_coordinates(data$rooksamp))
}

# The coordinates of every sample's haplotype frequencies with half a count
# added to each cell, so that no start lies on the boundary.
smoothed_frequency_coordinates <- function(counts) {
  freq <- counts + 0.5
  freq <- sweep(freq, 2L, colSums(freq), "/")
  unlist(lapply(seq_len(ncol(freq)), function(r) prop_to_coord(freq[, r])))
}

unpack_coordinates <- function(q, data) {
  R <- data$R
  H <- data$H
  contributions <- coord_to_prop(q[seq_len(R - 1L)])
  frequencies <- vapply(seq_len(R), function(r) {
    coord_to_prop(q[(R - 1L) + (r - 1L) * (H - 1L) + seq_len(H - 1L)])
  }, numeric(H))
  list(contributions = contributions,
       frequencies = matrix(frequencies, nrow = H, ncol = R))
}
