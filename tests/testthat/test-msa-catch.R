# msa_catch() and msa_stratify(): numbers of animals by source and unit
# from the contributions and the catches, pool by pool and summed over the
# strata of fisheries.

three_strata_data <- pools_data(
  cbind(w1 = c(2L, 1L, 0L), w2 = c(0L, 1L, 3L), w3 = c(1L, 1L, 1L)),
  matrix(c(3L, 1L, 0L, 0L, 1L, 3L), 3,
         dimnames = list(c("a", "b", "c"), c("x", "y"))))

# Two chains of three draws of three pools: w1's contributions of x and y,
# then w2's, then w3's.
hand_strata_fit <- function() {
  fit_by_hand(three_strata_data, list(
    rbind(c(0.8, 0.2, 0.1, 0.9, 0.5, 0.5), c(0.6, 0.4, 0.5, 0.5, 0.3, 0.7),
          c(0.7, 0.3, 0.2, 0.8, 0.9, 0.1)),
    rbind(c(1.0, 0.0, 0.3, 0.7, 0.4, 0.6), c(0.5, 0.5, 0.25, 0.75, 0.2, 0.8),
          c(0.9, 0.1, 0.6, 0.4, 0.5, 0.5))))
}

test_that("an exact catch multiplies every draw of the contributions", {
  fit <- hand_strata_fit()
  theta <- contribution_draws(fit)
  catch <- c(w1 = 1000, w2 = 250, w3 = 40)
  cases <- list(named = catch, reordered = catch[c(3, 1, 2)],
                unnamed = unname(catch))
  for (name in names(cases)) {
    out <- msa_catch(fit, cases[[name]], level = 0.5)
    expect_s3_class(out, "msa_catch")
    for (j in names(catch)) {
      expect_equal(out$draws$sources[[j]], catch[[j]] * theta[[j]],
                   tolerance = 0, info = name)
    }
    expect_null(out$draws$units)
    s <- out$summary
    expect_identical(s$pool, rep(names(catch), each = 2))
    expect_identical(s$name, rep(c("x", "y"), 3))
    expect_identical(unique(s$by), "source")
    expect_equal(s$estimate[3], mean(250 * theta$w2[, "x"]), info = name)
    expect_equal(s$upper[6], unname(stats::quantile(40 * theta$w3[, "y"], 0.75)),
                 info = name)
  }
  # Reporting units add their sources up draw by draw.
  out <- msa_catch(fit, catch, groups = c(x = "both", y = "both"))
  expect_equal(out$draws$units$w2[, "both"], rep(250, 6))
  expect_identical(out$summary$by, rep(c("source", "source", "unit"), 3))
  expect_output(print(out), "By reporting unit:")
})

test_that("one stratum with an exact catch is the catch times its draws", {
  fit <- hand_strata_fit()
  theta <- contribution_draws(fit)
  out <- msa_stratify(fit, c(w1 = 1000, w2 = 250, w3 = 40),
                      strata = list(first = "w1", third = "w3"))
  expect_s3_class(out, "msa_stratify")
  expect_identical(out$totals$first$sources, 1000 * theta$w1)
  expect_identical(out$totals$third$sources, 40 * theta$w3)
  expect_equal(out$proportions$third$sources, theta$w3, tolerance = 1e-15)
})

test_that("strata are summed draw by draw, weighted by their catches", {
  fit <- hand_strata_fit()
  theta <- contribution_draws(fit)
  catch <- c(w1 = 1000, w2 = 250, w3 = 40)
  forms <- list(
    list = list(spring = c("w1", "w2"), summer = "w3"),
    labels = c("spring", "spring", "summer"),
    named_labels = c(w3 = "summer", w2 = "spring", w1 = "spring"))
  spring <- 1000 * theta$w1 + 250 * theta$w2
  for (name in names(forms)) {
    out <- msa_stratify(fit, catch, strata = forms[[name]], level = 0.5)
    expect_identical(out$strata, list(spring = c("w1", "w2"), summer = "w3"),
                     info = name)
    expect_equal(out$totals$spring$sources, spring, info = name)
    expect_equal(out$proportions$spring$sources, spring / 1250, info = name)
    s <- out$summary
    row <- s$fishery == "spring" & s$quantity == "proportion" & s$name == "x"
    # The spread comes from the strata's draws, not from their means alone.
    expect_equal(s$sd[row], stats::sd(spring[, "x"] / 1250), info = name)
    expect_gt(s$sd[row], 0)
  }
  # Pools in no fishery need no catch and no coefficient of variation.
  out <- msa_stratify(fit, c(w2 = 250, w3 = 40), strata = list(late = c("w2", "w3")))
  expect_equal(out$totals$late$sources, 250 * theta$w2 + 40 * theta$w3)
  uncertain <- msa_stratify(fit, c(w2 = 250, w3 = 40), cv = c(w3 = 0.5, w2 = 0),
                            strata = list(late = c("w2", "w3")), seed = 1)
  expect_identical(uncertain$cv, c(w2 = 0, w3 = 0.5))
  expect_true(all(uncertain$catch_draws[, "w2"] == 250))
  expect_false(any(uncertain$catch_draws[, "w3"] == 40))
  # By default all pools make one fishery.
  all <- msa_stratify(fit, catch)
  expect_equal(all$totals$total$sources, spring + 40 * theta$w3)
  expect_output(print(all), "Fishery 'total': 1,290 animals")
})

