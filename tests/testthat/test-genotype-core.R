# The genotype core (.Call entries genotype_loglik, genotype_moments and
# genotype_run): log-likelihoods against a direct computation, moments
# against enumeration, the samplers' posteriors against exact computations
# on tiny cases, repeatability, continuation and the argument checks.

ns <- asNamespace("brelmora")

# A tiny layout: a haploid locus of 3 alleles, a diploid one of 2 and a
# diploid one of 3 (S = 8), and two sources.
tiny <- list(ploidy = c(1L, 2L, 2L), n_alleles = c(3L, 2L, 3L))
tiny$counts <- matrix(c(4L, 1L, 0L,  5L, 3L,  2L, 2L, 4L,
                        0L, 2L, 3L,  1L, 7L,  6L, 1L, 1L), 8, 2)
tiny$prior <- c(1, 1, 1, 0.5, 0.5, 1, 1, 1) / 3
# Rows: every kind of locus, missing calls, a haploid second column that
# holds a value (ignored), an animal typed nowhere.
tiny$alleles <- matrix(c(
  1L, NA,  1L, 2L,  3L, 3L,
  3L, NA,  2L, 2L,  1L, 3L,
  NA, NA,  1L, NA,  2L, 1L,
  2L, 9L,  NA, NA,  NA, 2L,
  NA, NA,  NA, NA,  NA, NA), ncol = 6, byrow = TRUE)

loglik <- function(alleles, leave_out = integer(nrow(alleles)), threads = 1L,
                   d = tiny) {
  .Call(ns$C_genotype_loglik, alleles, d$ploidy, d$n_alleles, d$counts, d$prior,
        as.integer(leave_out), as.integer(threads))
}

# The predictive log-probability of one animal under source r, straight
# from the definition, with `own` gene copies taken from the counts.
direct_loglik <- function(row, r, d = tiny, leave_out = FALSE) {
  ends <- cumsum(d$n_alleles)
  starts <- ends - d$n_alleles
  total <- 0
  for (l in seq_along(d$ploidy)) {
    a <- row[2 * l - 1]; b <- row[2 * l]
    if (is.na(a) || (d$ploidy[l] == 2 && is.na(b))) next
    idx <- starts[l] + seq_len(d$n_alleles[l])
    beta <- d$counts[idx, r] + d$prior[idx]
    if (leave_out) {
      beta[a] <- beta[a] - 1
      if (d$ploidy[l] == 2) beta[b] <- beta[b] - 1
    }
    S <- sum(beta)
    p <- if (d$ploidy[l] == 1) beta[a] / S
         else if (a == b) beta[a] * (beta[a] + 1) / (S * (S + 1))
         else 2 * beta[a] * beta[b] / (S * (S + 1))
    total <- total + log(p)
  }
  total
}

test_that("the log-likelihoods are the predictive probabilities of the typed loci", {
  ll <- loglik(tiny$alleles)
  expected <- outer(seq_len(nrow(tiny$alleles)), 1:2,
                    Vectorize(function(i, r) direct_loglik(tiny$alleles[i, ], r)))
  expect_equal(ll, expected, tolerance = 1e-13)
  expect_identical(ll[5, ], c(0, 0))
})

test_that("leave-one-out takes the animal's own alleles from its own source only", {
  # Row 1 belongs to source 1, rows 2, 3 and 5 to source 2; row 4 is a pool animal.
  leave_out <- c(1L, 2L, 2L, 0L, 2L)
  ll <- loglik(tiny$alleles, leave_out)
  plain <- loglik(tiny$alleles)
  for (i in seq_len(nrow(ll))) {
    for (r in 1:2) {
      expected <- direct_loglik(tiny$alleles[i, ], r, leave_out = leave_out[i] == r)
      expect_equal(ll[i, r], expected, tolerance = 1e-13, info = paste(i, r))
    }
  }
  expect_identical(ll[4, ], plain[4, ])
  expect_lt(ll[1, 1], plain[1, 1])
  # Source 2 has no copy of haplotype 1: row 1 cannot be one of its animals.
  err <- tryCatch(loglik(tiny$alleles, c(2L, 0L, 0L, 0L, 0L)), error = function(e) e)
  expect_s3_class(err, "brelmora_error_argument")
  expect_identical(err$argument, "leave_out")
})

