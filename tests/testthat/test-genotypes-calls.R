# Reading the calls of multi-locus genotypes: the ploidy of every locus,
# missing values, integer codes and allele names that look alike.

# Eight animals in two sources and a pool, typed at a haploid locus "mt"
# (with one typing slip in its second column, row 3) and a diploid "snp"
# (complete but for row 5).
slipped <- function() {
  data.frame(
    type = c(rep("source", 6), "pool", "pool"),
    sample = c("a", "a", "a", "b", "b", "b", "p", "p"),
    mt = c("A", "B", "A", "B", "B", "A", "A", "B"),
    mt.1 = c(NA, NA, "A", NA, NA, NA, NA, NA),
    snp = c(1L, 1L, 2L, 2L, 2L, 1L, 2L, 1L),
    snp.1 = c(1L, 2L, 2L, 2L, NA, 1L, 2L, 2L),
    stringsAsFactors = FALSE)
}

read_slipped <- function(x = slipped(), ...) {
  msa_genotypes(x, "sample", "type", loci = 3:6, ...)
}

test_that("a stray second allele at a haploid locus is refused, naming the locus and row", {
  error <- expect_error(read_slipped(quiet = TRUE), class = "brelmora_error_data")
  expect_identical(error$argument, "x")
  expect_match(conditionMessage(error),
               "locus 'mt' has two alleles in only 1 of its 8 typed rows.*in row 3")
  expect_match(conditionMessage(error), "c(mt = 1)", fixed = TRUE)
})

test_that("a given ploidy reads the slipped locus without losing a call, and says what it left out", {
  said <- capture_messages(d <- read_slipped(ploidy = c(mt = 1)))
  expect_match(said[1], "ignored the second allele of 1 call.*locus 'mt' row 3")
  expect_match(said[2], "left out 1 diploid call.*locus 'snp' row 5")
  expect_identical(d$ploidy, c(1L, 2L))
  # Every animal keeps its mt call; only the slip is gone.
  expect_identical(d$alleles$mt, c("A", "B"))
  expect_identical(d$source_alleles[, 1], c(1L, 2L, 1L, 2L, 2L, 1L))
  expect_true(all(is.na(d$source_alleles[, 2])))
  expect_identical(unname(d$source_counts[c("mt:A", "mt:B"), ]),
                   matrix(c(2L, 1L, 1L, 2L), 2))
  # Read as diploid, every mt call but row 3's has one allele and is left
  # out, as the message says.
  said <- capture_messages(d <- read_slipped(ploidy = c(mt = 2, snp = 2)))
  expect_match(said[1], "left out 8 diploid call.*locus 'mt' rows 1, 2, 4, 5, 6, 7, 8; locus 'snp' row 5")
  # Animal 5, now typed at no locus, goes with a message of its own.
  expect_match(said[2], "dropped 1 animal.*: 5")
  expect_identical(d$dropped$id, "5")
  expect_identical(d$source_alleles[, 1], c(NA, NA, 1L, NA, NA))
})

test_that("a diploid locus with a few incomplete calls is read as diploid and says which it left out", {
  x <- slipped()
  x$mt.1 <- NULL
  x$mt <- NULL
  said <- capture_messages(d <- msa_genotypes(x, "sample", "type", loci = 3:4))
  expect_match(said, "left out 1 diploid call(s) with one allele missing: locus 'snp' row 5",
               fixed = TRUE, all = FALSE)
  expect_identical(d$ploidy, 2L)
  expect_identical(d$dropped$id, "5")
  expect_identical(d$source_id, c("1", "2", "3", "4", "6"))
  expect_silent(msa_genotypes(x, "sample", "type", loci = 3:4, quiet = TRUE))
})

test_that("ploidy is given as one value, one per locus, or by locus name", {
  x <- slipped()
  x$mt.1[3] <- NA
  cases <- list(list("auto", c(1L, 2L)), list(1, c(1L, 1L)),
                list(c(1, 2), c(1L, 2L)), list(c(snp = 2), c(1L, 2L)),
                list(c(snp = 2, mt = 1), c(1L, 2L)))
  for (case in cases) {
    d <- read_slipped(x, ploidy = case[[1]], quiet = TRUE)
    expect_identical(d$ploidy, case[[2]], info = deparse(case[[1]]))
  }
  expect_bad_cases(list(
    bad(read_slipped, list(x, ploidy = 3), "argument", "ploidy", "\"auto\", or 1 or 2"),
    bad(read_slipped, list(x, ploidy = "haploid"), "argument", "ploidy"),
    bad(read_slipped, list(x, ploidy = c(1, 2, 2)), "argument", "ploidy", "one per locus \\(2\\)"),
    bad(read_slipped, list(x, ploidy = c(msat = 1)), "argument", "ploidy"),
    bad(read_slipped, list(x, ploidy = NA), "argument", "ploidy"),
    bad(read_slipped, list(x, ploidy = TRUE), "argument", "ploidy"),
    # Read as diploid, a locus typed in its first column alone has no call.
    bad(read_slipped, list(x, ploidy = 2, quiet = TRUE), "argument", "ploidy",
        "locus 'mt', read as diploid, has no call")))
})

