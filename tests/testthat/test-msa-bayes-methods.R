# summary(), print(), plot() and as.mcmc.list() of a Bayesian fit, and the
# fit's credible intervals against known contributions.

converged <- local({
  fit <- NULL
  function() {
    if (is.null(fit)) fit <<- fast_fit(example_data(), burnin = 500, draws = 1000, seed = 1)
    fit
  }
})

test_that("summary pools the chains of every source", {
  fit <- converged()
  s <- expect_no_warning(summary(fit))
  expect_s3_class(s, "summary.msa_bayes")
  expect_equal(names(s), c("source", "estimate", "sd", "median", "lower",
                           "upper", "rhat", "ess"))
  expect_equal(s$source, c("north", "east", "south", "west"))
  pooled <- do.call(rbind, lapply(fit$contributions, as.matrix))
  expect_equal(nrow(pooled), 4000)
  expect_equal(s$estimate, unname(colMeans(pooled)))
  expect_equal(s$sd, unname(apply(pooled, 2, sd)))
  expect_equal(s$median, unname(apply(pooled, 2, median)))
  expect_equal(s$lower, unname(apply(pooled, 2, quantile, 0.025)))
  expect_equal(s$upper, unname(apply(pooled, 2, quantile, 0.975)))
  expect_true(all(s$rhat > 0.99 & s$rhat < 1.1))
  expect_true(all(s$ess > 100 & s$ess <= 4000 * 1.5))
  narrow <- summary(fit, level = 0.5)
  expect_equal(attr(narrow, "level"), 0.5)
  expect_true(all(narrow$lower > s$lower & narrow$upper < s$upper))
})

test_that("R-hat is missing with one chain", {
  s <- summary(fast_fit(small_data(), chains = 1, burnin = 5, draws = 20, seed = 2))
  expect_true(all(is.na(s$rhat)))
  expect_true(all(is.finite(s$ess)))
})

test_that("summary warns of the sources whose chains disagree", {
  fit <- converged()
  # Two chains of the same spread in every source, but in east the second
  # sits higher.
  set.seed(4)
  chain <- function(shift) {
    m <- matrix(runif(400 * 4, 0, 0.05), 400, 4,
                dimnames = list(NULL, colnames(fit$contributions[[1]])))
    m[, "east"] <- m[, "east"] + shift
    coda::mcmc(m)
  }
  fit$contributions <- coda::mcmc.list(chain(0), chain(0.3))
  fit$settings$chains <- 2
  fit$last <- fit$last[1:2]
  warned <- tryCatch(summary(fit), warning = function(w) w)
  expect_s3_class(warned, c("brelmora_warning_convergence", "brelmora_warning",
                            "warning", "condition"), exact = TRUE)
  expect_match(conditionMessage(warned), "have not converged for east \\(R-hat")
  expect_identical(warned$sources, "east")
  s <- suppressWarnings(summary(fit))
  expect_gt(s$rhat[s$source == "east"], 1.1)
  expect_true(all(s$rhat[s$source != "east"] < 1.1))

  # Chains from dispersed starts after too few sweeps.
  expect_warning(summary(fast_fit(example_data(), burnin = 0, draws = 3, seed = 1)),
                 "have not converged", class = "brelmora_warning_convergence")
})

test_that("print shows the settings and the summary", {
  out <- capture.output(print(converged()))
  expect_match(out[1], "10 haplotypes, 4 sources, 1 pool$")
  expect_match(out[2], "^full model, independent Dirichlet contributions")
  expect_match(out[3], "4 chains of 1000 draws \\(burn-in 500, thinning 1, seed 1\\)")
  expect_true(any(grepl("^ *west ", out)))
})

test_that("plot draws the intervals into a file", {
  file <- tempfile(fileext = ".png")
  grDevices::png(file)
  result <- plot(converged(), level = 0.9)
  grDevices::dev.off()
  expect_identical(result, converged())
  expect_gt(file.size(file), 1000)
})

test_that("plot marks known contributions by source name", {
  fit <- converged()
  grDevices::png(tempfile(fileext = ".png"))
  on.exit(grDevices::dev.off())
  expect_silent(plot(fit, truth = rev(msa_example$contributions)))
  expect_error(plot(fit, truth = c(0.5, 0.5)), "one number per source",
               class = "brelmora_error_argument")
  expect_error(plot(fit, truth = c(a = 0.4, b = 0.3, c = 0.2, d = 0.1)),
               "names of 'truth' must be the names of the sources",
               class = "brelmora_error_argument")
})

