#' Contributions explained by covariates of the sources
#'
#' Given as \code{contrib_prior} to \code{\link{msa_bayes}}, lets covariates
#' of the sources (a rookery's size) or of each pair of pool and source (the
#' distance from a rookery to a feeding ground) explain the contributions:
#' for pool \eqn{j} and source \eqn{r} with covariates \eqn{x_{jr}}{x[j,r]},
#' \deqn{\mu_{jr} = \frac{\exp(\beta \cdot x_{jr})}{\sum_s \exp(\beta \cdot x_{js})},}{mu[j,r] = exp(beta . x[j,r]) / sum_s exp(beta . x[j,s]),}
#' \eqn{\beta_k \sim}{beta[k] ~} Normal(0, \code{sd}^2) independently,
#' the concentration \eqn{c \sim}{c ~} Gamma(\code{shape}, \code{rate}),
#' and the contributions \eqn{\theta_j}{theta[j]} of pool \eqn{j} are
#' Dirichlet\eqn{(c \mu_j)}{(c mu[j])} given \eqn{c} and \eqn{\mu_j}{mu[j]}.
#' A positive \eqn{\beta_k}{beta[k]} means that sources with larger values
#' of covariate \eqn{k} tend to contribute more; a large concentration
#' holds every pool close to the mean the covariates give it. Without
#' covariates every \eqn{\mu_{jr}}{mu[j,r]} is \eqn{1/R}.
#'
#' Centre and scale the covariates first (say the log of a rookery's size
#' minus its mean, divided by its standard deviation): they are used as
#' given. Scaling matters: the prior's \code{sd} is on the covariates'
#' scale, so that the same \code{sd} says far more about an effect per
#' metre than per 1000 km, and the sampler moves all the effects with one
#' proposal scale, which suits covariates of similar spreads. Centring
#' changes neither the model nor the fit: a constant added to a covariate
#' (of the sources, or of the pairs of a pool) adds the same
#' \eqn{\beta_k}{beta[k]} times that constant to every source of a pool,
#' which the softmax cancels. It only makes the covariates' values easier
#' to read.
#'
#' \code{x} is one table or a list of tables, each of one of two forms:
#' \itemize{
#'   \item covariates of the sources, which apply to every pool: a numeric
#'     matrix with one row per source, its rows named by source and its
#'     columns by covariate; or a data frame with a column \code{source}
#'     and numeric covariate columns;
#'   \item covariates of the pairs of pool and source: a data frame with
#'     columns \code{pool}, \code{source} and numeric covariate columns.
#' }
#' The names of the covariates must differ across all the tables. A table
#' may list sources and pools that the data does not have: those rows are
#' ignored, so that one table of every rookery serves every fit. Every
#' source of the data (and for a table of pairs every pair of a pool and a
#' source of the data) must have a row, without missing values:
#' \code{\link{msa_bayes}} refuses a prior that lacks one with an error of
#' class \code{brelmora_error_argument} that names \code{contrib_prior},
#' the source and the pool. A table with no covariate columns adds none.
#'
#' The sampler draws every pool's contributions from their Dirichlet
#' posterior given \eqn{c \mu_j}{c mu[j]}, then makes five pairs of
#' Metropolis-Hastings steps on the exact conditional density of
#' \eqn{(\beta, c)}{(beta, c)} given the contributions: \eqn{\beta}{beta}
#' by a Gaussian random walk of all its coordinates at once (\eqn{\beta' =
#' \beta + s_\beta e}{beta' = beta + s_beta e}, \eqn{e} standard normal),
#' and \eqn{c} by a Gaussian random walk on \eqn{\log c}{log c} with scale
#' \eqn{s_c}, as under \code{\link{msa_hierarchical}}. A fresh chain starts
#' with \eqn{\beta = 0}{beta = 0} and \eqn{c} at \code{shape / rate}, with
#' \eqn{s_\beta = 0.3}{s_beta = 0.3} and \eqn{s_c = 1}, tuned during the
#' burn-in only (every 50 sweeps each log scale moves by \eqn{2 (a -
#' 0.35)}, \eqn{a} the acceptance rate of those sweeps). The tuning is part
#' of each chain's last state, so that \code{\link[=update.msa_bayes]{update}}
#' continues the same chain. The draws are in the fit's \code{hyper}
#' (columns \code{"beta:<covariate>"} and \code{"concentration"}), which
#' \code{\link[=summary.msa_bayes]{summary}} summarises beside the
#' contributions; the fit's \code{acceptance} gives the acceptance rates of
#' the steps of \eqn{\beta}{beta} (its column \code{mean}) and of \eqn{c}.
#'
#' @param x The covariates: a table or a list of tables, as described in
#'   Details.
#' @param shape,rate Shape and rate of the Gamma prior of the
#'   concentration, single positive numbers, as for
#'   \code{\link{msa_hierarchical}}, with the same bounds; the chain starts
#'   at \code{shape / rate}.
#' @param sd The standard deviation of the Normal prior of every effect
#'   \eqn{\beta_k}{beta[k]}, a single positive number.
#' @return An object of class \code{msa_covariates}: a list with
#'   \code{tables} (the covariate tables, each a list of its \code{pools}
#'   (\code{NULL} for a table of sources), \code{sources} and numeric
#'   matrix \code{values}), \code{names} (the covariates), \code{shape},
#'   \code{rate} and \code{sd}.
#' @examples
#' # Three feeding grounds and four rookeries: the rookeries' sizes, and the
#' # distances from every rookery to every ground, centred and scaled.
#' grounds <- msa_data_long(system.file("extdata", "feeding_grounds.csv",
#'                                      package = "brelmora"))
#' rookeries <- colnames(grounds$sources)
#' sizes <- data.frame(source = rookeries, log_size = c(0.8, -0.2, 0.6, -1.2))
#' distances <- expand.grid(pool = colnames(grounds$pool), source = rookeries)
#' distances$distance <- as.vector(scale(seq_len(nrow(distances)) %% 5))
#' prior <- msa_covariates(list(sizes, distances))
#' prior
#' fit <- msa_bayes(grounds, contrib_prior = prior, chains = 2, burnin = 300,
#'                  draws = 300, seed = 1, progress = FALSE)
#' attr(summary(fit), "hyper")
#' @export
msa_covariates <- function(x, shape = 2, rate = 0.1, sd = 1) {
  tables <- check_covariate_tables(x, "x")
  shape <- check_number(shape, "shape", above = 0)
  rate <- check_number(rate, "rate", above = 0)
  sd <- check_number(sd, "sd", above = 0)
  check_concentration_start(shape, rate)
  names <- unlist(lapply(tables, function(t) colnames(t$values)))
  if (is.null(names)) names <- character()
  repeated <- unique(names[duplicated(names)])
  if (length(repeated) > 0L) {
    abort_argument(sprintf("the covariates of 'x' must have names of their own: %s %s more than once",
                           paste0("'", repeated, "'", collapse = ", "),
                           if (length(repeated) == 1L) "comes" else "come"), "x")
  }
  structure(list(tables = tables, names = names, shape = shape, rate = rate,
                 sd = sd), class = "msa_covariates")
}

