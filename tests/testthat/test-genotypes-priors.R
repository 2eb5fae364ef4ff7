# The priors of the allele frequencies.

test_that("the scaled prior gives c / A_l to every allele of locus l", {
  d <- tiny_genotypes()
  expect_identical(d$n_alleles, c(3L, 2L, 3L))
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  expect_equal(values, rep(1 / c(3, 2, 3), c(3, 2, 3)))
  values <- brelmora:::allele_prior_values(msa_allele_prior("scaled", c = 2), d)
  expect_equal(values, rep(2 / c(3, 2, 3), c(3, 2, 3)))
})

test_that("the empirical prior is c times the mean frequency over the typed sources", {
  d <- tiny_genotypes()
  values <- brelmora:::allele_prior_values(msa_allele_prior("empirical"), d)
  # mt, haploid: a has x x y x (4 animals), b has y y z (3 animals).
  c_mt <- sqrt(1 / mean(1 / c(4, 3)))
  expect_equal(values[1:3], c_mt * c((3 / 4 + 0) / 2, (1 / 4 + 2 / 3) / 2,
                                     (0 + 1 / 3) / 2))
  # s2, diploid: a has 1/3 3/3 3/3 1/1 (8 copies), b 2/2 2/1 and one
  # animal not typed (4 copies of 2 animals).
  c_s2 <- sqrt(1 / mean(1 / c(4, 2)))
  expect_equal(values[6:8], c_s2 * c((3 / 8 + 1 / 4) / 2, (0 + 3 / 4) / 2,
                                     (5 / 8 + 0) / 2))
  fixed <- brelmora:::allele_prior_values(msa_allele_prior("empirical", c = 3), d)
  expect_equal(fixed[6:8], 3 * values[6:8] / c_s2)
})

test_that("for one haploid locus the empirical prior is that of the counts", {
  x <- data.frame(type = "source",
                  sample = rep(c("s1", "s2", "s3"), c(5, 2, 4)),
                  haplotype = c("A", "B", "A", "A", "C", "B", "B", "A", "C",
                                "C", "D"), none = NA)
  g <- msa_genotypes(x, "sample", "type", loci = 3:4)
  counts <- msa_data_long(rbind(x, data.frame(type = "pool", sample = "p",
                                              haplotype = "A", none = NA)),
                          quiet = TRUE)$sources
  n <- colSums(counts)
  expected <- sqrt(length(n) / sum(1 / n)) * rowMeans(t(t(counts) / n))
  values <- brelmora:::allele_prior_values(msa_allele_prior("empirical"), g)
  expect_equal(values, unname(expected[g$alleles$haplotype]))
})

test_that("bad allele priors are refused", {
  d <- tiny_genotypes()
  expect_bad_cases(list(
    bad(msa_allele_prior, list("flat"), "argument", "type"),
    bad(msa_allele_prior, list("scaled", c = 0), "argument", "c"),
    bad(msa_allele_prior, list("scaled", c = c(1, 2)), "argument", "c"),
    bad(msa_bayes, list(d, allele_prior = list(type = "scaled")), "argument",
        "allele_prior", "msa_allele_prior"),
    bad(msa_self_assign, list(d, allele_prior = "scaled"), "argument",
        "allele_prior"),
    bad(msa_bayes, list(d, threads = 0), "argument", "threads"),
    bad(msa_bayes, list(d, trace_prefix = tempfile()), "argument",
        "trace_prefix", "haplotype counts only")))
})