test_that("as.mcmc.list gives each set of chains", {
  fit <- fast_fit(small_data(), burnin = 1, draws = 4, seed = 3,
                  keep_frequencies = TRUE)
  expect_identical(coda::as.mcmc.list(fit), fit$contributions)
  expect_identical(coda::as.mcmc.list(fit, "frequencies"), fit$frequencies)
  expect_error(coda::as.mcmc.list(fit, "other"), "'what' must be one of",
               class = "brelmora_error_argument")
  # The hierarchical prior's draws, and none without it.
  linked <- fast_fit(small_data(), burnin = 1, draws = 4, seed = 3,
                     contrib_prior = msa_hierarchical())
  expect_identical(coda::as.mcmc.list(linked, "hyper"), linked$hyper)
  expect_identical(coda::nchain(linked$hyper), 2L)
  expect_error(coda::as.mcmc.list(fit, "hyper"), "hierarchical prior",
               class = "brelmora_error_argument")
})

test_that("credible intervals cover the contributions the data came from", {
  set.seed(20)
  H <- 8
  freqs <- cbind(a = c(45, 35, 5, 5, 4, 2, 2, 2), b = c(2, 2, 45, 35, 5, 5, 4, 2),
                 c = c(2, 2, 4, 5, 5, 2, 45, 35))
  freqs <- sweep(freqs, 2, colSums(freqs), "/")
  truths <- list(c(0.6, 0.3, 0.1), c(0.2, 0.2, 0.6))
  for (truth in truths) {
    sources <- sapply(1:3, function(r) rmultinom(1, 150, freqs[, r]))
    dimnames(sources) <- list(haplotype = paste0("H", 1:H), source = colnames(freqs))
    pool <- setNames(as.integer(rmultinom(1, 300, freqs %*% truth)), paste0("H", 1:H))
    fit <- fast_fit(as_msa_data(pool, sources), burnin = 500, draws = 1000, seed = 9)
    s <- summary(fit)
    expect_true(all(s$lower <= truth & truth <= s$upper),
                info = paste(truth, collapse = " "))
    # Informative, not merely wide.
    expect_true(all(s$upper - s$lower < 0.3))
    expect_true(all(abs(s$estimate - truth) < 0.1))
  }
})

test_that("coef and confint give the posterior means and equal-tailed intervals", {
  d <- small_data()
  # Two chains of five draws of the north contribution; south is the rest.
  north <- list(c(0.10, 0.40, 0.35, 0.20, 0.90), c(0.55, 0.05, 0.60, 0.30, 0.25))
  frequencies <- matrix(1 / 3, 5, 6)
  fit <- fit_by_hand(d, lapply(north, function(x) cbind(x, 1 - x)),
                     list(frequencies, frequencies))
  pooled <- unlist(north)
  expect_equal(coef(fit), c(north = mean(pooled), south = 1 - mean(pooled)))
  # Type 7 quantiles of the ten pooled draws: the p quantile lies at order
  # statistic 1 + 9 p.
  sorted <- sort(pooled)
  at <- function(p) {
    k <- 1 + 9 * p
    sorted[floor(k)] + (k - floor(k)) * (sorted[ceiling(k)] - sorted[floor(k)])
  }
  for (level in c(0.95, 0.5)) {
    tail <- (1 - level) / 2
    ci <- confint(fit, level = level)
    expect_identical(dimnames(ci),
                     list(c("north", "south"),
                          sprintf("%s %%", format(100 * c(tail, 1 - tail),
                                                  trim = TRUE))))
    expect_equal(unname(ci["north", ]), c(at(tail), at(1 - tail)))
    expect_equal(unname(ci["south", ]), 1 - c(at(1 - tail), at(tail)))
  }
  expect_identical(confint(fit, "south"), confint(fit)["south", , drop = FALSE])
  expect_identical(confint(fit, 1), confint(fit)["north", , drop = FALSE])
  # They agree with the summary and with msa_estimates().
  s <- summary(fit, level = 0.8)
  expect_equal(unname(coef(fit)), s$estimate)
  expect_equal(unname(confint(fit, level = 0.8)), cbind(s$lower, s$upper))
  expect_equal(msa_estimates(fit, level = 0.8)$upper, s$upper)
})
