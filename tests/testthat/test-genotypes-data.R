# Reading multi-locus genotypes: layouts, coding, missing calls, errors.

# A tiny baseline in rubias's layout: two reporting units, three
# collections, a mixture; locus "mt" haploid, "snp" and "msat" diploid.
rubias_like <- function() {
  data.frame(
    sample_type = c("reference", "Reference", "REFERENCE", "reference",
                    "reference", "mixture", "Mixture", "mixture"),
    repunit = c("north", "north", "north", "south", "south", NA, NA, NA),
    collection = c("c1", "c1", "c2", "c3", "c3", "rec1", "rec1", "rec2"),
    indiv = c("f1", "f2", "f3", "f4", "f5", "m1", "m2", "m3"),
    mt = c("B", "A", "A", "B", NA, "C", "A", NA),
    mt.1 = NA_character_,
    snp = c(1L, 1L, 2L, 2L, 2L, 1L, NA, NA),
    snp.1 = c(1L, 2L, 2L, 2L, NA, 2L, NA, NA),
    msat = c("10", "9", "2", "10", "9", "9", "2", NA),
    msat.1 = c("9", "9", "2", "10", "9", "10", NA, NA),
    stringsAsFactors = FALSE, check.names = FALSE)
}

read_rubias <- function(x, quiet = TRUE) {
  msa_genotypes(x, sample = "collection", type = "sample_type", loci = 5:10,
                group = "repunit", id = "indiv", quiet = quiet)
}

test_that("a rubias data frame reads as it is, alleles sorted and coded per locus", {
  said <- capture_messages(d <- read_rubias(rubias_like(), quiet = FALSE))
  expect_match(said, "dropped 1 animal.*m3", all = FALSE)
  # The calls of f5 at snp and of m2 at msat lack an allele.
  expect_match(said, "left out 2 diploid call.*locus 'snp' row 5; locus 'msat' row 7",
               all = FALSE)
  expect_s3_class(d, "msa_genotypes")
  expect_identical(d$sources, c("c1", "c2", "c3"))
  expect_identical(d$pools, c("rec1"))
  expect_identical(d$groups, c(c1 = "north", c2 = "north", c3 = "south"))
  expect_identical(d$loci, c("mt", "snp", "msat"))
  expect_identical(d$ploidy, c(1L, 2L, 2L))
  # Integer codes in numeric order; the pool-only allele "C" counts.
  expect_identical(d$alleles, list(mt = c("A", "B", "C"), snp = c("1", "2"),
                                   msat = c("2", "9", "10")))
  expect_identical(d$n_alleles, c(3L, 2L, 3L))
  expect_identical(d$source_id, c("f1", "f2", "f3", "f4", "f5"))
  expect_identical(d$source_of, c(1L, 1L, 2L, 3L, 3L))
  expect_identical(d$pool_id, c("m1", "m2"))
  expect_identical(d$pool_of, c(1L, 1L))
  # f5's snp call lacks an allele, so the locus is not typed for it.
  expect_identical(unname(d$source_alleles), matrix(c(
    2L, NA, 1L, 1L, 3L, 2L,
    1L, NA, 1L, 2L, 2L, 2L,
    1L, NA, 2L, 2L, 1L, 1L,
    2L, NA, 2L, 2L, 3L, 3L,
    NA, NA, NA, NA, 2L, 2L), 5, byrow = TRUE))
  expect_identical(unname(d$pool_alleles), matrix(c(
    3L, NA, 1L, 2L, 2L, 3L,
    1L, NA, NA, NA, NA, NA), 2, byrow = TRUE))
  expect_identical(d$dropped, data.frame(id = "m3", sample = "rec2",
                                         type = "pool",
                                         reason = "typed at no locus"))
  # Gene copies: haploid 1 per typed animal, diploid 2.
  expect_identical(d$source_counts, matrix(
    c(1L, 1L, 0L, 3L, 1L, 0L, 3L, 1L,
      1L, 0L, 0L, 0L, 2L, 2L, 0L, 0L,
      0L, 1L, 0L, 0L, 2L, 0L, 2L, 2L), 8,
    dimnames = list(c("mt:A", "mt:B", "mt:C", "snp:1", "snp:2", "msat:2",
                      "msat:9", "msat:10"), c("c1", "c2", "c3"))))
})

test_that("a CSV file reads as the data frame does", {
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  utils::write.csv(rubias_like(), file, row.names = FALSE, na = "")
  expect_identical(read_rubias(file),
                   read_rubias(rubias_like()))
})

test_that("alleles that are not all integer codes sort as text", {
  x <- rubias_like()
  x$msat[1] <- "10b"
  d <- read_rubias(x)
  expect_identical(d$alleles$msat, c("10", "10b", "2", "9"))
})

