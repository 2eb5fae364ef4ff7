# Three sources with well separated haplotype frequencies: h4 is never seen
# in source A, h5 only in source C.
sim_contrib <- c(A = 0.5, B = 0.3, C = 0.2)
sim_freq <- cbind(A = c(0.7, 0.2, 0.1, 0, 0),
                  B = c(0.1, 0.7, 0, 0.2, 0),
                  C = c(0.1, 0, 0.2, 0.2, 0.5))
rownames(sim_freq) <- paste0("h", 1:5)

# Counts of every haplotype of the truth, 0 for those the data dropped; a
# matrix of counts gives those of its first column.
all_haplotypes <- function(counts, haplotypes) {
  if (is.matrix(counts)) counts <- stats::setNames(counts[, 1], rownames(counts))
  out <- stats::setNames(integer(length(haplotypes)), haplotypes)
  out[names(counts)] <- counts
  out
}

test_that("msa_sim gives samples of the asked sizes with their truth", {
  d <- msa_sim(sim_contrib, sim_freq, pool_size = 60,
               source_sizes = c(30, 40, 50), seed = 1, pool_only = "keep")
  expect_s3_class(d, "msa_data")
  expect_identical(sum(d$pool), 60L)
  expect_identical(colSums(d$sources), c(A = 30, B = 40, C = 50))
  expect_identical(d$truth$contributions, sim_contrib)
  expect_identical(unname(d$truth$frequencies), unname(sim_freq))
  expect_identical(dimnames(d$truth$frequencies),
                   list(haplotype = rownames(sim_freq), source = c("A", "B", "C")))
  recycled <- msa_sim(sim_contrib, sim_freq, 60, 25, seed = 1)
  expect_identical(unname(colSums(recycled$sources)), c(25, 25, 25))
})

test_that("simulated data go through print and msa_bayes", {
  d <- msa_sim(sim_contrib, sim_freq, 40, 30, seed = 2)
  expect_output(print(d), "Mixed stock data: [0-9]+ haplotypes, 3 source samples")
  fit <- msa_bayes(d, burnin = 5, draws = 5, seed = 1, progress = FALSE)
  expect_s3_class(fit, "msa_bayes")
  expect_identical(fit$data$truth, d$truth)
})

test_that("the pool and source counts follow their multinomial laws", {
  n <- 1000
  sims <- msa_sim(sim_contrib, sim_freq, pool_size = 20, source_sizes = 10,
                  nsim = n, seed = 3, pool_only = "keep")
  haplotypes <- rownames(sim_freq)
  pool <- sapply(sims, function(d) all_haplotypes(d$pool, haplotypes))
  p <- as.vector(sim_freq %*% sim_contrib)
  expect_true(all(abs(rowMeans(pool) - 20 * p) < 4 * sqrt(20 * p * (1 - p) / n)))
  for (r in colnames(sim_freq)) {
    counts <- sapply(sims, function(d) all_haplotypes(d$sources[, r], haplotypes))
    q <- sim_freq[, r]
    expect_true(all(abs(rowMeans(counts) - 10 * q) <= 4 * sqrt(10 * q * (1 - q) / n)))
  }
})

test_that("pool individuals come only from contributing sources", {
  sims <- msa_sim(c(A = 1, B = 0, C = 0), sim_freq, 50, 20, nsim = 100,
                  seed = 4, pool_only = "keep")
  pool <- sapply(sims, function(d) all_haplotypes(d$pool, rownames(sim_freq)))
  expect_true(all(pool[c("h4", "h5"), ] == 0))
  q <- sim_freq[, "A"]
  expect_true(all(abs(rowMeans(pool) - 50 * q) <= 4 * sqrt(50 * q * (1 - q) / 100)))
})

test_that("the truth keeps the haplotypes that the data drop", {
  freq <- rbind(sim_freq, h6 = 0)
  d <- msa_sim(sim_contrib, freq, 50, 20, seed = 5)
  expect_identical(rownames(d$truth$frequencies), paste0("h", 1:6))
  expect_false("h6" %in% rownames(d$pool))
  expect_true("h6" %in% d$dropped$absent)
})

test_that("haplotypes seen only in the pool are dropped or kept as asked", {
  # Source samples of one individual leave most haplotypes unseen.
  args <- list(sim_contrib, sim_freq, pool_size = 30, source_sizes = 1,
               nsim = 20, seed = 6)
  dropped <- do.call(msa_sim, c(args, pool_only = "drop"))
  kept <- do.call(msa_sim, c(args, pool_only = "keep"))
  removed <- vapply(dropped, function(d) sum(d$dropped$pool_only), numeric(1))
  expect_true(any(removed > 0))
  for (i in seq_along(dropped)) {
    expect_identical(sum(dropped[[i]]$pool) + removed[i], 30)
    expect_identical(sum(kept[[i]]$pool), 30L)
    expect_identical(kept[[i]]$sources[rownames(dropped[[i]]$sources), ],
                     dropped[[i]]$sources)
  }
})

