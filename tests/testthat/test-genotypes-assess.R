# Simulated mixtures drawn from the baseline.

count_baseline <- function() msa_data(msa_example$pool, msa_example$sources)
units_of_example <- c(north = "N", east = "N", south = "S", west = "S")

expect_sensible_assessment <- function(a, nsim, units) {
  expect_s3_class(a, "msa_assess")
  sims <- a$simulations
  expect_identical(names(sims), c("sim", "group", "true", "realised",
                                  "estimate", "lower", "upper", "covered"))
  expect_identical(sims$sim, rep(seq_len(nsim), each = length(units)))
  expect_identical(sims$group, rep(units, nsim))
  expect_equal(as.vector(tapply(sims$true, sims$sim, sum)), rep(1, nsim))
  expect_equal(as.vector(tapply(sims$realised, sims$sim, sum)), rep(1, nsim))
  expect_equal(as.vector(tapply(sims$estimate, sims$sim, sum)), rep(1, nsim))
  expect_true(all(sims$lower <= sims$estimate & sims$estimate <= sims$upper))
  expect_identical(sims$covered, sims$lower <= sims$true & sims$true <= sims$upper)
  expect_identical(a$summary$group, units)
  by_unit <- split(sims, factor(sims$group, units))
  expect_equal(a$summary$bias,
               unname(vapply(by_unit, function(u) mean(u$estimate - u$true), 0)))
  expect_equal(a$summary$rmse,
               unname(vapply(by_unit, function(u) sqrt(mean((u$estimate - u$true)^2)), 0)))
  expect_equal(a$summary$coverage,
               unname(vapply(by_unit, function(u) mean(u$covered), 0)))
}

test_that("count data: mixtures run, repeat from the seed, on cores too", {
  set.seed(9)
  before <- .Random.seed
  a <- msa_assess(count_baseline(), nsim = 3, size = 30, draws = 100, seed = 4,
                  groups = units_of_example)
  expect_identical(.Random.seed, before)
  expect_sensible_assessment(a, 3, c("N", "S"))
  expect_identical(msa_assess(count_baseline(), nsim = 3, size = 30,
                              draws = 100, seed = 4, groups = units_of_example),
                   a)
  skip_on_os("windows")
  expect_identical(msa_assess(count_baseline(), nsim = 3, size = 30,
                              draws = 100, seed = 4, groups = units_of_example,
                              cores = 2), a)
  other <- msa_assess(count_baseline(), nsim = 3, size = 30, draws = 100,
                      seed = 5, groups = units_of_example)
  expect_false(identical(other$simulations$true, a$simulations$true))
})

test_that("given proportions are the truth of every mixture", {
  a <- msa_assess(count_baseline(), nsim = 2, size = 40, draws = 100, seed = 1,
                  proportions = c(S = 0.25, N = 0.75), groups = units_of_example,
                  model = "full")
  expect_equal(a$simulations$true, rep(c(0.75, 0.25), 2))
  expect_identical(a$settings$model, "full")
  # Each source of a unit gives about half of the unit's animals.
  expect_true(all(abs(a$simulations$realised - a$simulations$true) < 0.3))
})

test_that("bad assessment arguments are refused", {
  d <- count_baseline()
  expect_bad_cases(list(
    bad(msa_assess, list(d, size = 227), "argument", "size", "at most 226"),
    bad(msa_assess, list(d, nsim = 0), "argument", "nsim"),
    bad(msa_assess, list(d, proportions = c(0.5, 0.5)), "argument",
        "proportions", "4 reporting units"),
    bad(msa_assess, list(d, proportions = c(N = 0.5, X = 0.5),
                         groups = units_of_example), "argument", "proportions"),
    bad(msa_assess, list(d, model = "other"), "argument", "model"),
    bad(msa_assess, list(d, groups = c(north = "N")), "argument", "groups")))
})

test_that("genotype baselines: mixtures run, repeat from the seed, leave the pools out", {
  g <- msa_sim_genotypes(sources = 3, loci = 8, source_size = 30,
                         pool_size = 20, groups = c("u", "u", "v"), seed = 6)
  d <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), group = "group",
                     id = "id")
  a <- msa_assess(d, nsim = 3, size = 25, draws = 100, seed = 2)
  expect_sensible_assessment(a, 3, c("u", "v"))
  expect_identical(msa_assess(d, nsim = 3, size = 25, draws = 100, seed = 2), a)
  full <- msa_assess(d, nsim = 2, size = 25, draws = 100, seed = 2,
                     model = "full", allele_prior = msa_allele_prior("empirical"))
  expect_sensible_assessment(full, 2, c("u", "v"))
  expect_identical(full$simulations$true, a$simulations$true[1:4])
})

test_that("a mixture animal leaves the baseline of its fit", {
  g <- msa_sim_genotypes(sources = 2, loci = 3, source_size = 4, pool_size = 0,
                         seed = 1)
  d <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
  b <- brelmora:::assess_baseline(d, NULL)
  fit_data <- brelmora:::assess_data(b, c(2L, 7L))
  expect_identical(fit_data$pool_id, d$source_id[c(2, 7)])
  expect_identical(fit_data$source_id, d$source_id[-c(2, 7)])
  expect_identical(fit_data$source_counts,
                   brelmora:::allele_counts(d$source_alleles[-c(2, 7), ],
                                            d$source_of[-c(2, 7)], d))
  expect_identical(sum(fit_data$source_counts) + 12L, sum(d$source_counts))
})

test_that("further arguments reach the fits, except those the simulation sets", {
  d <- count_baseline()
  one <- msa_assess(d, nsim = 1, size = 20, draws = 50, seed = 3)
  two <- msa_assess(d, nsim = 1, size = 20, draws = 50, seed = 3, chains = 2,
                    burnin = 100)
  expect_identical(two$simulations$true, one$simulations$true)
  expect_false(identical(two$simulations$estimate, one$simulations$estimate))
})
