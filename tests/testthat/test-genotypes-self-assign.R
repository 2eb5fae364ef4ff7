# Leave-one-out self-assignment of the source animals.

test_that("genotype self-assignment takes each animal out of its own source", {
  d <- tiny_genotypes()
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  loglik <- ref_loglik(d$source_alleles, d, values, leave_out = d$source_of)
  expected <- exp(loglik) / rowSums(exp(loglik))
  s <- msa_self_assign(d)
  expect_s3_class(s, "msa_self_assign")
  expect_equal(unname(s$probabilities), expected)
  own <- cbind(seq_along(d$source_of), d$source_of)
  expect_equal(s$animals$p_source, expected[own])
  expect_identical(s$animals$assigned_source,
                   d$sources[max.col(expected, "first")])
  expect_identical(s$animals$source, d$sources[d$source_of])
  expect_equal(s$by_source$mean_probability,
               as.vector(tapply(expected[own], d$source_of, mean)))
  correct <- max.col(expected, "first") == d$source_of
  expect_equal(s$by_source$correct, as.vector(tapply(correct, d$source_of, mean)))
  expect_identical(s$by_source$animals, c(4L, 3L))
  # Without the leave-one-out, the animals would score higher at home.
  plain <- ref_loglik(d$source_alleles, d, values)
  expect_true(all(plain[own] > loglik[own]))
  expect_equal(unname(brelmora:::genotype_loglik(d$source_alleles, d, values,
                                                  leave_out = d$source_of)),
               loglik)
})

test_that("reporting units add up their sources", {
  d <- tiny_genotypes()
  s <- msa_self_assign(d, groups = c(a = "one", b = "one"))
  expect_identical(s$by_group$group, "one")
  expect_equal(s$animals$p_group, rep(1, 7))
  expect_identical(s$by_group$correct, 1)
  expect_identical(c(s$by_source$group, s$animals$group), rep("one", 9))
})

test_that("count self-assignment leaves each individual out of its source", {
  sources <- matrix(c(3, 1, 0, 1, 2, 2), 3,
                    dimnames = list(c("h1", "h2", "h3"), c("a", "b")))
  data <- msa_data(c(h1 = 1, h2 = 1, h3 = 1), sources)
  s <- msa_self_assign(data)
  n <- colSums(sources)
  prior <- sqrt(2 / sum(1 / n)) * (sources[, 1] / n[1] + sources[, 2] / n[2]) / 2
  rows <- list()
  for (r in 1:2) for (h in 1:3) for (k in seq_len(sources[h, r])) {
    like <- (sources[h, ] + prior[h]) / (n + sum(prior))
    like[r] <- (sources[h, r] - 1 + prior[h]) / (n[r] - 1 + sum(prior))
    rows[[length(rows) + 1]] <- like / sum(like)
  }
  expected <- do.call(rbind, rows)
  expect_equal(unname(s$probabilities), unname(expected))
  expect_identical(s$animals$id, c("h1", "h1", "h1", "h2", "h1", "h2", "h2",
                                   "h3", "h3"))
  expect_identical(s$by_group$group, c("a", "b"))
})

test_that("one haploid locus with the empirical prior assigns as the counts do", {
  x <- data.frame(type = "source",
                  sample = rep(c("s1", "s2", "s3"), c(5, 2, 4)),
                  haplotype = c("A", "B", "A", "A", "C", "B", "B", "A", "C",
                                "C", "D"), none = NA)
  g <- msa_self_assign(msa_genotypes(x, "sample", "type", loci = 3:4),
                       msa_allele_prior("empirical"))
  pool <- data.frame(type = "pool", sample = "p", haplotype = "A", none = NA)
  counts <- msa_self_assign(msa_data_long(rbind(x, pool), quiet = TRUE))
  key <- function(s) paste(s$animals$source, s$animals$id)
  g_order <- order(key(list(animals = data.frame(
    source = g$animals$source,
    id = x$haplotype[as.integer(g$animals$id)]))), seq_along(g$animals$id))
  c_order <- order(key(counts), seq_along(counts$animals$id))
  expect_equal(unname(g$probabilities[g_order, ]),
               unname(counts$probabilities[c_order, ]), tolerance = 1e-6)
  expect_equal(g$by_source, counts$by_source, tolerance = 1e-6)
})