#' @export
print.msa_covariates <- function(x, ...) {
  cat(sprintf(paste("Covariate prior of the contributions: Dirichlet(c mu_j),",
                    "mu_j = softmax(beta . x_j), beta ~ Normal(0, sd = %g),",
                    "c ~ Gamma(shape = %g, rate = %g)\n"), x$sd, x$shape, x$rate))
  if (length(x$names) == 0L) {
    cat("No covariates: every mu_j is 1/R\n")
  } else {
    kinds <- unlist(lapply(x$tables, function(t) {
      rep(if (is.null(t$pools)) "source" else "pool and source", ncol(t$values))
    }))
    cat(sprintf("Covariates: %s\n", paste(sprintf("%s (of the %s)", x$names, kinds),
                                          collapse = ", ")))
  }
  invisible(x)
}

# The covariates of every pool and source of the data, an R x M x K array
# (sources, pools, covariates) in the order of the data; errors name
# 'contrib_prior' and the source and pool without a value.
covariate_design <- function(prior, sources, pools) {
  R <- length(sources)
  M <- length(pools)
  design <- array(0, c(R, M, length(prior$names)),
                  dimnames = list(source = sources, pool = pools,
                                  covariate = prior$names))
  for (table in prior$tables) {
    for (name in colnames(table$values)) {
      design[, , name] <- covariate_values(table, name, sources, pools)
    }
  }
  design
}

