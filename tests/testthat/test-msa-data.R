small_sources <- matrix(c(3, 1, 0,
                          0, 2, 4), nrow = 3,
                        dimnames = list(c("a", "b", "c"), c("x", "y")))
small_pool <- c(a = 2, b = 1, c = 5)

test_that("the vector and matrix form keeps names and gives integers", {
  d <- msa_data(small_pool, small_sources)
  expect_s3_class(d, "msa_data")
  expect_identical(d$pool, c(a = 2L, b = 1L, c = 5L))
  expect_identical(d$sources, matrix(c(3L, 1L, 0L, 0L, 2L, 4L), 3,
    dimnames = list(haplotype = c("a", "b", "c"), source = c("x", "y"))))
  expect_identical(d$dropped$absent, character())
  expect_identical(d$dropped$pool_only, stats::setNames(integer(), character()))
  expect_identical(d$pool_only, "drop")
})

test_that("the one-table form gives the same object from a matrix or data frame", {
  expected <- msa_data(small_pool, small_sources)
  tab <- cbind(small_sources, pool = small_pool)
  expect_identical(msa_data(tab), expected)
  # The pool column may stand anywhere and carry another name.
  expect_identical(msa_data(cbind(mix = small_pool, small_sources),
                            pool_column = "mix"), expected)
  with_name_column <- data.frame(hap = c("a", "b", "c"),
                                 x = c(3, 1, 0), pool = c(2, 1, 5),
                                 y = c(0, 2, 4))
  expect_identical(msa_data(with_name_column), expected)
  factor_names <- with_name_column
  factor_names$hap <- factor(factor_names$hap)
  expect_identical(msa_data(factor_names), expected)
  with_row_names <- data.frame(x = c(3, 1, 0), y = c(0, 2, 4),
                               pool = c(2, 1, 5), row.names = c("a", "b", "c"))
  expect_identical(msa_data(with_row_names), expected)
})

test_that("haplotypes and sources without names get default names", {
  d <- msa_data(unname(small_pool), unname(small_sources))
  expect_identical(dimnames(d$sources),
                   list(haplotype = c("H1", "H2", "H3"), source = c("S1", "S2")))
  expect_identical(names(d$pool), c("H1", "H2", "H3"))
  numbered <- data.frame(x = c(3, 1, 0), y = c(0, 2, 4), pool = c(2, 1, 5))
  expect_identical(names(msa_data(numbered)$pool), c("H1", "H2", "H3"))
})

test_that("pool names alone or row names alone name the haplotypes", {
  from_pool <- msa_data(small_pool, unname(small_sources))
  expect_identical(rownames(from_pool$sources), c("a", "b", "c"))
  from_rows <- msa_data(unname(small_pool), small_sources)
  expect_identical(names(from_rows$pool), c("a", "b", "c"))
})

test_that("a pool named in another order is put in the order of the rows", {
  d <- msa_data(c(c = 5, a = 2, b = 1), small_sources)
  expect_identical(d$pool, c(a = 2L, b = 1L, c = 5L))
})

test_that("a one-dimensional table serves as the pool", {
  carriers <- rep(c("a", "b", "c"), c(2, 1, 5))
  d <- msa_data(table(carriers), small_sources)
  expect_identical(d$pool, c(a = 2L, b = 1L, c = 5L))
})

test_that("the capacity counts the haplotypes left after dropping", {
  sources <- cbind(x = c(rep(1, 100), rep(0, 20)), y = 1)
  sources[101:120, "y"] <- 0
  pool <- c(rep(1, 100), rep(0, 20))
  d <- msa_data(pool, sources, quiet = TRUE)
  expect_length(d$pool, 100)
  expect_length(d$dropped$absent, 20)
})

test_that("haplotypes absent from every sample are dropped with a message", {
  sources <- rbind(small_sources, d = c(0, 0))
  pool <- c(small_pool, d = 0)
  expect_message(d <- msa_data(pool, sources),
                 "dropped 1 haplotype\\(s\\) absent from every sample: d")
  expected <- msa_data(small_pool, small_sources)
  expected$dropped$absent <- "d"
  expect_identical(d, expected)
  expect_silent(msa_data(pool, sources, quiet = TRUE))
})

