# Pairs of baseline animals that look like one animal sampled twice.

# Six animals at four diploid loci: a2 is a1 again, a3 is a1 with the
# alleles of locus l1 in the other order, a4 is a1 untyped at l4, a5 is a1
# with another genotype at l3, a6 is a1 with one allele of l2 missing
# (untyped there); b1 and b2 share little with them.
duplicate_fixture <- function() {
  calls <- list(
    a1 = c("A", "C", "G", "G", "T", "T", "A", "A"),
    a2 = c("A", "C", "G", "G", "T", "T", "A", "A"),
    a3 = c("C", "A", "G", "G", "T", "T", "A", "A"),
    a4 = c("A", "C", "G", "G", "T", "T", NA, NA),
    a5 = c("A", "C", "G", "G", "T", "C", "A", "A"),
    a6 = c("A", "C", "G", NA, "T", "T", "A", "A"),
    b1 = c("C", "C", "A", "A", "C", "C", "G", "G"),
    b2 = c("A", "A", "A", "G", "C", "C", "G", "G"))
  x <- as.data.frame(do.call(rbind, calls), stringsAsFactors = FALSE)
  names(x) <- paste0(rep(paste0("l", 1:4), each = 2), c("", ".1"))
  x <- cbind(id = names(calls), type = "source",
             sample = c("S1", "S1", "S2", "S1", "S2", "S2", "S1", "S2"), x,
             stringsAsFactors = FALSE)
  suppressMessages(msa_genotypes(x, "sample", "type", loci = 4:11, id = "id"))
}

# Every pair the rule keeps, by comparing all loci of all pairs in R.
reference_pairs <- function(codes, min_loci, min_match) {
  N <- nrow(codes)
  pairs <- which(upper.tri(matrix(0, N, N)), arr.ind = TRUE)
  pairs <- pairs[order(pairs[, 1], pairs[, 2]), , drop = FALSE]
  a <- codes[pairs[, 1], , drop = FALSE]
  b <- codes[pairs[, 2], , drop = FALSE]
  typed <- rowSums(a > 0 & b > 0)
  matching <- rowSums(a > 0 & b > 0 & a == b)
  keep <- typed >= min_loci & matching >= min_match * typed - 1e-9
  list(first = unname(pairs[keep, 1]), second = unname(pairs[keep, 2]),
       typed = as.integer(typed[keep]), matching = as.integer(matching[keep]))
}

test_that("pairs match on genotypes, the order of a call's alleles aside, at the loci typed in both", {
  d <- duplicate_fixture()
  found <- msa_duplicates(d, min_loci = 3, min_match = 0.75)
  expect_identical(names(found), c("id1", "id2", "sample1", "sample2", "loci",
                                   "matching", "fraction"))
  key <- paste(found$id1, found$id2)
  # a4 and a5 agree at 2 of 3 loci, a4 and a6 share 2 typed loci.
  expect_setequal(key, c("a1 a2", "a1 a3", "a2 a3", "a1 a4", "a2 a4", "a3 a4",
                         "a1 a5", "a2 a5", "a3 a5", "a1 a6", "a2 a6", "a3 a6"))
  row <- found[key == "a3 a4", ]
  expect_identical(c(row$sample1, row$sample2), c("S2", "S1"))
  expect_identical(c(row$loci, row$matching), c(3L, 3L))
  expect_identical(unlist(found[key == "a1 a6", c("loci", "matching")]),
                   c(loci = 3L, matching = 3L))
  expect_equal(found$fraction, found$matching / found$loci)
  expect_false(is.unsorted(rev(found$fraction)))
})

