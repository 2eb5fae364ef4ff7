# Maximum-likelihood fits, checked against computations written here from
# the model itself: R's own multinomial densities, an EM algorithm, a
# finite-difference Hessian on the proportions, and the optim-based
# reference fit.

truth_contributions <- c(A = 0.5, B = 0.3, C = 0.2)
truth_frequencies <- matrix(c(0.60, 0.25, 0.10, 0.05,
                              0.10, 0.60, 0.20, 0.10,
                              0.05, 0.15, 0.30, 0.50), nrow = 4,
                            dimnames = list(paste0("h", 1:4), names(truth_contributions)))

simulated <- function(pool_size, source_size, seed) {
  set.seed(seed)
  pool <- drop(stats::rmultinom(1, pool_size, truth_frequencies %*% truth_contributions))
  sources <- sapply(seq_along(truth_contributions), function(r) {
    stats::rmultinom(1, source_size, truth_frequencies[, r])
  })
  dimnames(sources) <- dimnames(truth_frequencies)
  msa_data(stats::setNames(pool, rownames(sources)), sources, quiet = TRUE)
}

pool_probabilities <- function(frequencies, contributions) {
  drop(frequencies %*% contributions)
}

# Negative log-likelihood kernel on the free proportions: the first R - 1
# contributions, then the first H - 1 frequencies of every source.
free_nll <- function(theta, data) {
  H <- nrow(data$sources)
  R <- ncol(data$sources)
  f <- c(theta[seq_len(R - 1)], 1 - sum(theta[seq_len(R - 1)]))
  P <- sapply(seq_len(R), function(r) {
    p <- theta[(R - 1) + (r - 1) * (H - 1) + seq_len(H - 1)]
    c(p, 1 - sum(p))
  })
  -sum(data$pool * log(P %*% f)) - sum(data$sources * log(P))
}

numerical_hessian <- function(fn, x, h = 1e-4) {
  n <- length(x)
  out <- matrix(0, n, n)
  for (i in seq_len(n)) for (j in seq_len(n)) {
    e_i <- replace(numeric(n), i, h)
    e_j <- replace(numeric(n), j, h)
    out[i, j] <- (fn(x + e_i + e_j) - fn(x + e_i - e_j) -
                    fn(x - e_i + e_j) + fn(x - e_i - e_j)) / (4 * h^2)
  }
  out
}

em_contributions <- function(pool, frequencies, iterations = 20000) {
  pool <- as.vector(pool)
  f <- rep(1 / ncol(frequencies), ncol(frequencies))
  for (i in seq_len(iterations)) {
    pool_freq <- drop(frequencies %*% f)
    weight <- ifelse(pool > 0, pool / pool_freq, 0)
    f <- colSums(weight * sweep(frequencies, 2, f, "*")) / sum(pool)
  }
  f
}

test_that("both models recover the contributions from large samples", {
  data <- simulated(pool_size = 5000, source_size = 3000, seed = 11)
  for (model in c("full", "conditional")) {
    fit <- msa_ml(data, model = model)
    expect_true(fit$converged, label = model)
    expect_identical(fit$model, model)
    expect_equal(coef(fit), truth_contributions, tolerance = 0.03,
                 label = model)
    expect_equal(sum(coef(fit)), 1)
    # Within four standard errors of the truth.
    expect_true(all(abs(coef(fit) - truth_contributions) < 4 * fit$se),
                label = model)
  }
  # The full model estimates the frequencies as well.
  frequencies <- msa_ml(data, se = FALSE)$frequencies
  expect_equal(frequencies, truth_frequencies, tolerance = 0.03,
               ignore_attr = TRUE)
  expect_equal(colSums(frequencies), c(A = 1, B = 1, C = 1))
})

test_that("the conditional fit is the EM solution with the sample frequencies", {
  data <- simulated(pool_size = 120, source_size = 60, seed = 12)
  fit <- msa_ml(data, model = "conditional")
  sample_freq <- sweep(data$sources, 2, colSums(data$sources), "/")
  expect_equal(unname(coef(fit)), unname(em_contributions(data$pool, sample_freq)),
               tolerance = 1e-6)
  expect_equal(fit$frequencies, sample_freq)
})

