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
expect_argument_errors <- function(entry, good, cases) {
  for (case in cases) {
    args <- good
    args[case[[1]]] <- list(case[[2]])
    info <- paste(case[[1]], deparse(case[[2]])[1])
    err <- tryCatch(do.call(.Call, c(list(entry), unname(args))), error = function(e) e)
    expect_true(inherits(err, "brelmora_error_argument"), info = info)
    expect_identical(err$argument, case[[1]], info = info)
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
