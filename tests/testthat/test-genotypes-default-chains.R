# The default chains of a genotype fit: four, whatever the number of
# sources, the first at even contributions and the others at draws of the
# contributions' prior from their own streams; haplotype counts keep one
# chain per source.

default_chain_genotypes <- function(R) {
  g <- msa_sim_genotypes(sources = R, loci = 6, pool_size = 40,
                         source_size = 20, seed = R)
  msa_genotypes(g, "sample", "type", loci = 5:ncol(g))
}

# Chain k's contributions where it starts: the core's state after a call of
# no sweeps by the chain's start rule on the chain's stream.
chain_start_of <- function(fit, k) {
  run_start <- function(fit, k) {
    problem <- chain_problem(fit$data, fit$settings)
    saved <- save_rng()
    on.exit(restore_rng(saved))
    use_stream(chain_streams(fit$settings$seed, k)[[k]])
    run <- core_run(problem, list(total = 0, burnin = 0, thin = 1,
                                  adapt = TRUE),
                    fit$settings$starts[k], NULL)
    as.vector(run$last$theta)
  }
  environment(run_start) <- asNamespace("brelmora")
  run_start(fit, k)
}

# A Dirichlet draw of shapes `alpha` from chain k's stream, as R draws it.
stream_dirichlet <- function(seed, k, alpha) {
  saved <- brelmora:::save_rng()
  on.exit(brelmora:::restore_rng(saved))
  brelmora:::use_stream(brelmora:::chain_streams(seed, k)[[k]])
  g <- stats::rgamma(length(alpha), alpha)
  g / sum(g)
}

cases <- list(list(R = 2, prior = c(3, 1)),
              list(R = 12, prior = NULL))
for (case in cases) {
  test_that(sprintf("a genotype fit of %d sources runs 4 chains from dispersed starts by default",
                    case$R), {
    d <- default_chain_genotypes(case$R)
    fit <- msa_bayes(d, burnin = 30, draws = 40, contrib_prior = case$prior,
                     seed = 7, progress = FALSE)
    expect_identical(fit$settings$chains, 4L)
    expect_identical(fit$settings$starts, c(0L, -1L, -1L, -1L))
    expect_identical(coda::nchain(fit$contributions), 4L)
    expect_length(fit$last, 4L)

    alpha <- if (is.null(case$prior)) rep(1 / case$R, case$R) else case$prior
    expect_equal(chain_start_of(fit, 1), rep(1 / case$R, case$R),
                 tolerance = 1e-6)
    starts <- lapply(2:4, function(k) chain_start_of(fit, k))
    for (k in 2:4) {
      expect_equal(starts[[k - 1]], stream_dirichlet(7, k, alpha),
                   tolerance = 1e-5, info = sprintf("chain %d", k))
    }
    # Each draws its own start, away from the even one.
    expect_false(isTRUE(all.equal(starts[[1]], starts[[2]])))
    expect_false(isTRUE(all.equal(starts[[2]], starts[[3]])))
    expect_gt(max(abs(starts[[1]] - 1 / case$R)), 0.01)

    expect_output(suppressWarnings(print(fit)), paste(
      "4 chains of 40 draws.*\nStarts: chain 1 at even contributions;",
      "chains 2-4 at draws of the contributions' prior\n"))
    s <- suppressWarnings(summary(fit))
    expect_equal(nrow(s), case$R)
    expect_true(all(is.finite(s$rhat)))
    expect_true(all(s$rhat > 0))

    again <- msa_bayes(d, burnin = 30, draws = 40, contrib_prior = case$prior,
                       seed = 7, progress = FALSE)
    expect_identical(again$contributions, fit$contributions)
    longer <- update(fit, draws = 5, progress = FALSE)
    expect_identical(coda::nchain(longer$contributions), 4L)
    expect_identical(coda::niter(longer$contributions), 45L)
  })
}

test_that("given chains of genotypes and default chains of counts start on one source each", {
  fit <- msa_bayes(default_chain_genotypes(3), chains = 5, burnin = 5,
                   draws = 5, seed = 1, progress = FALSE)
  expect_identical(fit$settings$starts, c(1L, 2L, 3L, 1L, 2L))
  expect_equal(chain_start_of(fit, 2), c(0.025, 0.95, 0.025), tolerance = 1e-6)

  counts <- msa_bayes(msa_data(msa_example$pool, msa_example$sources),
                      burnin = 5, draws = 5, seed = 1, progress = FALSE)
  R <- ncol(msa_example$sources)
  expect_identical(counts$settings$chains, R)
  expect_identical(counts$settings$starts, seq_len(R))
  expect_output(suppressWarnings(print(counts)),
                "\nStarts: chains 1-4 at 0.95 on one source each\n")
})
