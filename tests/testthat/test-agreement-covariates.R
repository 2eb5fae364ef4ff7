# The posterior of msa_bayes under msa_covariates() against JAGS's on the
# same model (bench/jags/covariates.jags) on a tiny case: the posterior
# means of the contributions, the coefficients and the concentration agree
# within their Monte Carlo error, from the effective sample sizes of both.
# The same criterion rejects fits of a wrong model: the covariates' sign
# turned, the pair covariate of one pool given to another (a mean share
# computed from the wrong row), or the prior's default settings in place
# of those given. The seeds are fixed, so the outcome is too.
# bench/covariates_jags.R runs longer chains on a larger case.

# Prior settings away from the defaults, so that each must reach the
# sampler to agree.
covariate_case <- list(hyper = c(shape = 3, rate = 0.2, sd = 1.5),
                       limit = 4)

# JAGS's run, made once for the tests of this file.
covariate_reference <- local({
  made <- NULL
  function(h) {
    if (is.null(made)) {
      sim <- h$simulate_covariate_pools(H = 5, R = 4, M = 3, pool_size = 50,
                                        source_size = 30, seed = 11,
                                        beta = c(size = 1, distance = -1))
      jags <- h$run_jags_covariates(sim, chains = 2, burnin = 500,
                                    draws = 15000, thin = 3, seed = 12,
                                    hyper = covariate_case$hyper)
      made <<- list(sim = sim, jags = jags)
    }
    made
  }
})

fit_covariates <- function(h, sim, covariates = sim$covariates,
                           hyper = covariate_case$hyper) {
  h$run_brelmora_covariates(sim, chains = 2, burnin = 500, draws = 4000,
                            seed = 13, hyper = hyper, covariates = covariates)
}

test_that("msa_bayes with msa_covariates agrees with JAGS", {
  h <- jags_helpers("covariates_jags.R")
  ref <- covariate_reference(h)
  compared <- h$compare_covariate_fits(fit_covariates(h, ref$sim), ref$jags)
  expect_setequal(compared$parameter,
                  c(paste(rep(c("P1", "P2", "P3"), each = 4),
                          sprintf("S%02d", 1:4), sep = ":"),
                    "beta:size", "beta:distance", "concentration"))
  expect_true(all(abs(compared$z) < covariate_case$limit),
              info = paste(utils::capture.output(print(compared, digits = 3)),
                           collapse = "\n"))
})

test_that("the agreement criterion rejects fits of a wrong covariate model", {
  h <- jags_helpers("covariates_jags.R")
  ref <- covariate_reference(h)
  sizes <- ref$sim$covariates[[1]]
  distances <- ref$sim$covariates[[2]]
  # Every pool gets the distances of the next one.
  next_pool <- c(P1 = "P2", P2 = "P3", P3 = "P1")
  wrong <- list(
    negated = list(covariates = list(transform(sizes, size = -size),
                                     transform(distances, distance = -distance))),
    shifted = list(covariates = list(sizes, transform(
      distances, pool = unname(next_pool[pool])))),
    default_prior = list(hyper = c(shape = 2, rate = 0.1, sd = 1)))
  for (name in names(wrong)) {
    case <- list(covariates = ref$sim$covariates, hyper = covariate_case$hyper)
    case[names(wrong[[name]])] <- wrong[[name]]
    fit <- fit_covariates(h, ref$sim, case$covariates, case$hyper)
    compared <- h$compare_covariate_fits(fit, ref$jags)
    expect_gte(max(abs(compared$z)), covariate_case$limit, label = name)
  }
})