# EM for the unconditional model: the pool individuals' sources are the
# missing data; each source's frequencies are estimated from its own sample
# and the pool individuals allotted to it.
em_unconditional <- function(pool, sources, iterations = 20000) {
  pool <- as.vector(pool)
  R <- ncol(sources)
  f <- rep(1 / R, R)
  P <- sweep(sources + 0.5, 2, colSums(sources + 0.5), "/")
  for (i in seq_len(iterations)) {
    pool_freq <- drop(P %*% f)
    weight <- ifelse(pool > 0, pool / pool_freq, 0)
    allotted <- weight * sweep(P, 2, f, "*")
    f <- colSums(allotted) / sum(pool)
    P <- sweep(sources + allotted, 2, colSums(sources + allotted), "/")
  }
  list(contributions = f, frequencies = P,
       nll = -sum(pool[pool > 0] * log(drop(P %*% f))[pool > 0]) -
         sum(sources[sources > 0] * log(P[sources > 0])))
}

test_that("fits with estimates on the boundary agree with EM", {
  # Many empty cells: a source sample lacks haplotypes that others hold.
  set.seed(37)
  data <- msa_sim(msa_example$contributions, msa_example$frequencies,
                  pool_size = 200, source_sizes = 50, seed = 37)
  fit <- msa_ml(data)
  em <- em_unconditional(data$pool, data$sources)
  nll <- -sum(data$pool * log(drop(fit$frequencies %*% coef(fit)))) -
    sum(data$sources[data$sources > 0] * log(fit$frequencies[data$sources > 0]))
  expect_lte(nll, em$nll + 1e-6)
  expect_equal(unname(coef(fit)), unname(em$contributions), tolerance = 1e-3)
  expect_equal(unname(fit$frequencies), unname(em$frequencies), tolerance = 1e-3)
  expect_true(all(is.finite(fit$se)))

  # One source contributes very little, but not nothing: its coordinate must
  # come back from where the optimiser first drives it.
  sources <- matrix(c(30, 8, 2, 0, 4, 30, 6, 0, 1, 15, 13, 11), 4,
                    dimnames = list(paste0("h", 1:4), c("A", "B", "C")))
  data <- msa_data(c(h1 = 25, h2 = 18, h3 = 7, h4 = 10), sources, quiet = TRUE)
  fit <- msa_ml(data, model = "conditional")
  em <- em_contributions(data$pool, sweep(sources, 2, colSums(sources), "/"),
                         iterations = 20000)
  expect_equal(unname(coef(fit)), unname(em), tolerance = 1e-4)
  expect_gt(coef(fit)[["B"]], 0)
})

test_that("a source that explains nothing gets a contribution of 0 and no standard error", {
  sources <- matrix(c(10, 10, 0, 0,
                      0, 10, 10, 0,
                      0, 0, 10, 10), nrow = 4,
                    dimnames = list(paste0("h", 1:4), c("A", "B", "C")))
  data <- msa_data(c(h1 = 20, h2 = 25, h3 = 5, h4 = 0), sources, quiet = TRUE)
  fit <- msa_ml(data, model = "conditional")
  em <- unname(em_contributions(data$pool, sweep(sources, 2, colSums(sources), "/")))
  expect_equal(unname(coef(fit)), em, tolerance = 1e-4)
  expect_identical(unname(coef(fit)[["C"]]), 0)
  expect_true(is.na(fit$se[["C"]]))
  expect_true(all(is.finite(fit$se[c("A", "B")])))
})

test_that("the log-likelihood is that of R's multinomial densities at the estimates", {
  data <- simulated(pool_size = 100, source_size = 50, seed = 13)
  un <- msa_ml(data)
  expected <- stats::dmultinom(data$pool, prob = pool_probabilities(un$frequencies, coef(un)),
                               log = TRUE) +
    sum(vapply(seq_len(3), function(r) {
      stats::dmultinom(data$sources[, r], prob = un$frequencies[, r], log = TRUE)
    }, 0))
  expect_equal(as.numeric(logLik(un)), expected, tolerance = 1e-10)
  expect_identical(attr(logLik(un), "df"), 2L + 3L * 3L)
  expect_identical(nobs(un), sum(data$pool) + sum(data$sources))
  # It is the likelihood of msa_nll() at the estimates, with one
  # multinomial coefficient per sample.
  kernel <- msa_nll(c(coef(un), un$frequencies), data)
  coefficients <- lfactorial(sum(data$pool)) - sum(lfactorial(data$pool)) +
    sum(lfactorial(colSums(data$sources))) - sum(lfactorial(data$sources))
  expect_equal(as.numeric(logLik(un)), coefficients - kernel, tolerance = 1e-12)

  co <- msa_ml(data, model = "conditional")
  expect_equal(as.numeric(logLik(co)),
               stats::dmultinom(data$pool, prob = pool_probabilities(co$frequencies, coef(co)),
                                log = TRUE), tolerance = 1e-10)
  expect_identical(attr(logLik(co), "df"), 2L)
  # The unconditional fit maximises its likelihood: the truth does no better.
  at_truth <- stats::dmultinom(data$pool, prob = pool_probabilities(truth_frequencies, truth_contributions),
                               log = TRUE) +
    sum(vapply(seq_len(3), function(r) {
      stats::dmultinom(data$sources[, r], prob = truth_frequencies[, r], log = TRUE)
    }, 0))
  expect_gt(as.numeric(logLik(un)), at_truth)
})