test_that("log-likelihoods of many loci stay finite far below the range of exp", {
  set.seed(3)
  L <- 300L
  d <- list(ploidy = rep(2L, L), n_alleles = rep(4L, L),
            counts = matrix(rpois(4 * L * 3, 20), 4 * L, 3), prior = rep(0.25, 4 * L))
  storage.mode(d$counts) <- "integer"
  alleles <- matrix(sample.int(4L, 2 * L * 4, replace = TRUE), 4, 2 * L)
  ll <- loglik(alleles, d = d)
  expect_true(all(is.finite(ll)) && all(ll < -500))
  expect_equal(ll[2, 3], direct_loglik(alleles[2, ], 3, d = d), tolerance = 1e-12)
})

test_that("the log-likelihoods do not depend on the number of threads", {
  set.seed(5)
  L <- 20L
  d <- list(ploidy = rep(2L, L), n_alleles = rep(3L, L),
            counts = matrix(rpois(3 * L * 7, 5), 3 * L, 7), prior = rep(1 / 3, 3 * L))
  storage.mode(d$counts) <- "integer"
  alleles <- matrix(sample(c(1:3, NA), 2 * L * 101, replace = TRUE), 101, 2 * L)
  one <- loglik(alleles, d = d)
  for (threads in c(2L, 3L, 200L)) expect_identical(loglik(alleles, threads = threads, d = d), one)
})

test_that("the moments of log P(G) are those of the enumerated predictive distribution", {
  m <- .Call(ns$C_genotype_moments, tiny$ploidy, tiny$n_alleles, tiny$counts, tiny$prior)
  expect_identical(names(m), c("mean", "variance"))
  expect_identical(dim(m$mean), c(3L, 2L))
  ends <- cumsum(tiny$n_alleles)
  for (l in 1:3) for (r in 1:2) {
    A <- tiny$n_alleles[l]
    genotypes <- if (tiny$ploidy[l] == 1) cbind(seq_len(A), NA)
                 else { g <- expand.grid(a = seq_len(A), b = seq_len(A)); as.matrix(g[g$a <= g$b, ]) }
    lp <- apply(genotypes, 1, function(g) {
      row <- rep(NA_integer_, 6)
      row[2 * l - (1:0)] <- g
      direct_loglik(row, r)
    })
    expect_equal(sum(exp(lp)), 1, tolerance = 1e-12)
    expect_equal(m$mean[l, r], sum(exp(lp) * lp), tolerance = 1e-12)
    expect_equal(m$variance[l, r], sum(exp(lp) * (lp - sum(exp(lp) * lp))^2), tolerance = 1e-12)
  }
})

# Calls `entry` with `good` once per case, the case's argument replaced;
# every call must be a classed error naming that argument.
# arguments() makes the entry's arguments from the named list.
expect_argument_errors <- function(entry, good, cases, arguments = unname) {
  for (case in cases) {
    args <- good
    args[case[[1]]] <- list(case[[2]])
    info <- paste(case[[1]], deparse(case[[2]])[1])
    err <- tryCatch(do.call(.Call, c(list(entry), arguments(args))), error = function(e) e)
    expect_true(inherits(err, "brelmora_error_argument"), info = info)
    expect_identical(err$argument, reported_argument(case[[1]]), info = info)
  }
}