test_that("a seed gives its own stream and leaves the session's generator alone", {
  set.seed(10, kind = "Mersenne-Twister")
  before <- .Random.seed
  a <- msa_sim(sim_contrib, sim_freq, 40, 20, nsim = 3, seed = 7)
  expect_identical(.Random.seed, before)
  expect_identical(RNGkind()[1], "Mersenne-Twister")
  expect_identical(msa_sim(sim_contrib, sim_freq, 40, 20, nsim = 3, seed = 7), a)
  expect_identical(msa_sim(sim_contrib, sim_freq, 40, 20, seed = 7), a[[1]])
  expect_length(a, 3)
  expect_false(identical(a[[1]]$pool, a[[2]]$pool) &&
                 identical(a[[2]]$pool, a[[3]]$pool))
  expect_false(identical(msa_sim(sim_contrib, sim_freq, 40, 20, seed = 8), a[[1]]))
})

test_that("without a seed the session's stream drives the simulation", {
  set.seed(12)
  a <- msa_sim(sim_contrib, sim_freq, 40, 20)
  after <- .Random.seed
  set.seed(12)
  expect_identical(msa_sim(sim_contrib, sim_freq, 40, 20), a)
  expect_identical(.Random.seed, after)
  expect_false(identical(msa_sim(sim_contrib, sim_freq, 40, 20), a))
})

test_that("sources and haplotypes are named from contrib, freq or by default", {
  d <- msa_sim(unname(sim_contrib), unname(sim_freq), 30, 20, seed = 1)
  expect_identical(names(d$truth$contributions), c("S1", "S2", "S3"))
  expect_identical(rownames(d$truth$frequencies), paste0("H", 1:5))
  expect_identical(colnames(d$sources), c("S1", "S2", "S3"))
  # Named columns in another order are matched to contrib by name.
  shuffled <- msa_sim(sim_contrib, sim_freq[, c("C", "A", "B")], 30, 20, seed = 1)
  expect_identical(shuffled$truth$frequencies,
                   msa_sim(sim_contrib, sim_freq, 30, 20, seed = 1)$truth$frequencies)
  from_columns <- msa_sim(unname(sim_contrib), sim_freq, 30, 20, seed = 1)
  expect_identical(from_columns$truth$contributions, sim_contrib)
})

test_that("msa_estimates of a Bayesian fit gives the posterior means and intervals", {
  fit <- fit_by_hand(small_data(),
                     list(rbind(c(0.2, 0.8), c(0.4, 0.6)),
                          rbind(c(0.6, 0.4), c(0.8, 0.2))),
                     list(random_proportions(2, 6), random_proportions(2, 6)))
  est <- msa_estimates(fit, level = 0.5)
  expect_identical(names(est), c("source", "estimate", "median", "lower", "upper"))
  expect_identical(est$source, c("north", "south"))
  expect_equal(est$estimate, c(0.5, 0.5))
  expect_equal(est$median, c(0.5, 0.5))
  # Quartiles of 0.2, 0.4, 0.6, 0.8 (R's default quantile type).
  expect_equal(est$lower, c(0.35, 0.35))
  expect_equal(est$upper, c(0.65, 0.65))
  expect_identical(attr(est, "level"), 0.5)
  wide <- msa_estimates(fit)
  expect_true(all(wide$lower < est$lower & wide$upper > est$upper))
})

# A fitting function that hands out given estimates and intervals, one data
# set after another, through a class with its own msa_estimates method. The
# rows come back in reverse source order, which the study must undo.
registerS3method("msa_estimates", "canned_fit", function(fit, level = 0.95, ...) {
  data.frame(source = rev(names(fit$estimate)), estimate = rev(fit$estimate),
             lower = rev(fit$lower), upper = rev(fit$upper),
             stringsAsFactors = FALSE)
}, envir = asNamespace("brelmora"))

canned_fits <- function(estimate, lower, upper) {
  i <- 0
  seen <- list()
  fit <- function(data) {
    i <<- i + 1
    seen[[i]] <<- data
    structure(list(estimate = estimate[i, ], lower = lower[i, ],
                   upper = upper[i, ]), class = "canned_fit")
  }
  list(fit = fit, seen = function() seen)
}

