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