test_that("numbers divided by their total over the pools are the destinations", {
  fit <- hand_strata_fit()
  sizes <- c(w1 = 1000, w2 = 250, w3 = 40)
  numbers <- msa_catch(fit, sizes)$draws$sources
  destinations <- msa_destinations(fit, sizes)$draws
  for (source in c("x", "y")) {
    by_pool <- vapply(numbers, function(n) n[, source], numeric(6))
    expect_equal(by_pool / rowSums(by_pool), destinations[[source]])
  }
})

test_that("an uncertain catch is lognormal with the catch as its mean", {
  draws <- brelmora:::catch_draws(c(a = 500, b = 80, c = 10), c(a = 0.2, b = 0, c = 1),
                                  200000, seed = 4)
  expect_equal(unname(colMeans(draws)), c(500, 80, 10), tolerance = 0.01)
  expect_equal(unname(apply(draws, 2, sd) / colMeans(draws)), c(0.2, 0, 1),
               tolerance = 0.03)
  expect_true(all(draws[, "b"] == 80))
  expect_equal(mean(log(draws[, "a"])), log(500) - log1p(0.04) / 2, tolerance = 1e-3)

  fit <- hand_strata_fit()
  set.seed(9)
  before <- .Random.seed
  one <- msa_catch(fit, c(1000, 250, 40), cv = 0.3, seed = 7)
  expect_identical(.Random.seed, before)
  expect_identical(msa_catch(fit, c(1000, 250, 40), cv = 0.3, seed = 7), one)
  expect_false(identical(msa_catch(fit, c(1000, 250, 40), cv = 0.3, seed = 8)$catch_draws,
                         one$catch_draws))
  expect_equal(one$draws$sources$w2, one$catch_draws[, "w2"] * contribution_draws(fit)$w2)
  # The same seed gives the same catches in the fisheries' sums.
  strata <- msa_stratify(fit, c(1000, 250, 40), cv = 0.3, strata = c("f", "f", "f"),
                         seed = 7)
  expect_identical(strata$catch_draws, one$catch_draws)
  expect_equal(strata$proportions$f$sources,
               Reduce(`+`, one$draws$sources) / rowSums(one$catch_draws))
})

test_that("a fishery of four strata of known composition is recovered", {
  contributions <- cbind(w1 = c(0.6, 0.3, 0.1, 0, 0, 0),
                         w2 = c(0.2, 0.2, 0.3, 0.3, 0, 0),
                         w3 = c(0, 0, 0.2, 0.2, 0.3, 0.3),
                         w4 = c(0.05, 0.05, 0.1, 0.1, 0.3, 0.4))
  groups <- c("A", "A", "B", "B", "C", "C")
  g <- msa_sim_genotypes(sources = 6, loci = 25, alleles = 6, source_size = 60,
                         pool_size = 150, contributions = contributions,
                         groups = groups, seed = 11)
  data <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id",
                        group = "group")
  fit <- msa_bayes(data, chains = 2, burnin = 200, draws = 500, seed = 3,
                   model = "conditional", progress = FALSE)
  catch <- c(w1 = 5000, w2 = 2000, w3 = 8000, w4 = 1000)
  out <- msa_stratify(fit, catch, cv = 0.05, strata = list(season = names(catch)),
                      level = 0.95, seed = 2)
  true_numbers <- as.vector(contributions %*% catch)
  unit_numbers <- tapply(true_numbers, groups, sum)
  s <- out$summary
  check <- function(quantity, by, truth) {
    rows <- s[s$quantity == quantity & s$by == by, ]
    expect_identical(rows$name, names(truth))
    expect_true(all(rows$lower <= truth & truth <= rows$upper),
                info = paste(quantity, by))
  }
  check("number", "unit", unit_numbers)
  check("proportion", "unit", unit_numbers / sum(catch))
  check("proportion", "source", stats::setNames(true_numbers / sum(catch),
                                                data$sources))
  # Units by default from the genotypes' group column, also in msa_catch().
  units <- msa_catch(fit, catch)$summary
  expect_identical(units$name[units$by == "unit" & units$pool == "w3"], c("A", "B", "C"))
})

