# The samplers' entries allocate R objects as they build their results; one
# left unprotected while another allocation runs is collected and the fit
# crashes or returns garbage, but only when a collection happens to fall
# there. Under gctorture() every allocation collects, so such an object
# fails at once. Only the entry's calls run under it, to keep this quick.

tortured <- function(method) {
  force(method)
  function(...) {
    gctorture(TRUE)
    on.exit(gctorture(FALSE))
    method(...)
  }
}

# fit(args) with every call of a sampler's entry under gctorture().
fit_under_torture <- function(fit, args) {
  ns <- asNamespace("brelmora")
  local_mocked_bindings(
    core_run.chain_problem_counts = tortured(ns$core_run.chain_problem_counts),
    core_run.chain_problem_genotypes = tortured(ns$core_run.chain_problem_genotypes),
    .package = "brelmora")
  do.call(fit, args)
}

test_that("the samplers' entries keep every object they build protected", {
  counts <- example_data()
  sources <- colnames(counts$sources)
  sizes <- matrix(seq_along(sources) - mean(seq_along(sources)), ncol = 1,
                  dimnames = list(sources, "size"))
  g <- msa_sim_genotypes(sources = 3, loci = 4, source_size = 10, pool_size = 8,
                         seed = 4)
  genotypes <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
  cases <- list(
    independent = list(data = counts),
    conditional = list(data = counts, model = "conditional", keep_frequencies = TRUE),
    hierarchical = list(data = counts, contrib_prior = msa_hierarchical()),
    covariates = list(data = counts, contrib_prior = msa_covariates(sizes)),
    genotypes = list(data = genotypes),
    genotypes_full = list(data = genotypes, model = "full",
                          contrib_prior = msa_hierarchical()))
  for (name in names(cases)) {
    args <- c(cases[[name]], list(burnin = 2, draws = 2, chains = 1, seed = 3,
                                  progress = FALSE))
    plain <- do.call(msa_bayes, args)
    expect_identical(fit_under_torture(msa_bayes, args), plain, info = name)
    # update() reads the chain's state back in and writes it anew.
    expect_identical(fit_under_torture(update, list(plain, draws = 2)),
                     update(plain, draws = 2), info = name)
  }
})