test_that("alleles seen only in the pools do not change self-assignment", {
  d <- tiny_genotypes()
  # Pool animal 4 carries mt allele "z" and s2 alleles 1/2; give the
  # baseline-only data an allele of the pools alone at s1.
  x <- data.frame(
    type = c(rep("source", 7), "pool"),
    sample = c("a", "a", "a", "a", "b", "b", "b", "p"),
    mt = c("x", "x", "y", "x", "y", "y", "z", "w"), mt2 = NA,
    s1 = c(1, 1, 2, 1, 2, 2, 2, 3), s1b = c(1, 2, 2, 1, 2, 2, 1, 3),
    s2 = c(1, 3, 3, 1, 2, 2, NA, 3), s2b = c(3, 3, 3, 1, 2, 1, NA, 3))
  with_pool <- msa_genotypes(x, "sample", "type", loci = 3:8)
  without <- msa_genotypes(x[1:7, ], "sample", "type", loci = 3:8)
  expect_identical(with_pool$n_alleles, c(4L, 3L, 3L))
  prior <- msa_allele_prior("empirical")
  expect_equal(msa_self_assign(with_pool, prior)$probabilities,
               msa_self_assign(without, prior)$probabilities)
  # Under the scaled prior they count among the A_l alleles.
  scaled <- msa_self_assign(with_pool)$probabilities
  expect_false(isTRUE(all.equal(scaled, msa_self_assign(without)$probabilities)))
})

test_that("every source animal's z and loglik are left out of its own source", {
  d <- tiny_genotypes()
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  loglik <- ref_loglik(d$source_alleles, d, values, leave_out = d$source_of)
  best <- max.col(loglik, "first")
  s <- msa_self_assign(d)
  n <- nrow(d$source_alleles)
  expect_equal(s$animals$loglik, loglik[cbind(seq_len(n), best)])
  # The moments at the animal's most probable source, of that source's
  # sample without the animal where it is the animal's own.
  z <- vapply(seq_len(n), function(i) {
    held <- d
    if (best[i] == d$source_of[i]) {
      own <- brelmora:::allele_counts(d$source_alleles[i, , drop = FALSE], 1L,
                                      d, samples = "x")
      held$source_counts[, best[i]] <- d$source_counts[, best[i]] - own[, 1]
    }
    moments <- ref_moments(held, values)
    typed <- !is.na(d$source_alleles[i, c(1, 3, 5)])
    (loglik[i, best[i]] - sum(moments$mean[typed, best[i]])) /
      sqrt(sum(moments$variance[typed, best[i]]))
  }, 0)
  expect_equal(s$animals$z, z)
  expect_true(any(best == d$source_of) && any(best != d$source_of))
  expect_output(print(s), sprintf("%d of 7 animals with z below -3",
                                  sum(z < -3)))
})

test_that("a counted individual's z and loglik are those of its haplotype left out", {
  sources <- matrix(c(3, 1, 0, 1, 2, 2), 3,
                    dimnames = list(c("h1", "h2", "h3"), c("a", "b")))
  s <- msa_self_assign(msa_data(c(h1 = 1, h2 = 1, h3 = 1), sources))
  n <- colSums(sources)
  prior <- sqrt(2 / sum(1 / n)) * (sources[, 1] / n[1] + sources[, 2] / n[2]) / 2
  expected <- list()
  for (r in 1:2) for (h in 1:3) for (k in seq_len(sources[h, r])) {
    held <- sources
    held[h, r] <- held[h, r] - 1
    # Predictive probabilities of the haplotypes at each source, the
    # individual out of its own.
    p <- sweep(sources + prior, 2, n + sum(prior), "/")
    p[, r] <- (held[, r] + prior) / (n[r] - 1 + sum(prior))
    best <- which.max(p[h, ])
    q <- unname(p[, best])
    m <- sum(q * log(q))
    expected[[length(expected) + 1]] <- c(
      loglik = log(q[h]), z = (log(q[h]) - m) / sqrt(sum(q * log(q)^2) - m^2))
  }
  expected <- do.call(rbind, expected)
  expect_equal(s$animals$loglik, unname(expected[, "loglik"]))
  expect_equal(s$animals$z, unname(expected[, "z"]))
})

test_that("the held-out moments are the same made a chunk at a time", {
  d <- tiny_genotypes()
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  whole <- brelmora:::held_out_moments(d$source_alleles, d, values,
                                       d$source_of)
  chunked <- brelmora:::held_out_moments(d$source_alleles, d, values,
                                         d$source_of, chunk = 2L)
  expect_identical(chunked, whole)
  # Animal 1's column is its source's sample without it.
  held <- d
  held$source_counts[, 1] <- d$source_counts[, 1] -
    brelmora:::allele_counts(d$source_alleles[1, , drop = FALSE], 1L, d,
                             samples = "x")[, 1]
  expect_equal(whole$mean[, 1], ref_moments(held, values)$mean[, 1])
})