test_that("NA, \"\" and \"NA\" are missing in a data frame as in a CSV file", {
  x <- slipped()
  x$mt.1[3] <- NA
  spelled <- x
  spelled$mt[2] <- "NA"
  spelled$mt[4] <- ""
  spelled$mt.1 <- "NA"
  expected <- x
  expected$mt[c(2, 4)] <- NA
  d <- read_slipped(spelled, quiet = TRUE)
  expect_identical(d, read_slipped(expected, quiet = TRUE))
  expect_identical(d$alleles$mt, c("A", "B"))
  expect_identical(d$ploidy, c(1L, 2L))
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  utils::write.csv(spelled, file, row.names = FALSE)
  expect_identical(read_slipped(file, quiet = TRUE), d)
})

test_that("NaN and infinite values are refused, naming the column", {
  x <- slipped()
  x$mt.1[3] <- NA
  with_value <- function(column, value, as_text = FALSE) {
    y <- x
    y[[column]] <- as.numeric(y[[column]])
    y[[column]][2] <- value
    if (as_text) y[[column]] <- as.character(y[[column]])
    y
  }
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  utils::write.csv(with_value("snp.1", -Inf), file, row.names = FALSE)
  expect_bad_cases(list(
    bad(read_slipped, list(with_value("snp", NaN)), "argument", "loci",
        "column 'snp' of 'x' holds NaN \\(row 2\\)"),
    bad(read_slipped, list(with_value("snp.1", Inf)), "argument", "loci",
        "column 'snp.1' of 'x' holds Inf"),
    bad(read_slipped, list(with_value("snp", -Inf, as_text = TRUE)), "argument",
        "loci", "column 'snp' of 'x' holds -Inf"),
    bad(read_slipped, list(file), "argument", "loci",
        "column 'snp.1' of 'x' holds -Inf")))
})

test_that("integer codes are compared as numbers, and a message names the spellings", {
  x <- slipped()
  x$mt.1[3] <- NA
  x$snp <- c("01", "1", "2", "002", " 2", "1", "+2", "1")
  x$snp.1 <- c("1", "2", "2", "2", "2", "1", "2", "2")
  expect_message(d <- read_slipped(x),
                 "at locus 'snp', '01', '1' are one allele, 1; at locus 'snp', '2', '002', ' 2', '\\+2' are one allele, 2")
  expect_identical(d$alleles$snp, c("1", "2"))
  numbers <- slipped()
  numbers$mt.1[3] <- NA
  numbers$snp.1[5] <- 2L
  expect_identical(d, read_slipped(numbers, quiet = TRUE))
  expect_silent(read_slipped(x, quiet = TRUE))
  # Codes written one way keep their spelling, in numeric order.
  for (form in c("%03d", " %d")) {
    written <- numbers
    written$snp <- sprintf(form, written$snp * 5L)
    written$snp.1 <- sprintf(form, written$snp.1 * 5L)
    d <- read_slipped(written, quiet = TRUE)
    expect_identical(d$alleles$snp, sprintf(form, c(5L, 10L)))
  }
})

test_that("allele names that differ only by blanks or leading zeros stay apart, with a message", {
  x <- slipped()
  x$mt.1[3] <- NA
  x$snp.1[5] <- 2L
  x$mt[c(1, 6)] <- c(" A", "A07")
  x$mt[8] <- "A7"
  expect_message(d <- read_slipped(x),
                 "at locus 'mt', ' A', 'A' are different alleles; at locus 'mt', 'A07', 'A7' are different alleles")
  expect_identical(d$alleles$mt, c(" A", "A", "A07", "A7", "B"))
  x$mt[c(1, 6, 8)] <- c("A", "A", "B")
  expect_message(read_slipped(x), NA)
})

test_that("allele names stay distinct when a locus name holds ':'", {
  x <- data.frame(type = c("source", "source", "source"),
                  sample = c("a", "b", "b"),
                  `a:b` = c("c", "c", "d"), `a:b.1` = NA,
                  a = c("b:c", "x", "x"), a.1 = NA, check.names = FALSE)
  d <- msa_genotypes(x, "sample", "type", loci = 3:6)
  expect_identical(rownames(d$source_counts),
                   c("a\\:b:c", "a\\:b:d", "a:b:c", "a:x"))
  expect_identical(d$source_counts[, "a"], c(1L, 0L, 1L, 0L),
                   ignore_attr = TRUE)
})

test_that("a table without rows is refused as data, naming 'x'", {
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  writeLines("type,sample,mt,mt.1", file)
  expect_bad_cases(list(
    bad(read_slipped, list(slipped()[0, ]), "data", "x", "'x' has no rows"),
    bad(read_slipped, list(file), "data", "x", "has a header but no data rows")))
})

test_that("a locus typed in its second column alone is refused until its ploidy is given", {
  x <- slipped()
  x$mt.1 <- x$mt
  x$mt <- NA
  expect_bad_cases(list(
    bad(read_slipped, list(x), "data", "x",
        "locus 'mt' has two alleles in only 0 of its 8 typed rows"),
    bad(read_slipped, list(x, ploidy = c(mt = 1), quiet = TRUE), "argument",
        "ploidy", "locus 'mt', read as haploid, has no call")))
})