test_that("min_loci and min_match keep the pairs at their bounds", {
  d <- duplicate_fixture()
  cases <- list(
    list(min_loci = 4, min_match = 1, pairs = c("a1 a2", "a1 a3", "a2 a3")),
    list(min_loci = 3, min_match = 1,
         pairs = c("a1 a2", "a1 a3", "a2 a3", "a1 a4", "a2 a4", "a3 a4",
                   "a1 a6", "a2 a6", "a3 a6")),
    list(min_loci = 2, min_match = 1,
         pairs = c("a1 a2", "a1 a3", "a2 a3", "a1 a4", "a2 a4", "a3 a4",
                   "a1 a6", "a2 a6", "a3 a6", "a4 a6")),
    # a5 agrees with a1 at exactly 3 of 4 loci, with a4 at 2 of 3.
    list(min_loci = 4, min_match = 0.75,
         pairs = c("a1 a2", "a1 a3", "a2 a3", "a1 a5", "a2 a5", "a3 a5")),
    list(min_loci = 4, min_match = 0.76, pairs = c("a1 a2", "a1 a3", "a2 a3")),
    list(min_loci = 5, min_match = 0, pairs = character()))
  for (case in cases) {
    found <- msa_duplicates(d, min_loci = case$min_loci, min_match = case$min_match)
    expect_setequal(paste(found$id1, found$id2), case$pairs)
  }
  expect_identical(nrow(msa_duplicates(d, min_loci = 1, min_match = 0)), 28L)
})

test_that("the search finds the pairs that comparing every locus finds, on any number of threads", {
  g <- msa_sim_genotypes(sources = 3, loci = 70, alleles = rep(c(2, 3, 12), length.out = 70),
                         source_size = 40,
                         pool_size = 0, missing = 0.15, seed = 4)
  for (k in 1:4) g[10 * k, -(1:4)] <- g[10 * k + 60, -(1:4)]
  d <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id", quiet = TRUE)
  codes <- brelmora:::genotype_codes(d)
  for (rule in list(c(50, 0.9), c(40, 0.6), c(1, 0.45), c(70, 0.5))) {
    expected <- reference_pairs(codes, rule[1], rule[2])
    got <- .Call(brelmora:::C_duplicate_pairs, codes, as.integer(rule[1]), rule[2], 1L)
    expect_identical(got, expected)
    expect_identical(.Call(brelmora:::C_duplicate_pairs, codes, as.integer(rule[1]),
                           rule[2], 3L), expected)
  }
  found <- msa_duplicates(d, min_match = 0.9)
  expect_setequal(paste(found$id1, found$id2),
                  paste(d$source_id[10 * 1:4], d$source_id[10 * 1:4 + 60]))
})

test_that("codes past 8 bits compare as wholes", {
  set.seed(3)
  codes <- matrix(sample(c(0L, 1L, 256L, 257L, 65535L), 30 * 21, TRUE), 30, 21)
  codes[7, ] <- codes[2, ]
  codes[9, ] <- codes[4, ] %% 256L  # the low bytes alone are no match
  for (rule in list(c(15, 0.95), c(5, 0.4))) {
    expect_identical(.Call(brelmora:::C_duplicate_pairs, codes, as.integer(rule[1]),
                           rule[2], 2L),
                     reference_pairs(codes, rule[1], rule[2]))
  }
})

test_that("bad arguments of the duplicate search are refused, naming the argument", {
  d <- duplicate_fixture()
  codes <- brelmora:::genotype_codes(d)
  entry <- function(codes, min_loci = 1L, min_match = 0.5, threads = 1L) {
    .Call(brelmora:::C_duplicate_pairs, codes, min_loci, min_match, threads)
  }
  expect_bad_cases(list(
    bad(msa_duplicates, list(d, min_loci = 0), "argument", "min_loci"),
    bad(msa_duplicates, list(d, min_loci = 2.5), "argument", "min_loci"),
    bad(msa_duplicates, list(d, min_match = 1.5), "argument", "min_match"),
    bad(msa_duplicates, list(d, min_match = NA), "argument", "min_match"),
    bad(msa_duplicates, list(d, threads = 0), "argument", "threads"),
    bad(msa_duplicates, list(msa_data(msa_example$pool, msa_example$sources)),
        "argument", "data"),
    bad(entry, list(replace(codes, 3L, NA_integer_)), "argument", "codes"),
    bad(entry, list(replace(codes, 3L, -1L)), "argument", "codes"),
    bad(entry, list(replace(codes, 3L, 65536L)), "argument", "codes"),
    bad(entry, list(as.double(codes)), "argument", "codes"),
    bad(entry, list(codes, min_loci = 0L), "argument", "min_loci"),
    bad(entry, list(codes, min_match = -0.1), "argument", "min_match"),
    bad(entry, list(codes, threads = 0L), "argument", "threads")))
})
