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

# A baseline whose first source has one animal, as genotypes.
small_first_source <- function() {
  g <- msa_sim_genotypes(sources = 3, loci = 6, source_size = c(1, 10, 20),
                         pool_size = 0, seed = 8)
  msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
}

test_that("proportions by source are every source's truth, the units' their sums", {
  by_source <- c(north = 0.5, east = 0, south = 0.3, west = 0.2)
  a <- msa_assess(count_baseline(), nsim = 3, size = 40, draws = 100, seed = 2,
                  proportions = by_source, groups = units_of_example)
  expect_sensible_assessment(a, 3, c("N", "S"))
  s <- a$source_simulations
  expect_identical(names(s), c("sim", "source", "group", "true", "realised",
                               "estimate", "lower", "upper", "covered"))
  expect_identical(s$source, rep(names(by_source), 3))
  expect_identical(s$group, unname(rep(units_of_example, 3)))
  expect_equal(s$true, rep(unname(by_source), 3))
  expect_equal(a$simulations$true, rep(c(0.5, 0.5), 3))
  # The zero share gives no animal; the units are the sums of their sources.
  expect_identical(s$realised[s$source == "east"], c(0, 0, 0))
  sums <- function(column) as.vector(tapply(s[[column]], list(s$group, s$sim), sum))
  expect_equal(sums("realised"), a$simulations$realised)
  expect_equal(sums("estimate"), a$simulations$estimate)
  expect_identical(s$covered, s$lower <= s$true & s$true <= s$upper)
  expect_identical(a$source_summary$source, names(by_source))
  expect_equal(a$source_summary$bias,
               as.vector(tapply(s$estimate - s$true, factor(s$source, names(by_source)),
                                mean)))
})

test_that("a list of scenarios runs each as its own call would, with a scenario column", {
  d <- count_baseline()
  scenarios <- list(north = c(N = 0.9, S = 0.1),
                    west = c(north = 0, east = 0, south = 0, west = 1))
  a <- msa_assess(d, nsim = 2, size = 30, draws = 100, seed = 7,
                  proportions = scenarios, groups = units_of_example)
  alone <- msa_assess(d, nsim = 2, size = 30, draws = 100, seed = 7,
                      proportions = scenarios$north, groups = units_of_example)
  expect_identical(names(a$simulations), c("scenario", names(alone$simulations)))
  expect_identical(a$simulations$scenario, rep(c("north", "west"), each = 4))
  first <- a$simulations[a$simulations$scenario == "north", -1]
  rownames(first) <- NULL
  expect_identical(first, alone$simulations)
  expect_identical(a$simulations$sim, rep(rep(1:2, each = 2), 2))
  expect_equal(a$simulations$true[5:8], c(0, 1, 0, 1))
  expect_identical(a$summary$scenario, rep(c("north", "west"), each = 2))
  expect_identical(a$summary$group, rep(c("N", "S"), 2))
  expect_equal(a$summary$bias[1:2], alone$summary$bias)
  expect_identical(a$source_summary$scenario, rep(c("north", "west"), each = 4))
  expect_identical(a$source_simulations$realised[a$source_simulations$scenario == "west" &
                                                 a$source_simulations$source == "west"],
                   c(1, 1))
  unnamed <- msa_assess(d, nsim = 1, size = 30, draws = 50, seed = 7,
                        proportions = unname(scenarios), groups = units_of_example)
  expect_identical(unique(unnamed$simulations$scenario), c("1", "2"))
})

test_that("a held-out fraction draws the mixture from the held-out animals, all of them leaving the fit", {
  d <- small_first_source()
  b <- brelmora:::assess_baseline(d, NULL)
  # One animal holds none out; 20% of 10 and of 20 are 2 and 4.
  expect_identical(brelmora:::held_out_counts(b, 0.2), c(0L, 2L, 4L))
  expect_identical(brelmora:::held_out_counts(b, 0.99), c(0L, 9L, 19L))
  set.seed(1)
  drawn <- brelmora:::assess_mixture(b, wanted = c(3L, 5L, 1L), holdout = 0.2)
  expect_identical(drawn$taken, c(0L, 2L, 1L))
  expect_identical(tabulate(b$source_of[drawn$removed], 3), c(0L, 2L, 4L))
  expect_true(all(drawn$mixture %in% drawn$removed))
  expect_identical(tabulate(b$source_of[drawn$mixture], 3), drawn$taken)
  fit_data <- brelmora:::assess_data(b, drawn$mixture, drawn$removed)
  expect_identical(fit_data$pool_id, d$source_id[drawn$mixture])
  expect_identical(fit_data$source_id, d$source_id[-drawn$removed])
  # Through msa_assess: the source of one animal can give none.
  expect_warning(
    a <- msa_assess(d, nsim = 3, size = 6, draws = 60, seed = 3, holdout = 0.2),
    class = "brelmora_warning_data")
  s <- a$source_simulations
  expect_identical(s$realised[s$source == "S1"], c(0, 0, 0))
  expect_identical(a$settings$holdout, 0.2)
  expect_match(paste(capture.output(print(a)), collapse = "\n"),
               "20% of every source's animals")
  expect_identical(msa_assess(d, nsim = 3, size = 6, draws = 60, seed = 3,
                              holdout = 0.2) |> suppressWarnings(), a)
})