# Wrong arguments shared by every genotype entry.
layout_cases <- list(
  list("ploidy", c(1, 2, 2)), list("ploidy", c(1L, 3L, 2L)), list("ploidy", integer(0)),
  list("ploidy", c(1L, NA, 2L)),
  list("n_alleles", c(3L, 2L)), list("n_alleles", c(3L, 0L, 3L)), list("n_alleles", c(3L, NA, 3L)),
  list("n_alleles", c(3, 2, 3)), list("n_alleles", c(3L, .Machine$integer.max, 3L)),
  list("source_counts", tiny$counts[-1, ]), list("source_counts", as.vector(tiny$counts)),
  list("source_counts", tiny$counts[, 0]), list("source_counts", replace(tiny$counts, 3, -1L)),
  list("source_counts", replace(tiny$counts, 3, NA)), list("source_counts", tiny$counts + 0.5),
  list("allele_prior", tiny$prior[-1]), list("allele_prior", replace(tiny$prior, 2, 0)),
  list("allele_prior", replace(tiny$prior, 2, Inf)), list("allele_prior", replace(tiny$prior, 2, NA)),
  list("allele_prior", as.integer(tiny$prior + 1))
)

test_that("a wrong argument of genotype_loglik or genotype_moments is a classed error naming it", {
  good <- list(alleles = tiny$alleles, ploidy = tiny$ploidy, n_alleles = tiny$n_alleles,
               source_counts = tiny$counts, allele_prior = tiny$prior,
               leave_out = integer(5), threads = 1L)
  expect_argument_errors(ns$C_genotype_loglik, good, c(layout_cases, list(
    list("alleles", tiny$alleles[, -1]), list("alleles", as.vector(tiny$alleles)),
    list("alleles", tiny$alleles + 0), list("alleles", replace(tiny$alleles, 1, 4L)),
    list("alleles", replace(tiny$alleles, 12, 0L)), list("alleles", replace(tiny$alleles, 22, 4L)),
    list("leave_out", integer(4)), list("leave_out", c(0L, 0L, 3L, 0L, 0L)),
    list("leave_out", c(0L, NA, 0L, 0L, 0L)), list("leave_out", c(0L, -1L, 0L, 0L, 0L)),
    list("leave_out", numeric(5)),
    list("threads", 0L), list("threads", NA_integer_), list("threads", 2))))
  expect_argument_errors(ns$C_genotype_moments, good[2:5], layout_cases)
})

# genotype_run with the contract's argument names and defaults.
geno_run <- function(pool_alleles, pool_of, M, d, contrib_prior = rep(1 / ncol(d$counts), ncol(d$counts)),
                     hyper = NULL, conditional = FALSE, burnin = 0L, total = 10L,
                     thin = 1L, start = -1L, state = NULL, adapt = FALSE,
                     keep_frequencies = TRUE, print_every = 0L, threads = 1L) {
  .Call(ns$C_genotype_run, pool_alleles, as.integer(pool_of), as.integer(M), d$ploidy,
        d$n_alleles, d$counts, d$prior, entry_prior(contrib_prior, hyper),
        list(conditional = conditional, burnin = as.integer(burnin),
             total = as.integer(total), thin = as.integer(thin),
             start = as.integer(start), state = state, adapt = adapt,
             keep_frequencies = keep_frequencies, print_every = as.integer(print_every),
             threads = as.integer(threads)))
}

# Two sources, two loci (diploid with 2 alleles, haploid with 3), three
# pool animals in two pools (animals 1 and 3 in pool 2), one of them typed
# at one locus only.
small <- list(ploidy = c(2L, 1L), n_alleles = c(2L, 3L),
              counts = matrix(c(10L, 4L, 3L, 1L, 1L,  3L, 11L, 0L, 2L, 4L), 5, 2),
              prior = c(0.5, 0.5, 1, 1, 1) / c(1, 1, 3, 3, 3))
small_pool <- matrix(c(1L, 1L, 2L, NA,
                       2L, 1L, 3L, NA,
                       1L, 2L, NA, NA), 3, 4, byrow = TRUE)
small_pool_of <- c(2L, 1L, 2L)
small_prior <- c(0.7, 1.3)