test_that("bad catches, coefficients of variation, strata and fits are refused", {
  fit <- hand_strata_fit()
  ml <- msa_ml(example_data())
  catch <- c(w1 = 10, w2 = 5, w3 = 1)
  cases <- list(
    bad(msa_catch, list(fit, c(10, 5)), "argument", "catch", "one number per pool"),
    bad(msa_catch, list(fit, c(10, -5, 1)), "argument", "catch", "from 0"),
    bad(msa_catch, list(fit, c(10, NA, 1)), "argument", "catch", "from 0"),
    bad(msa_catch, list(fit, "10"), "argument", "catch", "numeric vector"),
    bad(msa_catch, list(fit, c(w1 = 10, w2 = 5, w9 = 1)), "argument", "catch",
        "'w9', not a pool"),
    bad(msa_catch, list(fit, c(w1 = 10, w2 = 5)), "argument", "catch",
        "no number for pool 'w3'"),
    bad(msa_catch, list(fit, c(w1 = 10, w1 = 5, w3 = 1)), "argument", "catch", "twice"),
    bad(msa_catch, list(fit, catch, cv = -0.1), "argument", "cv", "from 0"),
    bad(msa_catch, list(fit, catch, cv = c(0.1, 0.2)), "argument", "cv", "one per pool"),
    bad(msa_catch, list(fit, catch, cv = c(w1 = 0.1, w2 = 0.1, w8 = 0)), "argument",
        "cv", "'w8', not a pool"),
    bad(msa_catch, list(fit, catch, groups = c(x = "A")), "argument", "groups"),
    bad(msa_catch, list(fit, catch, level = 1), "argument", "level"),
    bad(msa_catch, list(ml, 10), "argument", "fit", "maximum-likelihood fit"),
    bad(msa_catch, list(list(), 10), "argument", "fit"),
    bad(msa_stratify, list(ml, 10), "argument", "fit", "maximum-likelihood fit"),
    bad(msa_stratify, list(fit, catch, strata = list(a = c("w1", "w5"))), "argument",
        "strata", "'w5', not a pool"),
    bad(msa_stratify, list(fit, catch, strata = list(a = c("w1", "w2"), b = "w2")),
        "argument", "strata", "pool 'w2' in more than one fishery"),
    bad(msa_stratify, list(fit, catch, strata = list(a = "w1", b = character())),
        "argument", "strata", "no pools"),
    bad(msa_stratify, list(fit, catch, strata = list("w1", "w2")), "argument",
        "strata", "named list"),
    bad(msa_stratify, list(fit, catch, strata = list(a = "w1", a = "w2")), "argument",
        "strata", "twice"),
    bad(msa_stratify, list(fit, catch, strata = c("a", "b")), "argument", "strata",
        "2 fisheries for 3 pools"),
    bad(msa_stratify, list(fit, catch, strata = c(w1 = "a", w4 = "b")), "argument",
        "strata", "'w4', not a pool"),
    bad(msa_stratify, list(fit, c(w1 = 10), strata = list(a = c("w1", "w2"))),
        "argument", "catch", "no number for pool 'w2'"),
    bad(msa_stratify, list(fit, catch, cv = c(w1 = 0.1), strata = list(a = c("w1", "w2"))),
        "argument", "cv", "no number for pool 'w2'"),
    bad(msa_stratify, list(fit, c(0, 0, 3), strata = list(a = c("w1", "w2"), b = "w3")),
        "argument", "catch", "fishery 'a' no animals"))
  expect_bad_cases(cases)
  expect_generator_untouched(cases)
})
