# brelmora's hierarchical prior under the conditional model against an
# exact computation of the same posterior, on tiny data: R = 3 sources,
# 3 pools of 40 or 60 animals.
#
# With the source frequencies q fixed, the pools' likelihood given the
# Dirichlet parameters a = c * mu integrates the contributions out exactly:
#   p(y_j | a) = sum_n W_j(n) B(a + n) / B(a),
# where n runs over the totals by source of the pool's animals and W_j(n)
# sums, over the ways of assigning each haplotype's animals to the sources
# with those totals, the multinomial coefficients times prod q_rh^count.
# W_j is built haplotype by haplotype over the grid of totals. The
# posterior means of c and mu then come from Gauss-Legendre quadrature over
# log c and the stick-breaking coordinates of mu (mu_1 = v_1, mu_2 =
# (1 - v_1) v_2), with mu ~ Dirichlet(1, 1, 1), c ~ Gamma(shape, rate).
#
# Each case prints both and the difference in units of brelmora's Monte
# Carlo standard error (from the spread of the chains' means, many chains);
# the run fails when a difference reaches 4 of them.
#
# Settings from the environment: EXACT_CHAINS (16), EXACT_DRAWS (40000),
# EXACT_NODES (40 quadrature nodes in each of the three coordinates). Run
# from the repository with `Rscript bench/validate_exact.R`.

settings <- list(
  chains = as.integer(Sys.getenv("EXACT_CHAINS", "16")),
  draws = as.integer(Sys.getenv("EXACT_DRAWS", "40000")),
  nodes = as.integer(Sys.getenv("EXACT_NODES", "40")), limit = 4)
suppressPackageStartupMessages(library(brelmora))
jags_dir <- file.path("bench", "jags")
source(file.path(jags_dir, "mixture_jags.R"))

# W_j as an (N + 1) x (N + 1) matrix over the totals (n_1, n_2) of the
# first two sources; n_3 = N - n_1 - n_2.
assignment_weights <- function(y, q) {
  N <- sum(y)
  W <- matrix(0, N + 1, N + 1)
  W[1, 1] <- 1
  done <- 0
  for (h in which(y > 0)) {
    new <- matrix(0, N + 1, N + 1)
    rows <- seq_len(done + 1)
    for (a1 in 0:y[h]) for (a2 in 0:(y[h] - a1)) {
      a <- c(a1, a2, y[h] - a1 - a2)
      f <- exp(lfactorial(y[h]) - sum(lfactorial(a)) + sum(a * log(q[, h])))
      new[rows + a1, rows + a2] <- new[rows + a1, rows + a2] + f * W[rows, rows]
    }
    W <- new
    done <- done + y[h]
  }
  N1 <- row(W) - 1
  N2 <- col(W) - 1
  keep <- N - N1 - N2 >= 0 & W > 0
  list(N = N, n = cbind(N1[keep], N2[keep], N - N1[keep] - N2[keep]),
       log_w = log(W[keep]))
}

pool_log_likelihood <- function(pool, a) {
  terms <- pool$log_w + lgamma(a[1] + pool$n[, 1]) + lgamma(a[2] + pool$n[, 2]) +
    lgamma(a[3] + pool$n[, 3])
  top <- max(terms)
  top + log(sum(exp(terms - top))) - sum(lgamma(a)) + lgamma(sum(a)) -
    lgamma(sum(a) + pool$N)
}

# Gauss-Legendre nodes and weights on [0, 1] (Golub-Welsch: the
# eigenvalues of the Jacobi matrix of the Legendre polynomials).
gauss_legendre01 <- function(n) {
  k <- seq_len(n - 1)
  jacobi <- matrix(0, n, n)
  jacobi[cbind(k, k + 1)] <- jacobi[cbind(k + 1, k)] <- k / sqrt(4 * k^2 - 1)
  e <- eigen(jacobi, symmetric = TRUE)
  list(nodes = (rev(e$values) + 1) / 2, weights = rev(e$vectors[1, ]^2))
}

