# The moves of the contributions on their conditional with the origins
# summed out (msa_bayes(moves = TRUE)): exactness against integration on
# tiny data, the unchanged chain without them, split runs, refusals.

# Three sources, four haplotypes, two pools; the reef pool has animals of
# known origin.
moves_pools <- cbind(bay = c(5L, 4L, 3L, 2L), reef = c(1L, 2L, 6L, 5L))
moves_fixture <- function() {
  sources <- matrix(c(8L, 3L, 1L, 0L,
                      1L, 6L, 2L, 1L,
                      0L, 1L, 4L, 5L), 4, 3,
                    dimnames = list(c("h1", "h2", "h3", "h4"),
                                    c("north", "east", "south")))
  known <- matrix(0L, 4, 3, dimnames = dimnames(sources))
  known["h1", "north"] <- 2L
  known["h4", "south"] <- 1L
  msa_data(moves_pools, sources, known = list(reef = known))
}

# The posterior means of one pool's three contributions given frequencies
# q (3 x H) by the midpoint rule over the simplex: density
# prod_h (sum_r t_r q_rh)^y_h * prod_r t_r^(alpha_r + known_r - 1).
exact_contribution_means <- function(y, q, alpha, known, nodes = 700) {
  grid <- (seq_len(nodes) - 0.5) / nodes
  t1 <- rep(grid, nodes)
  t2 <- rep(grid, each = nodes)
  inside <- t1 + t2 < 1
  t <- cbind(t1[inside], t2[inside], 1 - t1[inside] - t2[inside])
  log_density <- drop(log(t %*% q) %*% y) + drop(log(t) %*% (alpha + known - 1))
  w <- exp(log_density - max(log_density))
  colSums(t * w) / sum(w)
}

# Means and their batch-means standard errors of a chain's draws.
batch_means <- function(draws, batches = 40) {
  batch <- rep(seq_len(batches), each = nrow(draws) %/% batches)
  means <- apply(draws[seq_along(batch), , drop = FALSE], 2, tapply, batch, mean)
  list(mean = colMeans(draws), se = apply(means, 2, sd) / sqrt(batches))
}

test_that("the moves keep the posterior of the contributions, with known animals", {
  data <- moves_fixture()
  alpha <- c(1, 2, 1.5)
  fit <- msa_bayes(data, chains = 1, burnin = 500, draws = 40000,
                   contrib_prior = alpha, model = "conditional",
                   keep_frequencies = TRUE, seed = 11, moves = TRUE,
                   progress = FALSE)
  q <- matrix(as.matrix(fit$frequencies[[1]])[1, ], 3, 4, byrow = TRUE)
  known <- list(bay = c(0, 0, 0), reef = c(2, 0, 1))
  draws <- as.matrix(fit$contributions[[1]])
  for (pool in c("bay", "reef")) {
    exact <- exact_contribution_means(moves_pools[, pool], q, alpha, known[[pool]])
    got <- batch_means(draws[, paste0(pool, ":", c("north", "east", "south"))])
    expect_lt(max(abs(got$mean - exact) / got$se), 4.5, label = pool)
  }
})

# The same means by importance sampling from the prior, for shapes below 1
# where the density piles up at the simplex's edges: draws of
# Dirichlet(alpha + known) weighted by the likelihood, with the standard
# error of the ratio estimate.
sampled_contribution_means <- function(y, q, alpha, known, n = 4e5) {
  g <- vapply(alpha + known, function(a) stats::rgamma(n, a), double(n))
  t <- g / rowSums(g)
  log_w <- drop(log(t %*% q) %*% y)
  w <- exp(log_w - max(log_w))
  mean <- colSums(t * w) / sum(w)
  se <- sqrt(colSums((w * sweep(t, 2, mean))^2)) / sum(w)
  list(mean = mean, se = se)
}

test_that("the moves keep the posterior where prior shapes below 1 pile it at 0", {
  data <- moves_fixture()
  alpha <- c(0.05, 0.1, 0.6)
  fit <- msa_bayes(data, chains = 1, burnin = 500, draws = 40000,
                   contrib_prior = alpha, model = "conditional",
                   keep_frequencies = TRUE, seed = 13, moves = TRUE,
                   progress = FALSE)
  q <- matrix(as.matrix(fit$frequencies[[1]])[1, ], 3, 4, byrow = TRUE)
  known <- list(bay = c(0, 0, 0), reef = c(2, 0, 1))
  draws <- as.matrix(fit$contributions[[1]])
  for (pool in c("bay", "reef")) {
    exact <- with_seed(5, function() {
      sampled_contribution_means(moves_pools[, pool], q, alpha, known[[pool]])
    })$value
    got <- batch_means(draws[, paste0(pool, ":", c("north", "east", "south"))])
    expect_lt(max(abs(got$mean - exact$mean) / sqrt(got$se^2 + exact$se^2)), 4.5,
              label = pool)
  }
})

test_that("under the full model the moves keep the sampler's posterior", {
  # The frequencies are drawn too, so the reference is the sampler without
  # the moves, whose chain is exact; both chains long, on tiny data.
  data <- moves_fixture()
  fit <- function(moves) {
    draws <- msa_bayes(data, chains = 1, burnin = 500, draws = 40000,
                       contrib_prior = c(1, 2, 1.5), seed = 12, moves = moves,
                       progress = FALSE)$contributions[[1]]
    batch_means(as.matrix(draws))
  }
  with <- fit(TRUE)
  without <- fit(FALSE)
  expect_lt(max(abs(with$mean - without$mean) / sqrt(with$se^2 + without$se^2)), 4.5)
})

test_that("moves draw other sweeps, and runs split by update() equal one run", {
  data <- moves_fixture()
  fit <- function(draws, moves, model = "full") {
    msa_bayes(data, chains = 2, burnin = 20, draws = draws, seed = 4,
              model = model, moves = moves, progress = FALSE)
  }
  for (model in c("full", "conditional")) {
    whole <- fit(30, TRUE, model)
    split <- update(fit(10, TRUE, model), draws = 20, progress = FALSE)
    expect_identical(split$contributions, whole$contributions)
    expect_identical(split$last, whole$last)
    expect_false(isTRUE(all.equal(whole$contributions, fit(30, FALSE, model)$contributions)))
  }
  # Short chains: the print warns that they have not converged.
  printed <- function(x) suppressWarnings(capture.output(print(x)))
  expect_match(printed(whole)[2], "with moves of the contributions$")
  expect_false(any(grepl("moves", printed(fit(5, FALSE)))))
  # Off, the sweeps are the ones drawn without the argument.
  expect_identical(fit(30, FALSE)$contributions,
                   msa_bayes(data, chains = 2, burnin = 20, draws = 30, seed = 4,
                             progress = FALSE)$contributions)
})

test_that("moves are a flag, and only for haplotype counts", {
  data <- moves_fixture()
  for (bad in list(NA, "yes", c(TRUE, FALSE), 1)) {
    expect_error(msa_bayes(data, draws = 5, moves = bad, progress = FALSE),
                 class = "brelmora_error_argument")
  }
  err <- expect_error(msa_bayes(tiny_genotypes(), draws = 5, moves = TRUE,
                                progress = FALSE),
                      class = "brelmora_error_argument")
  expect_identical(err$argument, "moves")
})