# The exact posterior by enumeration of the origins z of the pool animals:
# the contributions integrate out pool by pool (Dirichlet-multinomial), and
# so do, under the full model, the allele frequencies source by source and
# locus by locus given the source samples and the animals of z. Under the
# conditional model each animal's likelihood is its own predictive
# probability. Gives E(theta_j1) for every pool and P(z_i = r).
exact_posterior <- function(conditional, d = small, pool = small_pool,
                            pool_of = small_pool_of, a = small_prior) {
  N <- nrow(pool); R <- ncol(d$counts); M <- max(pool_of)
  ends <- cumsum(d$n_alleles); starts <- ends - d$n_alleles
  origins <- as.matrix(expand.grid(rep(list(seq_len(R)), N)))
  log_w <- numeric(nrow(origins))
  theta_mean <- matrix(0, nrow(origins), M)
  for (k in seq_len(nrow(origins))) {
    z <- origins[k, ]
    for (j in seq_len(M)) {
      n <- tabulate(z[pool_of == j], R)
      log_w[k] <- log_w[k] + sum(lgamma(a + n)) - lgamma(sum(a + n))
      theta_mean[k, j] <- (a[1] + n[1]) / sum(a + n)
    }
    if (conditional) {
      log_w[k] <- log_w[k] + sum(sapply(seq_len(N), function(i) direct_loglik(pool[i, ], z[i], d)))
      next
    }
    for (r in seq_len(R)) for (l in seq_along(d$ploidy)) {
      idx <- starts[l] + seq_len(d$n_alleles[l])
      beta <- d$counts[idx, r] + d$prior[idx]
      m <- numeric(length(idx))
      for (i in which(z == r)) {
        g <- pool[i, 2 * l - (1:0)]
        if (is.na(g[1]) || (d$ploidy[l] == 2 && is.na(g[2]))) next
        if (d$ploidy[l] == 1) g <- g[1]
        for (x in g) m[x] <- m[x] + 1
        if (length(g) == 2 && g[1] != g[2]) log_w[k] <- log_w[k] + log(2)
      }
      log_w[k] <- log_w[k] + lgamma(sum(beta)) - lgamma(sum(beta + m)) +
        sum(lgamma(beta + m) - lgamma(beta))
    }
  }
  w <- exp(log_w - max(log_w)); w <- w / sum(w)
  list(theta = colSums(w * theta_mean),
       assignment = unname(sapply(seq_len(R), function(r) colSums(w * (origins == r)))))
}

# The mean of x and its standard error by batch means.
batch_mean <- function(x, batches = 50) {
  means <- colMeans(matrix(x[seq_len(length(x) %/% batches * batches)], ncol = batches))
  c(mean = mean(x), se = sd(means) / sqrt(batches))
}

test_that("both models' posteriors agree with exact enumeration on a tiny case", {
  for (conditional in c(TRUE, FALSE)) {
    exact <- exact_posterior(conditional)
    set.seed(if (conditional) 31 else 32)
    run <- geno_run(small_pool, small_pool_of, 2L, small, contrib_prior = small_prior,
                    conditional = conditional, burnin = 200L, total = 40200L,
                    keep_frequencies = FALSE)
    for (j in 1:2) {
      m <- batch_mean(run$contributions[, 2 * j - 1])
      expect_lt(abs(m[["mean"]] - exact$theta[j]), 4 * m[["se"]],
                label = paste("conditional", conditional, "pool", j))
    }
    # The assignment sums are Rao-Blackwellised: much closer than the draws.
    expect_equal(run$assignment / run$kept, exact$assignment, tolerance = 0.01,
                 label = paste("conditional", conditional))
    expect_equal(rowSums(run$assignment), rep(run$kept, 3), tolerance = 1e-9)
  }
})