test_that("delta-method standard errors match a Hessian taken on the proportions", {
  data <- simulated(pool_size = 300, source_size = 150, seed = 14)
  expect_true(all(data$sources > 0))
  fit <- msa_ml(data)
  R <- 3
  H <- 4
  theta <- c(coef(fit)[1:2], fit$frequencies[1:3, ])
  V <- solve(numerical_hessian(function(t) free_nll(t, data), theta))
  contributions <- V[1:2, 1:2]
  se_last <- sqrt(sum(contributions))
  expect_equal(unname(fit$se), c(sqrt(diag(contributions)), se_last),
               tolerance = 1e-3)
  expect_equal(unname(vcov(fit)[1:2, 1:2]), contributions, tolerance = 1e-3)
  # Contributions sum to 1, so every row of their covariance sums to 0.
  expect_equal(unname(rowSums(vcov(fit))), rep(0, R), tolerance = 1e-10)

  co <- msa_ml(data, model = "conditional")
  freq <- sweep(data$sources, 2, colSums(data$sources), "/")
  pool_nll <- function(f) -sum(data$pool * log(freq %*% c(f, 1 - sum(f))))
  Vc <- solve(numerical_hessian(pool_nll, coef(co)[1:2]))
  expect_equal(unname(co$se), sqrt(c(diag(Vc), sum(Vc))), tolerance = 1e-3)
})

test_that("the exact gradient matches finite differences", {
  data <- simulated(pool_size = 80, source_size = 40, seed = 15)
  for (model in c("full", "conditional")) {
    problem <- brelmora:::ml_problem(data, model)
    set.seed(1)
    q <- stats::rnorm(brelmora:::ml_parameter_count(problem))
    h <- 1e-6
    numeric_gradient <- vapply(seq_along(q), function(i) {
      (brelmora:::ml_nll(replace(q, i, q[i] + h), problem) -
         brelmora:::ml_nll(replace(q, i, q[i] - h), problem)) / (2 * h)
    }, 0)
    expect_equal(brelmora:::ml_gradient(q, problem), numeric_gradient,
                 tolerance = 1e-6, label = model)
  }
})

test_that("the full model fits haplotypes seen only in the pool", {
  sources <- matrix(c(8, 2, 0, 1, 9, 0), nrow = 3,
                    dimnames = list(c("a", "b", "c"), c("X", "Y")))
  data <- msa_data(c(a = 5, b = 5, c = 2), sources, pool_only = "keep",
                   quiet = TRUE)
  fit <- msa_ml(data)
  expect_true(fit$converged)
  expect_true(all(colSums(fit$frequencies) > 0.999))
  expect_gt(sum(fit$frequencies["c", ]), 0)
  expect_error(msa_ml(data, model = "conditional"),
               "seen only in the pool: c", class = "brelmora_error_data")
})

test_that("another start leads to the same optimum", {
  data <- simulated(pool_size = 100, source_size = 50, seed = 18)
  for (model in c("full", "conditional")) {
    default <- msa_ml(data, model = model)
    moved <- msa_ml(data, model = model, start = c(0.8, 0.1, 0.1))
    expect_equal(coef(moved), coef(default), tolerance = 1e-5, label = model)
    expect_equal(logLik(moved), logLik(default), tolerance = 1e-8, label = model)
  }
})

test_that("a fit stopped before its tolerance says so", {
  data <- simulated(pool_size = 100, source_size = 50, seed = 16)
  expect_warning(fit <- msa_ml(data, control = list(maxit = 1)),
                 "stopped after 1 iterations, before it reached its tolerance",
                 class = "brelmora_warning_convergence")
  expect_false(fit$converged)
  expect_identical(fit$iterations, 1L)
  expect_gt(fit$stationarity, 1e-8)
  expect_lt(logLik(fit), logLik(msa_ml(data)))
  expect_output(print(fit), "did not converge")
  # A tolerance too strict for the iterations allowed is not met either.
  expect_warning(strict <- msa_ml(data, control = list(maxit = 3, tol = 1e-300)),
                 class = "brelmora_warning_convergence")
  expect_false(strict$converged)
  converged <- msa_ml(data, control = list(tol = 1e-12))
  expect_true(converged$converged)
  expect_lt(converged$stationarity, 1e-12)
})