exact_means <- function(sim, prior_scale, shape, rate, nodes) {
  q <- conditional_frequencies(sim$sources, prior_scale)
  pools <- lapply(seq_len(ncol(sim$pools)), function(j) {
    assignment_weights(sim$pools[, j], q)
  })
  rule <- gauss_legendre01(nodes)
  v <- rule$nodes
  w <- rule$weights
  log_c_range <- log(c(1e-3, stats::qgamma(1 - 1e-9, shape, rate)))
  log_c <- log_c_range[1] + diff(log_c_range) * v
  # Density of log c: the gamma density times c; the quadrature weight.
  log_c_weight <- stats::dgamma(exp(log_c), shape, rate, log = TRUE) + log_c +
    log(w * diff(log_c_range))
  grid <- expand.grid(i = seq_len(nodes), k = seq_len(nodes), l = seq_len(nodes))
  values <- t(vapply(seq_len(nrow(grid)), function(g) {
    v1 <- v[grid$i[g]]
    v2 <- v[grid$k[g]]
    mu <- c(v1, (1 - v1) * v2, (1 - v1) * (1 - v2))
    c <- exp(log_c[grid$l[g]])
    log_p <- sum(vapply(pools, pool_log_likelihood, 0, a = c * mu)) +
      log_c_weight[grid$l[g]] + log(w[grid$i[g]] * w[grid$k[g]] * (1 - v1))
    c(log_p, c, mu)
  }, double(5)))
  p <- exp(values[, 1] - max(values[, 1]))
  stats::setNames(colSums(values[, -1] * p) / sum(p),
                  c("concentration", paste0("mean:", colnames(sim$sources))))
}

# Posterior means of c and mu by brelmora, with the standard error of the
# mean of the chains' means.
brelmora_means <- function(sim, prior_scale, shape, rate, s) {
  fit <- run_brelmora(sim, "hierarchical", "conditional", chains = s$chains,
                      burnin = 1000, draws = s$draws, seed = 5,
                      prior_scale = prior_scale,
                      hyper = c(shape = shape, rate = rate))
  means <- vapply(fit$hyper, colMeans, double(4))
  list(mean = rowMeans(means), se = apply(means, 1, stats::sd) / sqrt(s$chains))
}

haplotypes <- paste0("H", 1:4)
tiny <- list(
  sources = matrix(c(20, 8, 2, 0, 2, 6, 20, 2, 6, 6, 6, 12), 4, 3,
                   dimnames = list(haplotype = haplotypes,
                                   source = c("S01", "S02", "S03"))),
  # Pools with few animals that only the third source explains well.
  pools = matrix(c(14, 6, 18, 2, 24, 8, 6, 2, 8, 8, 22, 2), 4, 3,
                 dimnames = list(haplotype = haplotypes,
                                 pool = c("P1", "P2", "P3"))))
cases <- list(
  list(label = "every source in every pool, c ~ Gamma(4, 0.5)", prior_scale = 0.5,
       shape = 4, rate = 0.5,
       sim = simulate_pools(H = 5, R = 3, M = 3, pool_size = 60,
                            source_size = 30, seed = 14)),
  list(label = "a source nearly absent, c ~ Gamma(1, 1)", prior_scale = 1,
       shape = 1, rate = 1, sim = tiny))

worst <- numeric()
for (case in cases) {
  exact <- exact_means(case$sim, case$prior_scale, case$shape, case$rate,
                       settings$nodes)
  ours <- brelmora_means(case$sim, case$prior_scale, case$shape, case$rate,
                         settings)
  z <- (ours$mean - exact) / ours$se
  worst[case$label] <- max(abs(z))
  cat(sprintf("\n%s\n", case$label))
  print(round(data.frame(exact = exact, brelmora = ours$mean, se = ours$se,
                         z = z), 5))
}
cat("\nLargest |difference| in Monte Carlo standard errors\n")
print(round(worst, 2))
if (any(worst >= settings$limit)) {
  cat(sprintf("validate_exact: FAILED, a difference reached %g standard errors\n",
              settings$limit))
  quit(save = "no", status = 1)
}
cat(sprintf("validate_exact: every difference below %g standard errors\n",
            settings$limit))
