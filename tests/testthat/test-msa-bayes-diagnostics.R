# R-hat, effective sample sizes and the convergence warning of a Bayesian
# fit for quantities that do not vary or that stand still within a chain.

test_that("a reporting unit that holds every source has no R-hat, no ESS and no warning", {
  g <- msa_sim_genotypes(sources = 3, loci = 4, groups = c("a", "a", "a"),
                         contributions = c(0.5, 0.3, 0.2), source_size = 20,
                         pool_size = 20, seed = 3)
  genotypes <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
                             group = "group", id = "id")
  fit <- fast_fit(genotypes, burnin = 20, draws = 30, seed = 1)
  # The unit's draws are 1 up to the rounding of the single-precision
  # contributions they add up.
  unit <- unlist(lapply(fit$groups, as.vector))
  expect_true(all(abs(unit - 1) < 1e-6))
  s <- expect_no_warning(summary(fit))
  units <- attr(s, "groups")
  expect_identical(units$group, "a")
  expect_identical(units$rhat, NA_real_)
  expect_identical(units$ess, NA_real_)
  # The sources still have both.
  expect_true(all(is.finite(s$rhat) & is.finite(s$ess)))
  expect_output(print(s), "a +1.000 +0.000 +1.000 +1.000 +1.000 +NA +NA")
})

test_that("the convergence warning advises update() only for chains that can move", {
  data <- example_data()
  set.seed(5)
  spread <- function(n, centre) centre + runif(n, -0.02, 0.02)
  chain <- function(north, east) {
    cbind(north = north, east = east, south = spread(length(north), 0.2),
          west = spread(length(north), 0.1))
  }
  n <- 200
  cases <- list(
    list(what = "a source that stands still in one chain",
         chains = list(chain(rep(0.4, n), spread(n, 0.3)),
                       chain(spread(n, 0.5), spread(n, 0.3))),
         stuck = "north", slow = character()),
    list(what = "chains apart but moving",
         chains = list(chain(spread(n, 0.4), spread(n, 0.3)),
                       chain(spread(n, 0.6), spread(n, 0.3))),
         stuck = character(), slow = "north"),
    list(what = "a source that does not vary at all",
         chains = list(chain(rep(0.4, n), spread(n, 0.3)),
                       chain(rep(0.4, n), spread(n, 0.3))),
         stuck = character(), slow = character()))
  for (case in cases) {
    fit <- fit_by_hand(data, case$chains)
    warnings <- list()
    s <- withCallingHandlers(summary(fit), warning = function(w) {
      warnings[[length(warnings) + 1L]] <<- w
      invokeRestart("muffleWarning")
    })
    for (w in warnings) {
      expect_s3_class(w, "brelmora_warning_convergence")
    }
    named <- function(stuck) {
      unlist(lapply(warnings, function(w) if (identical(w$stuck, stuck)) w$sources))
    }
    expect_identical(as.character(named(TRUE)), case$stuck, info = case$what)
    expect_identical(as.character(named(FALSE)), case$slow, info = case$what)
    for (w in warnings) {
      advises <- grepl("update()", conditionMessage(w), fixed = TRUE)
      expect_identical(advises, identical(w$stuck, FALSE), info = case$what)
    }
    if (identical(case$what, "a source that does not vary at all")) {
      expect_identical(s$rhat[1], NA_real_)
      expect_identical(s$ess[1], NA_real_)
    }
  }
})