test_that("bad scenarios and holdouts are refused, naming the argument", {
  d <- count_baseline()
  expect_bad_cases(list(
    bad(msa_assess, list(d, holdout = 0), "argument", "holdout"),
    bad(msa_assess, list(d, holdout = 1), "argument", "holdout"),
    bad(msa_assess, list(d, holdout = "loo"), "argument", "holdout"),
    bad(msa_assess, list(d, holdout = c(0.1, 0.2)), "argument", "holdout"),
    bad(msa_assess, list(d, holdout = NA_real_), "argument", "holdout"),
    bad(msa_assess, list(d, proportions = list()), "argument", "proportions"),
    bad(msa_assess, list(d, proportions = list(NULL)), "argument", "proportions"),
    bad(msa_assess, list(d, proportions = list(c(north = 0.5, east = 0.5, south = 0,
                                                 west = 0.5)),
                         groups = units_of_example),
        "argument", "proportions", "by source"),
    bad(msa_assess, list(d, proportions = list(c(N = 1, S = 0), c(N = 2, S = -1)),
                         groups = units_of_example), "argument", "proportions"),
    # 10% of 80, 60, 50 and 40 animals.
    bad(msa_assess, list(d, size = 24, holdout = 0.1), "argument", "size",
        "at most 23")))
})

test_that("on a small baseline of alike sources the held-out design tells the error of fresh mixtures", {
  # 10 sources of 10 fish at 100 loci, their frequencies close to one shared
  # set; mixtures of 20 fish.
  set.seed(1)
  frequencies <- lapply(1:100, function(l) {
    shared <- rgamma(4, 1)
    vapply(1:10, function(r) {
      g <- rgamma(4, 300 * shared / sum(shared))
      g / sum(g)
    }, numeric(4))
  })
  rows <- msa_sim_genotypes(sources = 10, loci = 100, source_size = 10,
                            pool_size = 0, frequencies = frequencies, seed = 1)
  loci <- 5:ncol(rows)
  baseline <- msa_genotypes(rows, "sample", "type", loci = loci, id = "id")
  rmse <- function(a) sqrt(mean((a$simulations$estimate - a$simulations$true)^2))
  assess <- function(holdout) {
    suppressWarnings(msa_assess(baseline, nsim = 10, size = 20, draws = 200,
                                seed = 3, holdout = holdout))
  }
  by_mixture <- assess("mixture")
  held_out <- assess(0.3)
  # Fresh mixtures: new fish of the same truths, fitted against the whole
  # baseline.
  fresh <- vapply(1:10, function(k) {
    truth <- by_mixture$simulations$true[by_mixture$simulations$sim == k]
    mix <- msa_sim_genotypes(sources = 10, loci = 100, source_size = 1,
                             pool_size = 20, frequencies = frequencies,
                             contributions = truth, seed = 100 + k)
    mix <- mix[mix$type == "pool", ]
    mix$id <- paste0("m", seq_len(nrow(mix)))
    data <- msa_genotypes(rbind(rows, mix), "sample", "type", loci = loci,
                          id = "id", quiet = TRUE)
    fit <- msa_bayes(data, draws = 200, burnin = 100, chains = 1, seed = k,
                     progress = FALSE)
    colMeans(as.matrix(fit$contributions[[1]])) - truth
  }, numeric(10))
  fresh_rmse <- sqrt(mean(fresh^2))
  expect_lt(abs(rmse(held_out) / fresh_rmse - 1), 0.25)
  expect_lt(abs(rmse(held_out) - fresh_rmse), abs(rmse(by_mixture) - fresh_rmse))
})