test_that("msa_sim_study works out bias, RMSE, coverage and width", {
  by_row <- function(...) matrix(c(...), 4, 3, byrow = TRUE,
                                 dimnames = list(NULL, c("A", "B", "C")))
  estimate <- by_row(0.6, 0.3, 0.1,
                     0.4, 0.2, 0.4,
                     0.5, 0.4, 0.1,
                     0.7, 0.1, 0.2)
  # Truth 0.5, 0.3, 0.2. The third interval of A starts and the second of
  # B ends on the truth, which counts as holding it.
  lower <- by_row(0.55, 0.2, 0,
                  0.25, 0.1, 0.3,
                  0.5, 0.35, 0,
                  0.65, 0, 0.1)
  upper <- by_row(0.65, 0.4, 0.2,
                  0.55, 0.3, 0.5,
                  0.6, 0.45, 0.2,
                  0.75, 0.2, 0.3)
  canned <- canned_fits(estimate, lower, upper)
  study <- msa_sim_study(sim_contrib, sim_freq, 40, 20, nsim = 4,
                         fit = canned$fit, seed = 3)
  expect_s3_class(study, "msa_sim_study")
  tab <- study$table
  expect_identical(tab$source, c("A", "B", "C"))
  expect_equal(tab$truth, c(0.5, 0.3, 0.2))
  expect_equal(tab$mean, c(0.55, 0.25, 0.2))
  expect_equal(tab$bias, c(0.05, -0.05, 0))
  expect_equal(tab$rmse, sqrt(c(0.06, 0.06, 0.06) / 4))
  expect_equal(tab$coverage, c(0.5, 0.5, 0.75))
  expect_equal(tab$width, c(0.15, 0.175, 0.2))
  expect_identical(study$estimates, estimate)
  expect_identical(study$lower, lower)
  expect_identical(study$upper, upper)
  expect_identical(study$settings$nsim, 4L)
  expect_identical(study$settings$source_sizes, c(20L, 20L, 20L))
  # The fits saw the data sets that msa_sim makes from the same seed.
  expect_identical(canned$seen(), msa_sim(sim_contrib, sim_freq, 40, 20,
                                          nsim = 4, seed = 3))
  expect_identical(tab$intervals, c(4, 4, 4))
  expect_output(print(study), "Simulation study: 4 data sets, pool of 40")

  # A fit without an interval for a source: coverage and width come from
  # the intervals there are.
  lower[2, "C"] <- NA
  gap <- msa_sim_study(sim_contrib, sim_freq, 40, 20, nsim = 4,
                       fit = canned_fits(estimate, lower, upper)$fit, seed = 3)
  expect_equal(gap$table$coverage, c(0.5, 0.5, 1))
  expect_equal(gap$table$width, c(0.15, 0.175, 0.2))
  expect_identical(gap$table$intervals, c(4, 4, 3))
  expect_equal(gap$table$bias, tab$bias)
})

test_that("msa_sim_study recovers the truth with Bayesian fits", {
  fit <- function(d) msa_bayes(d, chains = 2, burnin = 200, draws = 400,
                               seed = 1, progress = FALSE)
  study <- msa_sim_study(sim_contrib, sim_freq, pool_size = 150,
                         source_sizes = 80, nsim = 40, fit = fit, seed = 1)
  # Over 40 data sets the root mean square errors are about 0.1, so the
  # mean estimates are within about 0.02 of their expectation.
  expect_true(all(abs(study$table$bias) < 0.06))
  expect_true(all(study$table$rmse < 0.15))
  expect_true(all(study$table$coverage >= 0.8))
  expect_true(all(study$table$width > 0.1 & study$table$width < 0.5))
  again <- msa_sim_study(sim_contrib, sim_freq, pool_size = 150,
                         source_sizes = 80, nsim = 2, fit = fit, seed = 1)
  expect_identical(again$estimates, study$estimates[1:2, ])
})