test_that("without id and group the animals are named by row and groups are NULL", {
  d <- msa_genotypes(rubias_like(), sample = "collection", type = "sample_type",
                     loci = c("mt", "mt.1", "msat", "msat.1"), quiet = TRUE)
  expect_null(d$groups)
  expect_identical(d$source_id, as.character(1:5))
  expect_identical(d$pool_id, c("6", "7"))
  expect_identical(d$loci, c("mt", "msat"))
  # A source animal typed at no locus goes too.
  expect_message(d <- msa_genotypes(rubias_like(), "collection", "sample_type",
                                    loci = c("snp", "snp.1")),
                 "dropped 3 animal")
  expect_identical(d$dropped$id, c("5", "7", "8"))
  expect_identical(d$source_of, c(1L, 1L, 2L, 3L))
})

test_that("baseline data without pools read", {
  x <- rubias_like()[1:5, ]
  d <- read_rubias(x)
  expect_identical(d$pools, character())
  expect_identical(dim(d$pool_alleles), c(0L, 6L))
})

test_that("one haploid locus gives the samples of msa_data_long", {
  x <- data.frame(
    type = c("source", "source", "source", "source", "source", "pool",
             "pool", "pool", "pool", "pool"),
    sample = c("s1", "s1", "s2", "s2", "s2", "bay", "bay", "reef", "reef",
               "reef"),
    haplotype = c("h2", "h1", "h1", "h3", "h3", "h3", "h1", "h2", "h2", "h1"),
    second = NA)
  counts <- msa_data_long(x, quiet = TRUE)
  g <- msa_genotypes(x, "sample", "type", loci = c("haplotype", "second"))
  expect_identical(g$ploidy, 1L)
  expect_identical(g$sources, colnames(counts$sources))
  expect_identical(g$pools, colnames(counts$pool))
  haplotypes <- rownames(counts$sources)
  expect_setequal(g$alleles$haplotype, haplotypes)
  rows <- paste0("haplotype:", haplotypes)
  expect_identical(unname(g$source_counts[rows, ]), unname(counts$sources))
  pools <- table(factor(g$alleles$haplotype[g$pool_alleles[, 1]], haplotypes),
                 factor(g$pools[g$pool_of], g$pools))
  expect_identical(matrix(as.integer(pools), length(haplotypes)),
                   unname(counts$pool))
})

animals <- rubias_like()
two_groups <- animals
two_groups$repunit[2] <- "south"
no_group <- animals
no_group$repunit[3] <- NA
twice <- animals
twice$indiv[2] <- "f1"
empty_source <- animals
empty_source[3, c("mt", "snp", "snp.1", "msat", "msat.1")] <- NA
one_source <- animals[animals$collection != "c2" & animals$collection != "c3", ]
bad_type <- animals
bad_type$sample_type[4] <- "baseline"
untyped_locus <- animals
untyped_locus$snp <- NA
untyped_locus$snp.1 <- NA
both <- animals
both$sample_type[6] <- "reference"

genotype_cases <- list(
  bad(read_rubias, list(bad_type), "argument", "type",
      "unknown sample type 'baseline' in column 'sample_type'"),
  bad(msa_genotypes, list(animals, "collection", "sample_type", loci = 5:9),
      "argument", "loci", "two columns per locus"),
  bad(msa_genotypes, list(animals, "collection", "sample_type", loci = 1:4),
      "argument", "loci", "none of the sample, type"),
  bad(msa_genotypes, list(animals, "collection", "sample_type", loci = 5:12),
      "argument", "loci", "column numbers from 1 to 10"),
  bad(read_rubias, list(untyped_locus), "argument", "loci",
      "locus 'snp' has no allele"),
  bad(read_rubias, list(two_groups), "argument", "group",
      "source 'c1' must have one reporting unit.*'north', 'south'"),
  bad(read_rubias, list(no_group), "argument", "group", "source 'c2'.*missing"),
  bad(read_rubias, list(twice), "argument", "id", "id 'f1'"),
  bad(read_rubias, list(empty_source), "data", "x",
      "source 'c2' has no animal"),
  bad(read_rubias, list(one_source), "data", "x", "at least 2 source samples"),
  bad(read_rubias, list(both), "argument", "x", "both as a source and as a pool"),
  bad(msa_genotypes, list(animals, "site", "sample_type", loci = 5:10),
      "argument", "sample", "no column 'site'"),
  bad(msa_genotypes, list(animals, "collection", "collection", loci = 5:10),
      "argument", "type", "names the column 'collection'"),
  bad(msa_genotypes, list(file.path(tempdir(), "none.csv"), "a", "b", 1:2),
      "file", "x", "does not exist"))

test_that("bad layouts raise classed errors naming the argument", {
  expect_bad_cases(genotype_cases)
})

test_that("the bundled salmon baseline reads as the example analysis expects", {
  path <- system.file("extdata", "salmon_genotypes.csv", package = "brelmora")
  salmon <- msa_genotypes(path, sample = "sample", type = "type", loci = 5:30,
                          group = "group", id = "id", quiet = TRUE)
  expect_length(salmon$sources, 8L)
  expect_identical(salmon$pools, "Catch")
  expect_identical(length(salmon$pool_of), 200L)
  expect_identical(salmon$ploidy, c(1L, rep(2L, 12)))
  expect_identical(unname(salmon$groups[c("Alder Creek", "Hazel Creek")]),
                   c("North", "South"))
})
