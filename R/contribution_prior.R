# The prior of the contributions of a Bayesian fit is a kind, dispatched on
# its class: what the core takes, its checks against the data, the columns
# of its draws, its part of a chain's state and how a fit describes it.
# Each kind's methods sit beside its constructor (msa_hierarchical(), ...);
# the independent prior, a plain vector of Dirichlet parameters or NULL,
# has the default methods, here.

# The prior as both samplers' entries take it: a named list of its kind and
# parameters, list(kind = "independent", alpha) with 1/R each by default.
core_prior <- function(prior, R) UseMethod("core_prior")

core_prior.default <- function(prior, R) {
  list(kind = "independent",
       alpha = if (is.null(prior)) rep(1 / R, R) else as.double(prior))
}

# The prior of a fit of the data with these sources and pools, checked
# against them and within the bounds of the samplers' core; errors name
# 'contrib_prior'. NULL (1/R for every source) or one positive Dirichlet
# parameter per source by default.
check_bayes_contrib_prior <- function(prior, sources, pools = NULL) {
  UseMethod("check_bayes_contrib_prior")
}

check_bayes_contrib_prior.default <- function(prior, sources, pools = NULL) {
  check_chain_alpha(prior, sources)
}

# The names of the columns of the prior's draws (the fit's `hyper`), NULL
# for a prior that draws none.
prior_hyper_names <- function(prior, sources) UseMethod("prior_hyper_names")

prior_hyper_names.default <- function(prior, sources) NULL

# How the plots draw each of those columns: a data frame with one row per
# column, in their order, of `parameter` (the column), `group` (the title
# of the panel of intervals it shares with its kin), `label` (its row in
# that panel), `axis` (the axis label of its traces and densities) and
# `lower`, `upper` (the bounds its density is cut at); NULL for none.
prior_hyper_scales <- function(prior, sources) UseMethod("prior_hyper_scales")

prior_hyper_scales.default <- function(prior, sources) NULL

# The rows of prior_hyper_scales() of parameters of one kind.
hyper_scale_rows <- function(parameter, group, label, axis, lower, upper) {
  n <- length(parameter)
  data.frame(parameter = parameter, group = rep_len(group, n), label = label,
             axis = rep_len(axis, n), lower = rep_len(lower, n),
             upper = rep_len(upper, n), stringsAsFactors = FALSE)
}

# The row of the concentration of the Gamma prior that both the
# hierarchical and the covariate prior draw.
concentration_scale <- function() {
  hyper_scale_rows("concentration", "Concentration c", "c",
                   "Concentration", 0, Inf)
}

# The same columns as named in CODA files, in the form of coda_names().
prior_coda_names <- function(prior, sources) UseMethod("prior_coda_names")

prior_coda_names.default <- function(prior, sources) NULL

# The prior in the few words that print() of a fit gives it.
prior_description <- function(prior) UseMethod("prior_description")

prior_description.default <- function(prior) "independent Dirichlet contributions"

# The line that print() of a fit adds about the draws of the prior, NULL
# for none.
prior_hyper_note <- function(prior, hyper) UseMethod("prior_hyper_note")

prior_hyper_note.default <- function(prior, hyper) NULL

# The summary table of the draws of the prior that summary() of a fit
# adds, with a column `parameter`; NULL for none.
prior_hyper_summary <- function(prior, hyper, level) UseMethod("prior_hyper_summary")

prior_hyper_summary.default <- function(prior, hyper, level) NULL

# Whether a chain's last state holds the prior's part as the sampler hands
# it back, for R sources (`sizes$R`).
prior_state_fits <- function(prior, last, sizes) UseMethod("prior_state_fits")

prior_state_fits.default <- function(prior, last, sizes) {
  is.null(last$mu) && is.null(last$concentration)
}

# A numeric vector of length n with every entry finite.
is_finite_vector <- function(x, n) {
  is.numeric(x) && length(x) == n && all(is.finite(x))
}