# Simulated genotypes: R sources of n animals at L diploid loci of A
# alleles, and a pool of Np animals from the first sources; returns the
# layout, the source counts, a scaled prior and the pool.
simulate_genotypes <- function(R, L, A, n, Np, M = 1L, missing = 0.1) {
  freqs <- replicate(R, replicate(L, { p <- rexp(A)^2; p / sum(p) }), simplify = FALSE)
  draw <- function(r, count) {
    g <- matrix(NA_integer_, count, 2 * L)
    for (l in seq_len(L)) g[, 2 * l - (1:0)] <- sample.int(A, 2 * count, TRUE, freqs[[r]][, l])
    g[runif(length(g)) < missing] <- NA_integer_
    g
  }
  counts <- sapply(seq_len(R), function(r) {
    g <- draw(r, n)
    as.vector(sapply(seq_len(L), function(l) tabulate(g[, 2 * l - (1:0)], A)))
  })
  storage.mode(counts) <- "integer"
  origin <- sample.int(min(R, 3L), Np, TRUE)
  pool <- do.call(rbind, lapply(origin, function(r) draw(r, 1L)))
  list(d = list(ploidy = rep(2L, L), n_alleles = rep(as.integer(A), L), counts = counts,
                prior = rep(1 / A, L * A)),
       pool = pool, pool_of = rep_len(seq_len(M), Np))
}

test_that("the draws do not depend on the number of threads", {
  set.seed(8)
  sim <- simulate_genotypes(R = 9L, L = 12L, A = 3L, n = 30L, Np = 150L, M = 2L)
  for (conditional in c(FALSE, TRUE)) {
    runs <- lapply(c(1L, 2L, 5L), function(threads) {
      set.seed(4)
      geno_run(sim$pool, sim$pool_of, 2L, sim$d, conditional = conditional,
               total = 30L, threads = threads)
    })
    expect_identical(runs[[2]], runs[[1]])
    expect_identical(runs[[3]], runs[[1]])
  }
})

test_that("a run continued over calls draws the chain of one call", {
  set.seed(9)
  sim <- simulate_genotypes(R = 4L, L = 6L, A = 3L, n = 20L, Np = 40L, M = 3L)
  for (case in list(list(conditional = FALSE, hyper = NULL),
                    list(conditional = TRUE, hyper = NULL),
                    list(conditional = FALSE, hyper = c(2, 0.5)))) {
    run <- function(total, state = NULL, adapt = FALSE) {
      geno_run(sim$pool, sim$pool_of, 3L, sim$d, conditional = case$conditional,
               hyper = case$hyper, total = total, state = state, adapt = adapt)
    }
    set.seed(12)
    whole <- run(60L, adapt = TRUE)
    set.seed(12)
    first <- run(23L, adapt = TRUE)
    second <- run(37L, state = first$last, adapt = TRUE)
    info <- deparse(case)
    expect_identical(rbind(first$contributions, second$contributions), whole$contributions, info = info)
    expect_identical(rbind(first$frequencies, second$frequencies), whole$frequencies, info = info)
    expect_identical(rbind(first$hyper, second$hyper), whole$hyper, info = info)
    expect_identical(second$last, whole$last, info = info)
    expect_equal(first$assignment + second$assignment, whole$assignment, tolerance = 1e-13,
                 info = info)
  }
})