test_that("pool-only haplotypes are dropped by default and kept on request", {
  sources <- rbind(small_sources, p = 0, q = 0)
  pool <- c(small_pool, p = 4, q = 1)
  expect_message(d <- msa_data(pool, sources),
                 "dropped 2 haplotype\\(s\\) seen only in the pool \\(p, q\\), removing 5 pool individual")
  expect_identical(d$pool, c(a = 2L, b = 1L, c = 5L))
  expect_identical(rownames(d$sources), c("a", "b", "c"))
  expect_identical(d$dropped$pool_only, c(p = 4L, q = 1L))

  expect_message(k <- msa_data(pool, sources, pool_only = "keep"),
                 "kept 2 haplotype\\(s\\)")
  expect_identical(k$pool, c(a = 2L, b = 1L, c = 5L, p = 4L, q = 1L))
  expect_identical(k$sources[c("p", "q"), ], matrix(0L, 2, 2,
    dimnames = list(haplotype = c("p", "q"), source = c("x", "y"))))
  expect_length(k$dropped$pool_only, 0)
  expect_identical(k$pool_only, "keep")
  expect_error(msa_data(pool, sources, pool_only = "ignore"),
               "'pool_only' must be one of", class = "brelmora_error_argument")
})

test_that("a pool made only of pool-only haplotypes leaves nothing to analyse", {
  sources <- rbind(small_sources, p = 0)
  pool <- c(a = 0, b = 0, c = 0, p = 3)
  expect_error(msa_data(pool, sources, quiet = TRUE),
               "no pool individuals remain after dropping")
  expect_identical(msa_data(pool, sources, pool_only = "keep", quiet = TRUE)$pool,
                   c(a = 0L, b = 0L, c = 0L, p = 3L))
})

test_that("print and summary report sizes and dropped haplotypes", {
  sources <- rbind(small_sources, d = 0, p = 0)
  pool <- c(small_pool, d = 0, p = 2)
  d <- msa_data(pool, sources, quiet = TRUE)
  s <- summary(d)
  expect_s3_class(s, "summary.msa_data")
  expect_identical(s$sources, data.frame(source = c("x", "y"), size = c(4L, 6L),
                                         haplotypes = c(2L, 2L)))
  expect_identical(s$pool, c(size = 8L, haplotypes = 3L))
  printed <- capture.output(print(d))
  expect_match(printed, "3 haplotypes, 2 source samples", all = FALSE)
  expect_match(printed, "Source samples: x 4, y 6", all = FALSE)
  expect_match(printed, "absent from every sample: d", all = FALSE)
  expect_match(printed, "seen only in the pool: p \\(2 pool individuals\\)", all = FALSE)
  summary_text <- capture.output(print(s))
  expect_match(summary_text, "Pool: 8 individuals, 3 haplotypes seen", all = FALSE)
  expect_match(summary_text, "^ +y +6 +2$", all = FALSE)
})

test_that("msa_read reads back what was written", {
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  tab <- data.frame(haplotype = c("a", "b", "c"), x = c(3, 1, 0),
                    y = c(0, 2, 4), pool = c(2, 1, 5))
  utils::write.csv(tab, file, row.names = FALSE)
  expect_identical(msa_read(file), msa_data(small_pool, small_sources))
})

test_that("msa_read takes numbered haplotypes, other columns and read.csv options", {
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  writeLines(c("north;mix;id;south", "3;2;101;0", "1;1;102;2", "0;5;103;4"), file)
  d <- msa_read(file, pool_column = "mix", haplotype_column = "id", sep = ";")
  expect_identical(d$pool, c("101" = 2L, "102" = 1L, "103" = 5L))
  expect_identical(colnames(d$sources), c("north", "south"))
  expect_identical(msa_read(file, pool_column = "mix", haplotype_column = 3,
                            sep = ";"), d)
  no_names <- msa_read(file, pool_column = "mix", haplotype_column = NULL,
                       sep = ";", quiet = TRUE)
  expect_identical(colnames(no_names$sources), c("north", "id", "south"))
  expect_identical(names(no_names$pool), c("H1", "H2", "H3"))
  expect_error(msa_read(file, haplotype_column = "name", sep = ";"),
               "'haplotype_column' must be")
  expect_error(msa_read(file, haplotype_column = 9, sep = ";"),
               "'haplotype_column' must be")
})

