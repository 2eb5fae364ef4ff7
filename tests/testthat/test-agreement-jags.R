# The posterior of msa_bayes against JAGS's on the same many-to-many model
# (bench/jags/), on three small pools: the posterior means of every pool's
# contributions, and under the hierarchical prior of the concentration and
# the mean, agree within their Monte Carlo error, taken from the effective
# sample sizes of both. The seeds are fixed, so the outcome is too.
# bench/validate_jags.R runs longer chains on a larger case.

agreement_cases <- list(
  list(prior = "independent", model = "full", prior_scale = 1,
       contrib_prior = NULL, hyper = NULL),
  list(prior = "independent", model = "conditional", prior_scale = 2,
       contrib_prior = c(2, 1, 0.5), hyper = NULL),
  list(prior = "hierarchical", model = "full", prior_scale = 1,
       contrib_prior = NULL, hyper = c(shape = 2, rate = 0.1)),
  list(prior = "hierarchical", model = "conditional", prior_scale = 0.5,
       contrib_prior = NULL, hyper = c(shape = 4, rate = 0.5)))

for (case in agreement_cases) {
  test_that(sprintf("msa_bayes agrees with JAGS: %s prior, %s model",
                    case$prior, case$model), {
    h <- jags_helpers()
    sim <- h$simulate_pools(H = 5, R = 3, M = 3, pool_size = 60,
                            source_size = 30, seed = 14)
    run <- function(sampler, chains, draws, seed) {
      sampler(sim, case$prior, case$model, chains = chains, burnin = 500,
              draws = draws, seed = seed, prior_scale = case$prior_scale,
              contrib_prior = case$contrib_prior, hyper = case$hyper)
    }
    ours <- run(h$run_brelmora, chains = 4, draws = 5000, seed = 7)
    jags <- run(h$run_jags, chains = 2, draws = 12000, seed = 8)
    compared <- h$compare_posteriors(ours$contributions, jags$contributions)
    if (case$prior == "hierarchical") {
      compared <- rbind(compared, h$compare_posteriors(ours$hyper, jags$hyper))
    }
    expect_setequal(compared$parameter[seq_len(9)],
                    paste(rep(c("P1", "P2", "P3"), each = 3),
                          c("S01", "S02", "S03"), sep = ":"))
    expect_true(all(abs(compared$z) < 4),
                info = paste(utils::capture.output(print(compared, digits = 3)),
                             collapse = "\n"))
  })
}
