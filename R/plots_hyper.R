# Plots of the draws of the prior's parameters (a fit's `hyper`): their
# intervals, a panel per kind of parameter on a scale of its own, or their
# traces and densities, a panel per parameter, over as many pages as they need.

hyper_plot <- function(x, type, level, point, truth, pools, main, xlab, ask, ...) {
  chains <- as.mcmc.list.msa_bayes(x, "hyper")
  scales <- hyper_scales(x, chains)
  if (!is.null(pools)) {
    abort_argument(paste("'pools' chooses pools of the contributions: the",
                         "parameters of the prior are common to all pools"),
                   "pools")
  }
  if (!is.null(truth)) truth <- check_parameter_truth(truth, scales$parameter)
  if (is.null(main)) main <- default_hyper_title(type)
  if (type == "intervals") {
    hyper_intervals(chains, scales, level, point, truth, main,
                    if (is.null(xlab)) "Value" else xlab, ...)
  } else {
    check_flag(ask, "ask")
    hyper_chain_pages(chains, scales, type, truth, main, xlab, ask, ...)
  }
}

# Traces or densities, a panel per parameter; the many means of many
# sources take as many pages as the device needs to keep every panel
# readable, each page titled by the parameters it shows.
hyper_chain_pages <- function(chains, scales, type, truth, main, xlab, ask, ...) {
  parameters <- scales$parameter
  if (!is.null(truth)) {
    truth <- matrix(truth, length(parameters), 1L,
                    dimnames = list(parameters, "prior"))
  }
  scale_of <- function(parameter) as.list(scales[scales$parameter == parameter, ])
  chain_pages(list(prior = chains), type, truth, main, xlab, ask,
              pool_titles = FALSE, scale_of, row_word = "parameters", ...)
}

default_hyper_title <- function(type) {
  c(intervals = "Parameters of the prior",
    trace = "Traces of the parameters of the prior",
    density = "Posterior densities of the parameters of the prior")[[type]]
}

# The scales of the prior's parameters (prior_hyper_scales()), which must be
# the columns of the fit's draws of them.
hyper_scales <- function(fit, chains) {
  scales <- prior_hyper_scales(fit$settings$contrib_prior, fit_sources(fit))
  if (is.null(scales) || !identical(scales$parameter, coda::varnames(chains))) {
    abort_argument("the draws of the prior's parameters of 'x' do not match its prior",
                   "x")
  }
  scales
}

# A panel per group of parameters (the effects, the concentration, the
# mean), each on its own scale, since an effect near 1 and a concentration
# near 30 share none.
hyper_intervals <- function(chains, scales, level, point, truth, main, xlab, ...) {
  draws <- pooled_draws(chains)
  groups <- unique(scales$group)
  labels <- unique(scales$label)
  by_group <- lapply(groups, function(group) {
    in_group <- scales$group == group
    part <- draws[, scales$parameter[in_group], drop = FALSE]
    colnames(part) <- scales$label[in_group]
    part
  })
  names(by_group) <- groups
  if (!is.null(truth)) {
    marks <- matrix(NA_real_, length(labels), length(groups),
                    dimnames = list(labels, groups))
    marks[cbind(scales$label, scales$group)] <- truth[scales$parameter]
    truth <- marks
  }
  posterior_intervals(by_group, level, point, truth, main, xlab,
                      pool_titles = TRUE, own_scales = TRUE, ...)
}
