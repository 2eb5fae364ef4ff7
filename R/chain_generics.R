# What a fit needs from its type of data, as internal generics. Each type
# of data that msa_bayes() fits has one file of methods: chain_counts.R
# for haplotype counts (class "msa_data"), chain_genotypes.R for
# multi-locus genotypes (class "msa_genotypes"). A new type of data is a
# new such file with a method for every generic here; nothing else in the
# package asks what type the data is.
#
# The generics dispatch on the data (on the problem for core_run()). The
# ones that take a user's data have a default method that refuses data of
# no known type with the error that haplotype counts' check gives.

# TRUE for data of a type that fits are made of.
is_fit_data <- function(data) UseMethod("is_fit_data")

is_fit_data.default <- function(data) FALSE

# The checked data msa_bayes() runs on (`data`), the names of its pools
# (`pools`) and the settings only this type has (`settings`, a named list
# that the fit's settings end with). `allele_prior`, `threads` (checked)
# and `trace_prefix` are msa_bayes()'s arguments.
bayes_data <- function(data, allele_prior, threads, trace_prefix) {
  UseMethod("bayes_data")
}

bayes_data.default <- function(data, allele_prior, threads, trace_prefix) {
  abort_not_msa_data()
}

# The names of the sources of checked data.
data_sources <- function(data) UseMethod("data_sources")

# The names of what the sources' frequencies are of, in the order of the
# frequencies' draws.
data_classes <- function(data) UseMethod("data_classes")

# The start rules of the chains msa_bayes() runs when `chains` is NULL, one
# per chain (see chain_start.h: -1 a draw from the contributions' prior, 0
# even contributions, k 0.95 on source k).
default_chain_starts <- function(data) UseMethod("default_chain_starts")

# The samples in a few words, for the first line of a fit's print.
data_description <- function(data) UseMethod("data_description")

# What every chain of a fit shares: the samples, the model and the priors,
# in the form the core's entry takes them; a list with the class
# c("chain_problem_<type>", "chain_problem"), which core_run() dispatches
# on. `settings` are the fit's settings.
chain_problem <- function(data, settings) UseMethod("chain_problem")

# One call of the core's entry from `state` (NULL: a fresh start by rule
# `start`), with the sweeps of `call` (see chain_calls()). Gives what the
# entry hands back; the entry raises the classed error of a run it refuses
# or cannot end (data it cannot run on, a trace file it cannot write).
core_run <- function(problem, call, start, state, trace_prefix = NULL) {
  UseMethod("core_run")
}

# The sizes fit_memory_bytes() takes, of checked data with M pools.
fit_memory_sizes <- function(data, M) UseMethod("fit_memory_sizes")

# A fit's stored data checked again before update() hands it to the core.
checked_fit_data <- function(data) UseMethod("checked_fit_data")

# Checks the settings that only fits of this type have; not_fit(why)
# raises the error.
check_type_settings <- function(data, settings, not_fit) {
  UseMethod("check_type_settings")
}

# The sizes of a chain's last state: the sources R, the classes H whose
# frequencies are drawn and the pools M.
chain_sizes <- function(data) UseMethod("chain_sizes")

# The dimensions of a fit's mean assignment probabilities.
assignment_dims <- function(data) UseMethod("assignment_dims")

# The mean assignment probabilities of a fit as its element `assignment`:
# `mean`, the means in the order the core sums them, shaped and named, by
# haplotype, source and pool or by pool animal and source.
assignment_summary <- function(data, mean, pools) {
  UseMethod("assignment_summary")
}

# The fit of this type of data: `fit`, the assembled fit of class
# "msa_bayes", with the class and the results derived from its draws that
# this type adds.
finished_fit <- function(data, fit) UseMethod("finished_fit")

# The baseline's leave-one-out assignment: a list of the probabilities
# (a matrix animals x sources, columns named by source), the animals' `id`
# and true `source`, the reporting units the data define (`groups`, NULL
# for none), and every animal's log predictive probability (`loglik`) and
# z-score (`z`) under its most probable source, the animal taken out of
# its own source's sample.
self_assign_parts <- function(data, allele_prior, threads) {
  UseMethod("self_assign_parts")
}

self_assign_parts.default <- function(data, allele_prior, threads) {
  abort_not_msa_data()
}

# The baseline of msa_assess() as animals: the checked `data` (in the form
# assess_data() takes), the `sources`' names, the source of every animal
# (`source_of`) and the reporting units the data define (`groups`, NULL
# for none).
baseline_animals <- function(data) UseMethod("baseline_animals")

baseline_animals.default <- function(data) abort_not_msa_data()

# The arguments of msa_assess() that reach its fits for this type of data
# only, checked, as a named list.
assess_fit_args <- function(data, allele_prior) UseMethod("assess_fit_args")

# The data of one fit of msa_assess(): the baseline `b` (assess_baseline())
# without the animals `removed`, and the animals `mixture` as its one pool.
# msa_assess() gives `removed` only when it holds more than the mixture.
assess_data <- function(b, mixture, removed = mixture) {
  UseMethod("assess_data", b$data)
}

# The sources' frequencies that msa_bias_correct() simulates from: their
# posterior means given the baseline alone under the prior of `fit`.
baseline_frequencies <- function(fit) UseMethod("baseline_frequencies", fit$data)

# The data of one simulation of msa_bias_correct(): the baseline of
# `data`, with every pool replaced by a mixture of its size drawn at the
# source proportions `simulated` (sources x pools) from `frequencies`.
simulated_mixtures <- function(data, simulated, frequencies) {
  UseMethod("simulated_mixtures")
}

# Pool j of checked data as data of its one pool, with the same sources
# and the same classes, for a fit with separate source frequencies.
pool_data <- function(data, j) UseMethod("pool_data")

# The sums of the assignment probabilities of a chain of every pool apart
# (`sums`, pool after pool, each as a one-pool chain of pool_data() gives
# it) in the order a chain of all pools gives them.
merged_assignment <- function(data, sums) UseMethod("merged_assignment")