test_that("a fit that runs out of iterations one short of its end is not converged", {
  # Under the full model the fit screens several starts and fits the best
  # two to the end; the point it keeps can meet the tolerance while the
  # other finalist is still being fitted when maxit runs out.
  two_pools <- msa_sim(cbind(bay = msa_example$contributions,
                             reef = rev(msa_example$contributions)),
                       msa_example$frequencies, pool_size = c(100, 60),
                       source_sizes = 50, seed = 1)
  sets <- list(example = msa_data(msa_example$pool, msa_example$sources, quiet = TRUE),
               simulated = simulated(pool_size = 100, source_size = 50, seed = 16),
               two_pools = two_pools)
  for (name in names(sets)) for (model in c("full", "conditional")) {
    label <- paste(name, model)
    whole <- msa_ml(sets[[name]], model = model, se = FALSE)
    expect_true(whole$converged, label = label)
    needed <- whole$iterations
    # The limit it needs: the same fit, converged on its last iteration.
    at_limit <- msa_ml(sets[[name]], model = model, se = FALSE,
                       control = list(maxit = needed))
    expect_true(at_limit$converged, label = label)
    expect_identical(at_limit$iterations, needed, label = label)
    expect_identical(coef(at_limit), coef(whole), label = label)
    if (needed < 2L) next
    expect_warning(short <- msa_ml(sets[[name]], model = model, se = FALSE,
                                   control = list(maxit = needed - 1L)),
                   sprintf("stopped after %d iterations", needed - 1L),
                   class = "brelmora_warning_convergence")
    expect_false(short$converged, label = label)
    expect_identical(short$iterations, needed - 1L, label = label)
  }
})

test_that("a stationary fit whose other starts were cut short says which it is", {
  data <- msa_data(msa_example$pool, msa_example$sources, quiet = TRUE)
  whole <- msa_ml(data, se = FALSE)
  warning <- tryCatch(msa_ml(data, se = FALSE,
                             control = list(maxit = whole$iterations - 1L)),
                      brelmora_warning_convergence = function(w) w)
  expect_s3_class(warning, "brelmora_warning_convergence")
  expect_match(conditionMessage(warning),
               "before it had fitted every start to the end: the fit kept reached its tolerance")
  fit <- suppressWarnings(msa_ml(data, se = FALSE,
                                 control = list(maxit = whole$iterations - 1L)))
  expect_lt(fit$stationarity, fit$control$tol)
  expect_false(fit$converged)
  expect_output(print(fit), "did not converge")
})

test_that("control takes maxit and tol only, with sound values", {
  data <- simulated(pool_size = 30, source_size = 20, seed = 19)
  refused <- list(list(maxit = 0), list(maxit = -5), list(maxit = NA),
                  list(maxit = 2.5), list(maxit = 1:2), list(maxit = "10"),
                  list(tol = 0), list(tol = -1), list(tol = NA),
                  list(tol = Inf), list(fnscale = -1), list(reltol = 1e-8),
                  list(maxit = 10, parscale = 1), list(5), list(maxit = 5, maxit = 6))
  for (control in refused) {
    err <- expect_error(msa_ml(data, control = control),
                        class = "brelmora_error_argument",
                        label = deparse(control))
    expect_identical(err$argument, "control")
  }
  expect_error(msa_ml(data, control = list(fnscale = -1)),
               "takes only 'maxit' and 'tol', not 'fnscale'")
  fit <- msa_ml(data, control = list(maxit = 500, tol = 1e-10))
  expect_identical(fit$control, list(maxit = 500L, tol = 1e-10))
})

test_that("summary, confint and print agree with the fit", {
  data <- simulated(pool_size = 100, source_size = 50, seed = 17)
  fit <- msa_ml(data)
  s <- summary(fit, level = 0.9, type = "wald")
  z <- stats::qnorm(0.95)
  expect_equal(s$estimate, unname(coef(fit)))
  expect_equal(s$lower, pmax(0, unname(coef(fit) - z * fit$se)))
  ci <- confint(fit, level = 0.9, type = "wald")
  expect_identical(dimnames(ci), list(names(truth_contributions), c("5 %", "95 %")))
  expect_equal(unname(ci[, 2]), s$upper)
  expect_identical(confint(fit, "B", type = "wald"),
                   confint(fit, type = "wald")["B", , drop = FALSE])
  expect_identical(confint(fit, 2:3), confint(fit)[2:3, , drop = FALSE])
  expect_identical(names(s), c("source", "estimate", "se", "lower", "upper"))
  expect_identical(attr(s, "type"), "wald")
  # The profile intervals are the default.
  expect_identical(attr(summary(fit), "type"), "profile")
  expect_identical(confint(fit), confint(fit, type = "profile"))
  expect_output(print(fit), "maximum likelihood, full model, 95% profile-likelihood intervals")
  expect_output(print(summary(fit, type = "wald")), "95% Wald intervals")
  without <- msa_ml(data, se = FALSE)
  expect_equal(coef(without), coef(fit))
  expect_true(all(is.na(summary(without)$se)))
  expect_error(vcov(without), "no standard errors",
               class = "brelmora_error_argument")
  table <- as.data.frame(fit, level = 0.9)
  expect_identical(class(table), "data.frame")
  expect_identical(names(table), c("source", "estimate", "se", "lower", "upper"))
  expect_identical(attr(table, "level"), 0.9)
  expect_equal(table$upper, unname(confint(fit, level = 0.9)[, 2]))
})