test_that("the results have the contract's shapes and the start is the start rule's", {
  R <- 2L; S <- 5L
  for (hyper in list(NULL, c(3, 1))) {
    set.seed(2)
    run <- geno_run(small_pool, small_pool_of, 2L, small, hyper = hyper, burnin = 4L,
                    total = 11L, thin = 3L)
    expect_named(run, chain_result_names)
    expect_identical(run$kept, 3)
    expect_identical(dim(run$contributions), c(3L, 2L * R))
    expect_identical(dim(run$frequencies), c(3L, R * S))
    expect_identical(dim(run$assignment), c(3L, R))
    expect_identical(dim(run$last$theta), c(R, 2L))
    expect_identical(dim(run$last$q), c(S, R))
    expect_identical(run$frequencies[3, ], as.vector(run$last$q))
    expect_identical(run$contributions[3, ], as.vector(run$last$theta))
    expect_equal(rowSums(run$assignment), rep(3, 3), tolerance = 1e-12)
    if (is.null(hyper)) {
      expect_null(run$hyper)
      expect_true(all(is.na(run$acceptance)))
    } else {
      expect_identical(dim(run$hyper), c(3L, 1L + R))
      expect_identical(run$hyper[3, ], c(run$last$concentration, run$last$mu))
      expect_true(all(run$acceptance >= 0 & run$acceptance <= 1))
    }
  }
  # No sweep: the starting state. The frequencies are the posterior means
  # given the source samples; theta is 0.95 on the start's source.
  set.seed(2)
  before <- .Random.seed
  start <- geno_run(small_pool, small_pool_of, 2L, small, total = 0L, start = 2L)
  expect_identical(.Random.seed, before)
  expect_equal(start$last$theta, matrix(c(0.05, 0.95), 2, 2), tolerance = 1e-7)
  blocks <- list(1:2, 3:5)
  for (b in blocks) {
    beta <- small$counts[b, ] + small$prior[b]
    expect_equal(start$last$q[b, ], sweep(beta, 2, colSums(beta), "/"), tolerance = 1e-7)
  }
  even <- geno_run(small_pool, small_pool_of, 2L, small, total = 0L, start = 0L)
  expect_identical(even$last$theta, matrix(0.5, 2, 2))
})

test_that("one haploid locus under the conditional model has the count sampler's posterior", {
  # The same problem as haplotype counts: the genotype path's haploid
  # predictive beta_a / S is the count path's fixed frequency.
  haplotypes <- matrix(c(8L, 3L, 1L, 2L,  1L, 2L, 7L, 3L,  3L, 3L, 3L, 3L), 4, 3)
  pools <- cbind(c(3L, 1L, 0L, 2L), c(0L, 2L, 3L, 1L))
  n <- colSums(haplotypes)
  prior <- sqrt(1 / mean(1 / n)) * rowMeans(sweep(haplotypes, 2, n, "/"))
  d <- list(ploidy = 1L, n_alleles = 4L, counts = haplotypes, prior = prior)
  animals <- unlist(lapply(1:2, function(j) rep(1:4, pools[, j])))
  pool_of <- rep(1:2, colSums(pools))
  alleles <- cbind(animals, NA_integer_)
  for (hyper in list(NULL, c(2, 0.5))) {
    set.seed(21)
    burn <- geno_run(alleles, pool_of, 2L, d, hyper = hyper, conditional = TRUE,
                     total = 1000L, adapt = TRUE)
    geno <- geno_run(alleles, pool_of, 2L, d, hyper = hyper, conditional = TRUE,
                     total = 30000L, state = burn$last, keep_frequencies = FALSE)
    counts_run <- function(total, state, adapt) {
      .Call(ns$C_mixture_run, pools, haplotypes, 1, entry_prior(rep(1 / 3, 3), hyper),
            list(conditional = TRUE, burnin = 0L, total = total, thin = 1L, start = -1L,
                 state = state, adapt = adapt, keep_frequencies = FALSE,
                 trace_prefix = NULL, print_every = 0L))
    }
    burn <- counts_run(1000L, NULL, TRUE)
    counts <- counts_run(30000L, burn$last, FALSE)
    draws <- list(list(geno$contributions, counts$contributions))
    if (!is.null(hyper)) draws[[2]] <- list(geno$hyper, counts$hyper)
    for (pair in draws) for (k in seq_len(ncol(pair[[1]]))) {
      a <- batch_mean(pair[[1]][, k])
      b <- batch_mean(pair[[2]][, k])
      expect_lt(abs(a[["mean"]] - b[["mean"]]), 4 * sqrt(a[["se"]]^2 + b[["se"]]^2),
                label = paste(deparse(hyper), k))
    }
  }
})

