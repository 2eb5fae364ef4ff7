# Bootstrap of the maximum-likelihood fit: what a replicate is, that it does
# not depend on where it runs, and that its intervals cover.

boot_contrib <- c(A = 0.5, B = 0.3, C = 0.2)
boot_freq <- matrix(c(0.60, 0.25, 0.10, 0.05,
                      0.10, 0.60, 0.20, 0.10,
                      0.05, 0.15, 0.30, 0.50), nrow = 4,
                    dimnames = list(paste0("h", 1:4), names(boot_contrib)))
boot_data <- msa_sim(boot_contrib, boot_freq, pool_size = 60,
                     source_sizes = 40, seed = 5)

# The samples of replicate b, drawn here as the bootstrap should draw them.
redrawn <- function(data, seed, b) {
  with_stream(chain_stream(seed, b), function() {
    data$pool[] <- as.integer(msa_rmultinom(1, sum(data$pool), as.vector(data$pool)))
    for (r in seq_len(ncol(data$sources))) {
      data$sources[, r] <- as.integer(msa_rmultinom(1, sum(data$sources[, r]),
                                                    data$sources[, r]))
    }
    data
  })
}

test_that("a replicate is the fit to samples redrawn on its own stream", {
  boot <- msa_boot(boot_data, nboot = 6, model = "full", seed = 9,
                   progress = FALSE)
  for (b in c(1, 6)) {
    replicate_data <- redrawn(boot_data, 9, b)
    expect_equal(colSums(replicate_data$sources), colSums(boot_data$sources))
    expect_false(identical(replicate_data, boot_data))
    expect_identical(boot$replicates[b, ],
                     coef(msa_ml(replicate_data, se = FALSE)), label = b)
  }
  expect_identical(boot$fit, msa_ml(boot_data))
  expect_identical(boot$settings, list(nboot = 6L, model = "full",
                                       seed = 9L))
})

test_that("the replicates do not depend on where they run", {
  serial <- msa_boot(boot_data, nboot = 13, seed = 4, progress = FALSE)
  skip_on_os("windows")
  expect_identical(msa_boot(boot_data, nboot = 13, seed = 4, cores = 2),
                   serial)
  cl <- tryCatch(parallel::makeCluster(2), error = function(e) NULL)
  skip_if(is.null(cl), "a socket cluster cannot start here")
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  expect_identical(msa_boot(boot_data, nboot = 13, seed = 4, cl = cl), serial)
})

test_that("the seed comes from the session's generator, which is left as it was", {
  set.seed(21)
  first <- msa_boot(boot_data, nboot = 3, model = "conditional", progress = FALSE)
  set.seed(21)
  second <- msa_boot(boot_data, nboot = 3, model = "conditional", progress = FALSE)
  expect_identical(first, second)
  set.seed(22)
  before <- .Random.seed
  msa_boot(boot_data, nboot = 3, model = "conditional", seed = 1, progress = FALSE)
  expect_identical(.Random.seed, before)
  expect_identical(RNGkind()[1], "Mersenne-Twister")
})

test_that("intervals and summaries are the quantiles of the replicates", {
  boot <- msa_boot(boot_data, nboot = 100, model = "conditional", seed = 2,
                   progress = FALSE)
  ci <- confint(boot, level = 0.8)
  expect_identical(dimnames(ci), list(c("A", "B", "C"), c("10 %", "90 %")))
  expect_equal(ci["B", ], stats::quantile(boot$replicates[, "B"], c(0.1, 0.9)),
               ignore_attr = TRUE)
  s <- summary(boot, level = 0.8)
  expect_identical(names(s), c("source", "estimate", "se", "median", "lower",
                               "upper"))
  expect_equal(s$se, unname(apply(boot$replicates, 2, stats::sd)))
  expect_equal(s$median, unname(apply(boot$replicates, 2, stats::median)))
  expect_equal(s$upper, unname(ci[, 2]))
  expect_equal(s$estimate, unname(coef(boot$fit)))
  e <- msa_estimates(boot, level = 0.8)
  expect_equal(e$lower, unname(ci[, 1]))
  expect_output(print(boot), "100 of 100 replicates used")
})

test_that("replicates that fail are left out with a warning", {
  rows <- cbind(matrix(c(0.5, 0.3, 0.2, NA, NA, NA, 0.4, 0.4, 0.2,
                         0.6, 0.2, 0.2), ncol = 3, byrow = TRUE),
                converged = c(1, 0, 1, 0), dropped = 0)
  fit <- msa_ml(boot_data, model = "conditional")
  expect_warning(boot <- brelmora:::boot_result(fit, rows, "conditional", 1L, 4L),
                 "2 of 4 bootstrap fits failed or did not converge",
                 class = "brelmora_warning_convergence")
  expect_identical(boot$converged, c(TRUE, FALSE, TRUE, FALSE))
  expect_true(all(is.na(boot$replicates[4, ])))
  expect_warning(s <- summary(boot), "rest on 2 bootstrap replicates",
                 class = "brelmora_warning_data")
  expect_equal(s$median, c(0.45, 0.35, 0.2))
  expect_output(print(s), "2 of 4 replicates used")
})