test_that("summary names the estimates on the boundary and points to other intervals", {
  sources <- matrix(c(10, 10, 0, 0,
                      0, 10, 10, 0,
                      0, 0, 10, 10), nrow = 4,
                    dimnames = list(paste0("h", 1:4), c("A", "B", "C")))
  data <- msa_data(c(h1 = 20, h2 = 25, h3 = 5, h4 = 0), sources, quiet = TRUE)
  fit <- msa_ml(data)
  expect_identical(unname(coef(fit)[["C"]]), 0)
  s <- summary(fit)
  expect_identical(attr(s, "boundary"), "C")
  printed <- paste(capture.output(print(s)), collapse = " ")
  expect_match(printed, "On the boundary of the parameter space .*: C\\.")
  expect_match(printed, "not available or not reliable")
  expect_match(printed, "msa_boot\\(\\)")
  expect_match(printed, "msa_bayes\\(\\)")
  expect_match(printed, "type = \"profile\"")
  # The profile interval exists there: [0, u].
  expect_identical(s$lower[3], 0)
  expect_gt(s$upper[3], 0)
  expect_true(is.na(summary(fit, type = "wald")$lower[3]))
  # Nothing is said when no estimate is on the boundary.
  inside <- msa_ml(simulated(pool_size = 300, source_size = 150, seed = 14))
  expect_identical(attr(summary(inside), "boundary"), character(0))
  expect_false(any(grepl("boundary", capture.output(print(summary(inside))))))
})

test_that("the native fit is at least as good as the optim-based reference", {
  sets <- list(msa_data(msa_example$pool, msa_example$sources, quiet = TRUE))
  for (seed in 1:4) {
    set.seed(seed)
    frequencies <- t(msa_rdirichlet(10, rep(0.5, 20)))
    dimnames(frequencies) <- list(paste0("h", 1:20), paste0("s", 1:10))
    contributions <- stats::setNames(drop(msa_rdirichlet(1, rep(1, 10))),
                                     colnames(frequencies))
    sets[[length(sets) + 1]] <- msa_sim(contributions, frequencies,
                                        pool_size = 200, source_sizes = 50,
                                        seed = seed)
  }
  for (k in seq_along(sets)) for (model in c("full", "conditional")) {
    data <- sets[[k]]
    native <- msa_ml(data, model = model, se = FALSE)
    reference <- suppressWarnings(
      brelmora:::ml_fit_optim(data, model = model, se = FALSE))
    label <- sprintf("data set %d, %s model", k, model)
    expect_true(native$converged, label = label)
    expect_gte(native$loglik, reference$loglik - 1e-9, label = label)
    expect_equal(unname(coef(native)), unname(reference$contributions),
                 tolerance = 1e-3, label = label)
  }
})

test_that("the full fit screens several starts without touching R's generator", {
  set.seed(4)
  frequencies <- t(msa_rdirichlet(10, rep(0.5, 20)))
  dimnames(frequencies) <- list(paste0("h", 1:20), paste0("s", 1:10))
  contributions <- stats::setNames(drop(msa_rdirichlet(1, rep(1, 10))),
                                   colnames(frequencies))
  data <- msa_sim(contributions, frequencies, pool_size = 200, source_sizes = 50,
                  seed = 11)
  set.seed(9)
  before <- .Random.seed
  fit <- msa_ml(data)
  expect_identical(.Random.seed, before)
  expect_identical(msa_ml(data), fit)
  # No fit from one of a few other starts is better.
  for (k in 1:4) {
    start <- drop(msa_rdirichlet(1, rep(1, 10)))
    expect_lte(logLik(msa_ml(data, start = start, se = FALSE)), logLik(fit) + 1e-8)
  }
})
