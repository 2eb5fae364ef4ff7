# Per-animal results of a genotype fit: probabilities and z-scores.

test_that("z is the standardised log probability under the most probable source", {
  d <- tiny_genotypes()
  assignment <- matrix(c(0.9, 0.2, 0.5, 0.3,
                         0.1, 0.8, 0.5, 0.7), 4)
  fit <- genotype_fit_by_hand(d, assignment)
  a <- msa_animals(fit)
  expect_identical(names(a)[1:5], c("pool", "id", "source", "probability", "z"))
  expect_identical(a$id, rep(d$pool_id, each = 2))
  expect_identical(a$source, rep(c("a", "b"), 4))
  expect_equal(a$probability, as.vector(t(assignment)))
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  loglik <- ref_loglik(d$pool_alleles, d, values)
  moments <- ref_moments(d, values)
  best <- c(1, 2, 1, 2)  # a tie goes to the first source
  typed <- !is.na(d$pool_alleles[, c(1, 3, 5)])
  z <- vapply(1:4, function(i) {
    e <- sum(moments$mean[typed[i, ], best[i]])
    v <- sum(moments$variance[typed[i, ], best[i]])
    (loglik[i, best[i]] - e) / sqrt(v)
  }, 0)
  expect_equal(a$z, rep(z, each = 2))
})

test_that("reporting units sum their sources' probabilities", {
  d <- tiny_genotypes()
  d$groups <- c(a = "u1", b = "u2")
  assignment <- matrix(c(0.9, 0.2, 0.5, 0.3, 0.1, 0.8, 0.5, 0.7), 4)
  units <- msa_animals(genotype_fit_by_hand(d, assignment), "group")
  expect_identical(names(units)[3], "group")
  expect_equal(units$probability, as.vector(t(assignment)))
  d$groups <- c(a = "u", b = "u")
  one <- msa_animals(genotype_fit_by_hand(d, assignment), "group")
  expect_equal(one$probability, rep(1, 4))
  expect_bad_cases(list(
    bad(msa_animals, list(genotype_fit_by_hand(tiny_genotypes(), assignment),
                          "group"), "argument", "level", "no reporting units"),
    bad(msa_animals, list(list()), "argument", "fit")))
})

test_that("animals of an unsampled source have z far below -3, the others about N(0, 1)", {
  g <- msa_sim_genotypes(sources = 4, loci = 30, alleles = 4, source_size = 150,
                         pool_size = 240, seed = 11,
                         contributions = c(0.3, 0.3, 0.15, 0.25))
  unsampled <- g$type == "source" & g$sample == "S4"
  d <- msa_genotypes(g[!unsampled, ], "sample", "type", loci = 5:ncol(g),
                     id = "id")
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  assignment <- brelmora:::normalised_rows(
    brelmora:::genotype_loglik(d$pool_alleles, d, values))
  a <- msa_animals(genotype_fit_by_hand(d, assignment))
  z <- a$z[a$source == "S1"]
  origin <- attr(g, "truth")$origin[d$pool_id]
  stranger <- origin == "S4"
  expect_gt(sum(stranger), 30)
  expect_lt(max(z[stranger]), -3)
  expect_lt(abs(mean(z[!stranger])), 0.3)
  expect_gt(sd(z[!stranger]), 0.75)
  expect_lt(sd(z[!stranger]), 1.3)
})

test_that("z is NA for an animal whose loci leave no variance", {
  x <- data.frame(type = c("source", "source", "source", "pool", "pool"),
                  sample = c("a", "a", "b", "p", "p"),
                  mono = c("m", "m", "m", "m", "m"), mono2 = NA,
                  snp = c("1", "2", "2", NA, "1"), snp2 = c("1", "2", "1", NA, "2"))
  d <- msa_genotypes(x, "sample", "type", loci = 3:6)
  a <- msa_animals(genotype_fit_by_hand(d, matrix(0.5, 2, 2)))
  z <- a$z[a$source == "a"]
  expect_identical(z[1], NA_real_)
  expect_true(is.finite(z[2]))
})

# Two sources typed at a haploid and two diploid loci (tiny_genotypes()'s
# source animals) and three pool animals: one typed everywhere, one typed
# at the haploid locus alone, one whose s2 call lost an allele.
animals_with_gaps <- function() {
  x <- data.frame(
    type = c(rep("source", 7), rep("pool", 3)),
    sample = c("a", "a", "a", "a", "b", "b", "b", "p", "p", "p"),
    id = c(paste0("s", 1:7), "full", "mt_only", "half_call"),
    mt = c("x", "x", "y", "x", "y", "y", "z", "y", "x", "z"), mt2 = NA,
    s1 = c(1, 1, 2, 1, 2, 2, 2, 1, NA, 2),
    s1b = c(1, 2, 2, 1, 2, 2, 1, 2, NA, 2),
    s2 = c(1, 3, 3, 1, 2, 2, NA, 3, NA, 2),
    s2b = c(3, 3, 3, 1, 2, 1, NA, 3, NA, NA))
  suppressMessages(msa_genotypes(x, "sample", "type", loci = 4:9, id = "id"))
}

test_that("each animal's loglik, typed and missing loci are those of its genotype", {
  d <- animals_with_gaps()
  assignment <- matrix(c(0.4, 0.9, 0.2, 0.6, 0.1, 0.8), 3)
  a <- msa_animals(genotype_fit_by_hand(d, assignment))
  expect_identical(names(a), c("pool", "id", "source", "probability", "z",
                               "loglik", "n_typed", "n_missing",
                               "missing_loci"))
  first <- a[a$source == "a", ]
  expect_identical(first$id, c("full", "mt_only", "half_call"))
  expect_identical(first$n_typed, c(3L, 1L, 2L))
  expect_identical(first$n_missing, c(0L, 2L, 1L))
  expect_identical(first$missing_loci, c("", "s1, s2", "s2"))
  expect_identical(a[a$source == "b", c("z", "loglik", "missing_loci")],
                   first[c("z", "loglik", "missing_loci")],
                   ignore_attr = "row.names")

  # mt_only carries allele x of mt, which source a's sample holds 3 times
  # in 4 under the prior 1/3 of each of its 3 alleles: predictive
  # probabilities 10/15, 4/15 and 1/15 for x, y and z.
  p <- c(10, 4, 1) / 15
  mean_log <- sum(p * log(p))
  expect_equal(first$loglik[2], log(10 / 15))
  expect_equal(first$z[2], (log(10 / 15) - mean_log) /
                 sqrt(sum(p * log(p)^2) - mean_log^2))

  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  loglik <- ref_loglik(d$pool_alleles, d, values)
  best <- c(2, 1, 2)
  expect_equal(first$loglik, loglik[cbind(1:3, best)])
})