test_that("a wrong argument of genotype_run is a classed error naming it, and draws nothing", {
  good <- list(pool_alleles = small_pool, pool_of = small_pool_of, M = 2L,
               ploidy = small$ploidy, n_alleles = small$n_alleles,
               source_counts = small$counts, allele_prior = small$prior,
               contrib_prior = c(0.5, 0.5), hyper = NULL, conditional = FALSE,
               burnin = 0L, total = 5L, thin = 1L, start = -1L, state = NULL,
               adapt = FALSE, keep_frequencies = TRUE, print_every = 0L, threads = 1L)
  state <- do.call(.Call, c(list(ns$C_genotype_run), chain_entry_args(good)))$last
  hier <- modifyList(good, list(hyper = c(2, 0.1)))
  hier_state <- do.call(.Call, c(list(ns$C_genotype_run), chain_entry_args(hier)))$last
  small_layout_cases <- list(
    list("ploidy", c(2L, 3L)), list("n_alleles", 2L), list("n_alleles", c(2L, 0L)),
    list("source_counts", small$counts[-1, ]), list("source_counts", replace(small$counts, 2, -1L)),
    list("allele_prior", -small$prior), list("allele_prior", small$prior[-5]))
  cases <- c(small_layout_cases, list(
    list("pool_alleles", small_pool[, -4]), list("pool_alleles", replace(small_pool, 4, 3L)),
    list("pool_alleles", replace(small_pool, 7, 4L)), list("pool_alleles", small_pool + 0),
    list("pool_of", c(1L, 2L)), list("pool_of", c(1L, 3L, 1L)), list("pool_of", c(1L, NA, 1L)),
    list("pool_of", c(0L, 1L, 1L)), list("pool_of", c(1, 2, 1)),
    list("M", 0L), list("M", NA_integer_), list("M", 2),
    list("contrib_prior", NULL), list("contrib_prior", c(1, -1)), list("contrib_prior", 1),
    list("hyper", c(2, 0)), list("conditional", NA), list("burnin", -1L), list("total", 1),
    list("thin", 0L), list("start", 3L), list("start", -2L),
    list("state", "last"), list("state", modifyList(state, list(theta = state$theta * 2))),
    list("state", modifyList(state, list(q = t(state$q)))),
    list("state", modifyList(state, list(q = state$q * c(1, 2)))),
    list("state", modifyList(state, list(q = replace(state$q, 3, NaN)))),
    list("state", modifyList(state, list(q = NULL))),
    list("adapt", 1L), list("keep_frequencies", NULL), list("print_every", NA_integer_),
    list("threads", 0L), list("threads", 1)))
  hier_cases <- list(
    list("state", state),
    list("state", modifyList(hier_state, list(concentration = -1))),
    list("state", modifyList(hier_state, list(tuning = c(0, 0, 50, 0, 0)))))
  set.seed(6)
  before <- .Random.seed
  expect_argument_errors(ns$C_genotype_run, good, cases, chain_entry_args)
  expect_argument_errors(ns$C_genotype_run, hier, hier_cases, chain_entry_args)
  expect_identical(.Random.seed, before)
})

test_that("progress is announced every print_every sweeps", {
  printed <- capture.output(run <- geno_run(small_pool, small_pool_of, 2L, small, total = 5L,
                                            print_every = 2L))
  expect_identical(printed, c("it. 0", "it. 2", "it. 4"))
})

test_that("a pool without animals draws its contributions from their prior, and no pool animal at all runs", {
  set.seed(14)
  run <- geno_run(small_pool, small_pool_of, 3L, small, contrib_prior = small_prior,
                  total = 4000L, keep_frequencies = FALSE)
  m <- batch_mean(run$contributions[, 5])
  expect_lt(abs(m[["mean"]] - small_prior[1] / sum(small_prior)), 4 * m[["se"]])
  none <- geno_run(small_pool[0, ], integer(0), 2L, small, total = 20L)
  expect_named(none, chain_result_names)
  expect_identical(dim(none$assignment), c(0L, 2L))
  expect_false(anyNA(none$contributions) || anyNA(none$frequencies))
})