# One covariate of a table as an R x M matrix for the data's sources and
# pools.
covariate_values <- function(table, name, sources, pools) {
  rows <- if (is.null(table$pools)) {
    matrix(match(sources, table$sources), length(sources), length(pools))
  } else {
    outer(sources, pools, function(s, p) {
      match(paste(p, s, sep = "\r"), paste(table$pools, table$sources, sep = "\r"))
    })
  }
  values <- matrix(table$values[rows, name], length(sources), length(pools))
  lacking <- which(is.na(values), arr.ind = TRUE)
  if (nrow(lacking) > 0L) {
    source <- sources[lacking[1, 1]]
    pool <- pools[lacking[1, 2]]
    what <- if (is.na(rows[lacking[1, 1], lacking[1, 2]])) {
      if (is.null(table$pools)) sprintf("no row for source '%s' (used by pool '%s')", source, pool)
      else sprintf("no row for pool '%s' and source '%s'", pool, source)
    } else {
      sprintf("a missing value of covariate '%s' for pool '%s' and source '%s'",
              name, pool, source)
    }
    abort_argument(sprintf("'contrib_prior' has %s", what), "contrib_prior")
  }
  values
}

check_bayes_contrib_prior.msa_covariates <- function(prior, sources, pools = NULL) {
  if (is.null(pools)) pools <- "pool"
  prior <- tryCatch(
    msa_covariates(lapply(prior$tables, covariate_frame), prior$shape,
                   prior$rate, prior$sd),
    brelmora_error_argument = function(e) {
      abort_argument(sprintf("'contrib_prior' must be made by msa_covariates(): %s",
                             conditionMessage(e)), "contrib_prior")
    })
  check_concentration_start(prior$shape, prior$rate, length(sources))
  prior$design <- covariate_design(prior, sources, pools)
  prior
}

# A table of a prior made by msa_covariates() as the data frame it reads.
covariate_frame <- function(table) {
  if (!is.list(table) || !is.matrix(table$values)) {
    abort_argument("its tables are not those it makes", "x")
  }
  keys <- if (is.null(table$pools)) list(source = table$sources) else
    list(pool = table$pools, source = table$sources)
  cbind(as.data.frame(keys, stringsAsFactors = FALSE),
        as.data.frame(table$values, optional = TRUE))
}

core_prior.msa_covariates <- function(prior, R) {
  if (is.null(prior$design)) {
    abort_argument("'contrib_prior' has not been matched to the data", "contrib_prior")
  }
  list(kind = "covariates", x = as.double(prior$design),
       names = as.character(prior$names), shape = as.double(prior$shape),
       rate = as.double(prior$rate), sd = as.double(prior$sd))
}

prior_hyper_names.msa_covariates <- function(prior, sources) {
  c(sprintf("beta:%s", prior$names), "concentration")
}

prior_hyper_scales.msa_covariates <- function(prior, sources) {
  rbind(hyper_scale_rows(sprintf("beta:%s", prior$names), "Effects beta",
                         prior$names, "Effect", -Inf, Inf),
        concentration_scale())
}

prior_coda_names.msa_covariates <- function(prior, sources) {
  c(if (length(prior$names) > 0L) coda_names("beta", list(prior$names)),
    "concentration")
}

prior_description.msa_covariates <- function(prior) {
  sprintf("contributions explained by %s (beta ~ Normal(0, %g), concentration ~ Gamma(%g, %g))",
          if (length(prior$names) == 0L) "no covariates" else
            paste("the covariates", paste(prior$names, collapse = ", ")),
          prior$sd, prior$shape, prior$rate)
}

prior_hyper_summary.msa_covariates <- function(prior, hyper, level) {
  table <- contribution_table(hyper, level)
  names(table)[names(table) == "source"] <- "parameter"
  class(table) <- "data.frame"
  table
}

prior_state_fits.msa_covariates <- function(prior, last, sizes) {
  is.null(last$mu) && is_finite_vector(last$beta, length(prior$names)) &&
    is_finite_vector(last$concentration, 1L)
}