test_that("a failing fit is reported with its data set", {
  boom_on_third <- local({
    i <- 0
    function(d) {
      i <<- i + 1
      if (i == 3) stop("boom")
      structure(list(estimate = sim_contrib, lower = sim_contrib,
                     upper = sim_contrib), class = "canned_fit")
    }
  })
  cases <- list(
    list(fit = boom_on_third, error = "simulated data set 3: boom"),
    list(fit = function(d) list(),
         error = "simulated data set 1: msa_estimates() has no method for an object of class 'list'"),
    list(fit = function(d) {
      structure(list(estimate = c(A = 1, B = 0, D = 0), lower = 0, upper = 1),
                class = "canned_fit")
    }, error = "simulated data set 1: the estimates must name each source once (A, B, C)"),
    list(fit = function(d) structure(list(), class = "odd_estimates"),
         error = "simulated data set 1: msa_estimates() of the fit must give a data frame"),
    # An error of the package keeps its kind.
    list(fit = function(d) {
      d$pool[] <- 0L
      msa_ml(d)
    }, error = "simulated data set 1: the pool sample of 'data' is empty",
    kind = "data"))
  registerS3method("msa_estimates", "odd_estimates", function(fit, level, ...) {
    list(source = "A")
  }, envir = asNamespace("brelmora"))
  for (case in cases) {
    kind <- if (is.null(case$kind)) "argument" else case$kind
    error <- expect_error(msa_sim_study(sim_contrib, sim_freq, 30, 20, nsim = 4,
                                        fit = case$fit, seed = 1),
                          case$error, fixed = TRUE,
                          class = paste0("brelmora_error_", kind))
    expect_identical(error$argument, "fit")
  }
})

test_that("a data set left without pool individuals is named in the error", {
  # One pool individual and one individual per source sample: half of the
  # time the pool's haplotype is not in the sample of A and is dropped.
  freq <- cbind(A = c(0.5, 0.5, 0), B = c(0, 0, 1))
  expect_error(msa_sim(c(A = 1, B = 0), freq, 1, 1, nsim = 20, seed = 1),
               "simulated data set [0-9]+: no pool individuals remain",
               class = "brelmora_error_data")
  expect_length(msa_sim(c(A = 1, B = 0), freq, 1, 1, nsim = 20, seed = 1,
                        pool_only = "keep"), 20)
})

test_that("one pool draws what it drew as a vector, whatever the form of contrib", {
  # The draws of one pool: the pool first, then every source, each one
  # multinomial vector from the session's generator.
  set.seed(21)
  pool <- msa_rmultinom(1, 40, as.vector(sim_freq %*% sim_contrib))
  sources <- sapply(colnames(sim_freq), function(r) as.vector(msa_rmultinom(1, 20, sim_freq[, r])))
  by_hand <- msa_data(as.vector(pool), `rownames<-`(sources, rownames(sim_freq)),
                      pool_only = "keep", quiet = TRUE)
  set.seed(21)
  d <- msa_sim(sim_contrib, sim_freq, 40, 20, pool_only = "keep")
  expect_identical(d[names(by_hand)], unclass(by_hand))
  set.seed(21)
  column <- msa_sim(cbind(pool = sim_contrib), sim_freq, 40, 20, pool_only = "keep")
  expect_identical(column[names(by_hand)], d[names(by_hand)])
  expect_identical(column$truth$contributions,
                   matrix(sim_contrib, 3, dimnames = list(source = c("A", "B", "C"),
                                                          pool = "pool")))
})

test_that("several pools are drawn from their own contributions and sizes", {
  contrib <- cbind(bay = c(A = 1, B = 0, C = 0), reef = c(0, 0.5, 0.5))
  d <- msa_sim(contrib, sim_freq, pool_size = c(30, 50), source_sizes = 20,
               seed = 5, pool_only = "keep")
  expect_identical(colnames(d$pool), c("bay", "reef"))
  expect_identical(colSums(d$pool), c(bay = 30, reef = 50))
  expect_identical(d$truth$contributions,
                   `dimnames<-`(contrib, list(source = c("A", "B", "C"),
                                              pool = c("bay", "reef"))))
  # Source A never carries h4 or h5, and all of the bay comes from A.
  expect_true(all(d$pool[intersect(c("h4", "h5"), rownames(d$pool)), "bay"] == 0))
  many <- msa_sim(contrib, sim_freq, pool_size = 40, source_sizes = 10,
                  nsim = 300, seed = 6, pool_only = "keep")
  reef <- sapply(many, function(x) {
    all_haplotypes(x$pool[, "reef", drop = FALSE], rownames(sim_freq))
  })
  p <- as.vector(sim_freq %*% contrib[, "reef"])
  expect_true(all(abs(rowMeans(reef) - 40 * p) <= 4 * sqrt(40 * p * (1 - p) / 300)))
  unnamed <- msa_sim(unname(contrib), sim_freq, 10, 10, seed = 1)
  expect_identical(colnames(unnamed$pool), c("P1", "P2"))
})

test_that("msa_sim takes more sources and haplotypes than the one-pool sampler", {
  freq <- diag(150)[, rep_len(1:150, 120)]
  freq <- sweep(freq, 2, colSums(freq), "/")
  d <- msa_sim(rep(1 / 120, 120), freq, 500, 5, seed = 1, pool_only = "keep")
  expect_identical(ncol(d$sources), 120L)
  expect_true(nrow(d$sources) > 100)
})