test_that("conditional replicates leave out pool individuals no resampled source holds", {
  # Haplotype r is seen once, in one source sample, and often in the pool.
  sources <- matrix(c(20, 10, 1,
                      5, 25, 0), nrow = 3,
                    dimnames = list(c("p", "q", "r"), c("X", "Y")))
  data <- msa_data(c(p = 15, q = 15, r = 4), sources, quiet = TRUE)
  boot <- msa_boot(data, nboot = 60, model = "conditional", seed = 3,
                   progress = FALSE)
  lost <- boot$dropped > 0
  # The source sample loses its one r with probability (1 - 1/31)^31.
  expect_true(any(lost) && !all(lost))
  b <- which(lost)[1]
  replicate_data <- redrawn(data, 3, b)
  expect_identical(sum(replicate_data$sources["r", ]), 0L)
  expect_identical(boot$dropped[b], as.double(replicate_data$pool["r", 1]))
  replicate_data$pool["r", 1] <- 0L
  expect_identical(boot$replicates[b, ],
                   coef(msa_ml(replicate_data, model = "conditional", se = FALSE)))
  expect_true(all(boot$converged))
  expect_true(all(is.finite(boot$replicates)))
})

test_that("bootstrap intervals cover the truth at close to their level", {
  fit <- function(d) msa_boot(d, nboot = 100, model = "conditional", seed = 1,
                              progress = FALSE)
  study <- msa_sim_study(boot_contrib, boot_freq, pool_size = 60,
                         source_sizes = 40, nsim = 25, fit = fit, level = 0.9,
                         seed = 8)
  # 25 intervals per source at 90%: about 22.5 expected to hold the truth;
  # below 17 would be more than three standard deviations short.
  expect_true(all(study$table$coverage >= 17 / 25), info = format(study$table))
  expect_true(all(study$table$coverage <= 1))
  # The mean of 25 estimates is within three of its standard errors.
  expect_true(all(abs(study$table$bias) < 3 * study$table$rmse / sqrt(25)),
              info = format(study$table))
})

test_that("the replicates come as a long data frame", {
  boot <- msa_boot(boot_data, nboot = 5, seed = 6, progress = FALSE)
  long <- as.data.frame(boot)
  expect_identical(names(long), c("replicate", "source", "value"))
  expect_identical(nrow(long), 5L * 3L)
  expect_identical(long$replicate, rep(1:5, times = 3))
  expect_identical(long$source, rep(c("A", "B", "C"), each = 5))
  expect_identical(long$value, as.vector(boot$replicates))
  expect_identical(long$value[long$source == "B"], unname(boot$replicates[, "B"]))
})

test_that("a sample too large for the multinomial deviate is refused before any work", {
  big <- boot_data
  big$sources[, "A"] <- c(.Machine$integer.max, .Machine$integer.max, 1L, 1L)
  fits <- 0
  suppressMessages(trace(brelmora:::native_ml_fit, function() fits <<- fits + 1,
                         print = FALSE, where = asNamespace("brelmora")))
  on.exit(suppressMessages(untrace(brelmora:::native_ml_fit,
                                   where = asNamespace("brelmora"))))
  err <- expect_error(msa_boot(big, nboot = 2, seed = 1, progress = FALSE),
                      "at most 2147483647 individuals; too large: A",
                      class = "brelmora_error_data")
  expect_identical(err$argument, "data")
  expect_identical(fits, 0)
})

test_that("intervals need two replicates that converged and warn below 100", {
  fit <- msa_ml(boot_data, model = "conditional")
  # Replicate rows as boot_result() takes them: contributions, converged,
  # dropped.
  replicates <- function(n, converged = rep(1, n)) {
    values <- t(vapply(seq_len(n), function(b) c(0.5, 0.3, 0.2) + 0.01 * b * c(1, -1, 0), numeric(3)))
    cbind(values, converged = converged, dropped = 0)
  }
  boot_of <- function(rows) {
    suppressWarnings(brelmora:::boot_result(fit, rows, "conditional", 1L, nrow(rows)))
  }
  # A bootstrap of one replicate, as msa_boot() made before it refused
  # nboot = 1, and one whose replicates all failed but one.
  too_few <- list(one = boot_of(replicates(1)),
                  one_converged = boot_of(replicates(5, c(0, 1, 0, 0, 0))))
  for (name in names(too_few)) {
    for (call in list(function(b) confint(b), function(b) summary(b))) {
      err <- expect_error(call(too_few[[name]]), "need at least 2 bootstrap replicates",
                          class = "brelmora_error_data", label = name)
      expect_identical(err$argument, "object", label = name)
    }
    err <- expect_error(msa_estimates(too_few[[name]]), "'fit' has 1",
                        class = "brelmora_error_data")
    expect_identical(err$argument, "fit")
  }
  # Two replicates give an interval of positive width, with a warning.
  two <- boot_of(replicates(2))
  expect_warning(ci <- confint(two), "rest on 2 bootstrap replicates",
                 class = "brelmora_warning_data")
  # (C is the same in both.)
  expect_true(all(ci[c("A", "B"), 2] > ci[c("A", "B"), 1]))
  # The count is that of the replicates used: 100 of which one failed warn.
  expect_warning(summary(boot_of(replicates(100, c(0, rep(1, 99))))),
                 "rest on 99 bootstrap replicates", class = "brelmora_warning_data")
  expect_no_warning(confint(boot_of(replicates(100))))
  expect_no_warning(msa_estimates(boot_of(replicates(100))))
})

test_that("msa_boot refuses fewer than two replicates before any fit", {
  for (nboot in c(1, 0)) {
    err <- expect_error(msa_boot(boot_data, nboot = nboot, seed = 1, progress = FALSE),
                        "'nboot' must be a single whole number at least 2",
                        class = "brelmora_error_argument")
    expect_identical(err$argument, "nboot")
  }
  expect_warning(boot <- msa_boot(boot_data, nboot = 2, model = "conditional",
                                  seed = 1, progress = FALSE), NA)
  expect_warning(expect_output(print(boot), "2 of 2 replicates used"),
                 "rest on 2 bootstrap replicates", class = "brelmora_warning_data")
})
