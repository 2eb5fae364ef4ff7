# The samplers' .Call entries mixture_run and genotype_run take their data,
# the contributions' prior and the run's settings as two named lists. The
# tests name the arguments one by one; these helpers make the entry's
# arguments from them: contrib_prior (the independent prior's alpha) or,
# when not NULL, hyper (the hierarchical prior's c(shape, rate)), and the
# settings by name.

chain_setting_names <- c("conditional", "burnin", "total", "thin", "start", "state",
                         "adapt", "keep_frequencies", "trace_prefix", "print_every",
                         "threads")

entry_prior <- function(contrib_prior, hyper = NULL) {
  if (is.null(hyper)) return(list(kind = "independent", alpha = contrib_prior))
  list(kind = "hierarchical", shape = hyper[1], rate = hyper[2])
}

# The positional arguments of the entry from a named list of the data
# arguments (in the entry's order), contrib_prior, hyper and the settings.
chain_entry_args <- function(args) {
  data <- args[setdiff(names(args), c("contrib_prior", "hyper", chain_setting_names))]
  c(unname(data), list(entry_prior(args$contrib_prior, args$hyper),
                       args[intersect(chain_setting_names, names(args))]))
}

# The elements of what the entries hand back for a run that ended; a run
# that cannot start or end raises a classed error instead.
chain_result_names <- c("contributions", "frequencies", "hyper", "assignment", "kept",
                        "last", "acceptance")

# The argument a test expects an error to name: the prior's parameters are
# reported as the user's contrib_prior.
reported_argument <- function(name) if (identical(name, "hyper")) "contrib_prior" else name