# The sweeps of genotype_run redone in R from R's generator, in the order
# of draws the sampler promises: pool by pool one uniform per animal and
# then the pool's Dirichlet draw (R gamma deviates); then, under the full
# model, source by source and locus by locus the Dirichlet draws of the
# allele frequencies. The start is theta = 1/R, q the posterior means.
sweeps_in_r <- function(sweeps, conditional, d = small, pool = small_pool,
                        pool_of = small_pool_of, a = small_prior) {
  R <- ncol(d$counts); M <- max(pool_of); N <- nrow(pool)
  ends <- cumsum(d$n_alleles); starts <- ends - d$n_alleles
  blocks <- lapply(seq_along(ends), function(l) starts[l] + seq_len(d$n_alleles[l]))
  beta <- d$counts + d$prior
  q <- beta
  for (b in blocks) q[b, ] <- sweep(beta[b, , drop = FALSE], 2, colSums(beta[b, , drop = FALSE]), "/")
  loglik_q <- function(q) {
    if (conditional) return(loglik(pool, d = d))
    t(apply(pool, 1, function(row) sapply(seq_len(R), function(r) {
      total <- 0
      for (l in seq_along(blocks)) {
        g <- row[2 * l - (1:0)]
        if (is.na(g[1]) || (d$ploidy[l] == 2 && is.na(g[2]))) next
        p <- q[blocks[[l]], r]
        total <- total + if (d$ploidy[l] == 1) log(p[g[1]])
                         else log(p[g[1]] * p[g[2]] * (if (g[1] == g[2]) 1 else 2))
      }
      total
    })))
  }
  theta <- matrix(1 / R, R, M)
  for (s in seq_len(sweeps)) {
    ll <- loglik_q(q)
    ratio <- exp(ll - apply(ll, 1, max))
    origin <- integer(N)
    for (j in seq_len(M)) {
      for (i in which(pool_of == j)) {
        cumulative <- cumsum(theta[, j] * ratio[i, ])
        origin[i] <- which(cumulative > runif(1) * cumulative[R])[1]
      }
      g <- rgamma(R, tabulate(origin[pool_of == j], R) + a)
      theta[, j] <- g / sum(g)
    }
    if (conditional) next
    for (r in seq_len(R)) for (l in seq_along(blocks)) {
      m <- numeric(d$n_alleles[l])
      for (i in which(origin == r)) {
        g <- pool[i, 2 * l - (1:0)]
        if (is.na(g[1]) || (d$ploidy[l] == 2 && is.na(g[2]))) next
        for (x in if (d$ploidy[l] == 1) g[1] else g) m[x] <- m[x] + 1
      }
      g <- rgamma(length(m), d$counts[blocks[[l]], r] + d$prior[blocks[[l]]] + m)
      q[blocks[[l]], r] <- g / sum(g)
    }
  }
  list(theta = theta, q = q)
}

test_that("the sweeps draw in the promised order from R's generator", {
  # Priors exact in single precision, so that the sampler's shapes are R's.
  d <- modifyList(small, list(prior = c(0.5, 0.5, 0.25, 0.25, 0.25)))
  a <- c(0.75, 1.5)
  for (conditional in c(TRUE, FALSE)) {
    set.seed(40)
    run <- geno_run(small_pool, small_pool_of, 2L, d, contrib_prior = a, start = 0L,
                    conditional = conditional, total = 6L)
    after_run <- .Random.seed
    set.seed(40)
    expected <- sweeps_in_r(6L, conditional, d = d, a = a)
    expect_equal(run$last$theta, expected$theta, tolerance = 1e-5, info = paste(conditional))
    expect_equal(unname(run$last$q), unname(expected$q), tolerance = 1e-5, info = paste(conditional))
    expect_identical(after_run, .Random.seed)
  }
})
