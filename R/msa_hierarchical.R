#' Hierarchical prior of the contributions of several pools
#'
#' Given as \code{contrib_prior} to \code{\link{msa_bayes}}, links the
#' contributions of the pools: the contributions \eqn{\theta_j} of every
#' pool \eqn{j} are Dirichlet\eqn{(c \mu)} given a mean \eqn{\mu} and a
#' concentration \eqn{c}, with \eqn{\mu} ~ Dirichlet(1, ..., 1) over the
#' sources and \eqn{c} ~ Gamma(\code{shape}, \code{rate}). Pools that look
#' alike then borrow strength from each other; a large concentration pulls
#' every pool towards the common mean, a small one lets them differ.
#'
#' The sampler updates \eqn{\mu} and \eqn{c} by five pairs of
#' Metropolis-Hastings steps inside every Gibbs sweep: \eqn{\mu} by a
#' Gaussian random walk on its log-ratio coordinates (\eqn{\mu'_r}{mu'[r]}
#' proportional to \eqn{\mu_r \exp(s_\mu e_r)}{mu[r] exp(s_mu e[r])} with
#' standard normal \eqn{e_r}{e[r]}), and \eqn{c} by a Gaussian random walk
#' on \eqn{\log c}{log c} with scale \eqn{s_c}. A fresh chain starts with
#' \eqn{\mu} at 1/R for every source and \eqn{c} at the mean of its Gamma
#' prior, \code{shape / rate}, and with the proposal scales
#' \eqn{s_\mu = 0.3}{s_mu = 0.3} and \eqn{s_c = 1}. During the burn-in,
#' and only then, the scales are tuned: every 50 sweeps (250 steps) each
#' log scale moves by \eqn{2 (a - 0.35)}, with \eqn{a} the acceptance rate
#' of those sweeps, and stays within \eqn{[10^{-6}, 20]}{[1e-6, 20]}. The
#' kept draws come from one chain with fixed proposals, so they are valid
#' with \code{burnin = 0} too. The acceptance rates over the kept sweeps
#' are in the fit's \code{acceptance}.
#'
#' @param shape,rate Shape and rate of the Gamma prior of the
#'   concentration, single positive numbers; the prior mean is
#'   \code{shape / rate}, where the chain starts. It must be at most
#'   \eqn{10^{100}}{1e100}, and divided by the number of sources at least
#'   \eqn{10^{-300}}{1e-300} (checked by \code{\link{msa_bayes}}): the
#'   sampler cannot draw contributions from smaller Dirichlet parameters.
#' @return An object of class \code{msa_hierarchical}: a list with
#'   \code{shape} and \code{rate}.
#' @examples
#' msa_hierarchical()
#' msa_hierarchical(shape = 1, rate = 0.05)
#' @export
msa_hierarchical <- function(shape = 2, rate = 0.1) {
  shape <- check_number(shape, "shape", above = 0)
  rate <- check_number(rate, "rate", above = 0)
  check_concentration_start(shape, rate)
  structure(list(shape = shape, rate = rate), class = "msa_hierarchical")
}

#' @export
print.msa_hierarchical <- function(x, ...) {
  cat(sprintf(paste("Hierarchical prior of the contributions: Dirichlet(c mu),",
                    "mu ~ Dirichlet(1, ..., 1), c ~ Gamma(shape = %g, rate = %g)\n"),
              x$shape, x$rate))
  invisible(x)
}

core_prior.msa_hierarchical <- function(prior, R) {
  list(kind = "hierarchical", shape = as.double(prior$shape),
       rate = as.double(prior$rate))
}

check_bayes_contrib_prior.msa_hierarchical <- function(prior, sources, pools = NULL) {
  ok <- is.list(prior) && is.numeric(prior$shape) && is.numeric(prior$rate) &&
    length(prior$shape) == 1L && length(prior$rate) == 1L &&
    isTRUE(is.finite(prior$shape) && prior$shape > 0) &&
    isTRUE(is.finite(prior$rate) && prior$rate > 0)
  if (!ok) {
    abort_argument(paste("'contrib_prior' must be made by msa_hierarchical()",
                         "with a positive shape and rate"), "contrib_prior")
  }
  check_concentration_start(prior$shape, prior$rate, length(sources))
  msa_hierarchical(prior$shape, prior$rate)
}

prior_hyper_names.msa_hierarchical <- function(prior, sources) {
  c("concentration", paste0("mean:", sources))
}

prior_hyper_scales.msa_hierarchical <- function(prior, sources) {
  rbind(concentration_scale(),
        hyper_scale_rows(paste0("mean:", sources), "Mean mu", sources, "Mean",
                         0, 1))
}

prior_coda_names.msa_hierarchical <- function(prior, sources) {
  c("concentration", coda_names("mean", list(sources)))
}

prior_description.msa_hierarchical <- function(prior) {
  sprintf("hierarchical contributions (concentration ~ Gamma(%g, %g))",
          prior$shape, prior$rate)
}

prior_hyper_note.msa_hierarchical <- function(prior, hyper) {
  concentration <- pooled_draws(hyper)[, "concentration"]
  ends <- stats::quantile(concentration, c(0.025, 0.975), names = FALSE)
  sprintf(paste("Concentration of the hierarchical prior: posterior",
                "mean %.3g, 95%% credible interval %.3g to %.3g"),
          mean(concentration), ends[1], ends[2])
}

prior_state_fits.msa_hierarchical <- function(prior, last, sizes) {
  is_finite_vector(last$mu, sizes$R) && is_finite_vector(last$concentration, 1L)
}
