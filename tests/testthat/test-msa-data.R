small_sources <- matrix(c(3, 1, 0,
                          0, 2, 4), nrow = 3,
                        dimnames = list(c("a", "b", "c"), c("x", "y")))
small_pool <- c(a = 2, b = 1, c = 5)

# Pool counts as msa_data() gives them: an integer matrix, haplotypes by
# pools.
pool_counts_of <- function(..., haplotypes = c("a", "b", "c")) {
  columns <- list(...)
  if (is.null(names(columns))) names(columns) <- "pool"
  matrix(as.integer(unlist(columns)), length(haplotypes),
         dimnames = list(haplotype = haplotypes, pool = names(columns)))
}
no_pool_only <- function(pools = "pool") {
  matrix(integer(), 0, length(pools),
         dimnames = list(haplotype = NULL, pool = pools))
}

test_that("the vector and matrix form keeps names and gives integers", {
  d <- msa_data(small_pool, small_sources)
  expect_s3_class(d, "msa_data")
  expect_identical(d$pool, pool_counts_of(c(2, 1, 5)))
  expect_identical(d$sources, matrix(c(3L, 1L, 0L, 0L, 2L, 4L), 3,
    dimnames = list(haplotype = c("a", "b", "c"), source = c("x", "y"))))
  expect_identical(d$dropped$absent, character())
  expect_identical(d$dropped$pool_only, no_pool_only())
  expect_identical(pool_matrix(d), d$pool)
  expect_identical(d$pool_only, "drop")
})

test_that("the one-table form gives the same object from a matrix or data frame", {
  expected <- msa_data(small_pool, small_sources)
  tab <- cbind(small_sources, pool = small_pool)
  expect_identical(msa_data(tab), expected)
  # The pool column may stand anywhere and carry another name, which names
  # the pool.
  mix <- msa_data(cbind(mix = small_pool, small_sources), pool_column = "mix")
  expect_identical(colnames(mix$pool), "mix")
  colnames(mix$pool) <- "pool"
  colnames(mix$dropped$pool_only) <- "pool"
  expect_identical(mix, expected)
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
  expect_identical(rownames(d$pool), c("H1", "H2", "H3"))
  numbered <- data.frame(x = c(3, 1, 0), y = c(0, 2, 4), pool = c(2, 1, 5))
  expect_identical(rownames(msa_data(numbered)$pool), c("H1", "H2", "H3"))
  # One unnamed pool column is "pool", several are P1, P2, ...
  expect_identical(colnames(msa_data(unname(cbind(small_pool)), small_sources)$pool),
                   "pool")
  expect_identical(colnames(msa_data(unname(cbind(small_pool, small_pool)),
                                     small_sources)$pool), c("P1", "P2"))
})

test_that("pool names alone or row names alone name the haplotypes", {
  from_pool <- msa_data(small_pool, unname(small_sources))
  expect_identical(rownames(from_pool$sources), c("a", "b", "c"))
  from_rows <- msa_data(unname(small_pool), small_sources)
  expect_identical(rownames(from_rows$pool), c("a", "b", "c"))
})

test_that("a pool named in another order is put in the order of the rows", {
  d <- msa_data(c(c = 5, a = 2, b = 1), small_sources)
  expect_identical(d$pool, pool_counts_of(c(2, 1, 5)))
  shuffled <- cbind(north = c(c = 5, a = 2, b = 1), south = c(1, 0, 3))
  expect_identical(msa_data(shuffled, small_sources)$pool,
                   pool_counts_of(north = c(2, 1, 5), south = c(0, 3, 1)))
})

test_that("a one-dimensional table serves as the pool", {
  carriers <- rep(c("a", "b", "c"), c(2, 1, 5))
  d <- msa_data(table(carriers), small_sources)
  expect_identical(d$pool, pool_counts_of(c(2, 1, 5)))
})

test_that("any number of haplotypes and sources is taken", {
  # 150 haplotypes, each seen in one of 120 sources; 20 more seen nowhere.
  H <- 170
  sources <- matrix(0, H, 120)
  sources[cbind(1:150, rep_len(1:120, 150))] <- 1
  pool <- c(rep(1, 150), rep(0, 20))
  d <- msa_data(pool, sources, quiet = TRUE)
  expect_identical(dim(d$pool), c(150L, 1L))
  expect_identical(dim(d$sources), c(150L, 120L))
  expect_length(d$dropped$absent, 20)
  expect_output(print(d), "150 haplotypes, 120 source samples")
})

test_that("the one-pool sampler refuses what passes its capacity, by its class", {
  d <- msa_data(rep(1, 101), matrix(1, 101, 2), quiet = TRUE)
  expect_identical(nrow(d$pool), 101L)
  error <- expect_error(msa_gibbs(d$pool[, 1], d$sources, total = 2, burnin = 0),
                        class = "brelmora_error_sampler")
  expect_match(conditionMessage(error), "101")
  expect_match(conditionMessage(error), "100")
  error <- expect_error(msa_gibbs(c(1, 1), matrix(1, 2, 101), total = 2, burnin = 0),
                        class = "brelmora_error_sampler")
  expect_match(conditionMessage(error), "101")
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
  expect_identical(d$pool, pool_counts_of(c(2, 1, 5)))
  expect_identical(rownames(d$sources), c("a", "b", "c"))
  expect_identical(d$dropped$pool_only, pool_counts_of(c(4, 1), haplotypes = c("p", "q")))

  expect_message(k <- msa_data(pool, sources, pool_only = "keep"),
                 "kept 2 haplotype\\(s\\)")
  expect_identical(k$pool, pool_counts_of(c(2, 1, 5, 4, 1),
                                          haplotypes = c("a", "b", "c", "p", "q")))
  expect_identical(k$sources[c("p", "q"), ], matrix(0L, 2, 2,
    dimnames = list(haplotype = c("p", "q"), source = c("x", "y"))))
  expect_identical(k$dropped$pool_only, no_pool_only())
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
                   pool_counts_of(c(0, 0, 0, 3), haplotypes = c("a", "b", "c", "p")))
})

test_that("print and summary report sizes and dropped haplotypes", {
  sources <- rbind(small_sources, d = 0, p = 0)
  pool <- c(small_pool, d = 0, p = 2)
  d <- msa_data(pool, sources, quiet = TRUE)
  s <- summary(d)
  expect_s3_class(s, "summary.msa_data")
  expect_identical(s$sources, data.frame(source = c("x", "y"), size = c(4, 6),
                                         haplotypes = c(2L, 2L)))
  expect_identical(s$pools, data.frame(pool = "pool", size = 8, haplotypes = 3L))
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
  expect_identical(d$pool, pool_counts_of(mix = c(2, 1, 5),
                                          haplotypes = c("101", "102", "103")))
  expect_identical(colnames(d$sources), c("north", "south"))
  expect_identical(msa_read(file, pool_column = "mix", haplotype_column = 3,
                            sep = ";"), d)
  no_names <- msa_read(file, pool_column = "mix", haplotype_column = NULL,
                       sep = ";", quiet = TRUE)
  expect_identical(colnames(no_names$sources), c("north", "id", "south"))
  expect_identical(rownames(no_names$pool), c("H1", "H2", "H3"))
  expect_error(msa_read(file, haplotype_column = "name", sep = ";"),
               "'haplotype_column' must be")
  expect_error(msa_read(file, haplotype_column = 9, sep = ";"),
               "'haplotype_column' must be")
})


# Two pools of the small example, as msa_data() gives them.
two_pools <- cbind(bay = c(a = 2, b = 1, c = 5), reef = c(a = 0, b = 4, c = 1))

test_that("several pools come as a matrix, a data frame or columns of one table", {
  d <- msa_data(two_pools, small_sources)
  expect_identical(d$pool, pool_counts_of(bay = c(2, 1, 5), reef = c(0, 4, 1)))
  expect_identical(d$sources, msa_data(small_pool, small_sources)$sources)
  expect_identical(pool_matrix(d), d$pool)
  frame <- data.frame(hap = c("a", "b", "c"), bay = c(2, 1, 5),
                      reef = c(0, 4, 1))
  expect_identical(msa_data(frame, small_sources), d)
  table <- data.frame(hap = c("a", "b", "c"), reef = c(0, 4, 1),
                      x = c(3, 1, 0), bay = c(2, 1, 5), y = c(0, 2, 4))
  # The pools come in the order pool_column names them.
  expect_identical(msa_data(table, pool_column = c("bay", "reef")), d)
  printed <- capture.output(print(d))
  expect_match(printed, "3 haplotypes, 2 source samples, 2 pools", all = FALSE)
  expect_match(printed, "Pools: bay 8, reef 5", all = FALSE)
  s <- summary(d)
  expect_identical(s$pools, data.frame(pool = c("bay", "reef"), size = c(8, 5),
                                       haplotypes = c(3L, 2L)))
  expect_match(capture.output(print(s)), "^ +reef +5 +2$", all = FALSE)
})

test_that("with several pools a haplotype is dropped only when no sample has it", {
  pools <- rbind(two_pools, d = c(0, 0), p = c(0, 3), q = c(2, 0))
  sources <- rbind(small_sources, d = 0, p = 0, q = 0)
  said <- capture_messages(d <- msa_data(pools, sources))
  expect_match(said, "absent from every sample: d", all = FALSE)
  expect_match(said, "seen only in the pools \\(p, q\\), removing 5 pool individual",
               all = FALSE)
  expect_identical(d$dropped$absent, "d")
  expect_identical(d$dropped$pool_only,
                   pool_counts_of(bay = c(0, 2), reef = c(3, 0), haplotypes = c("p", "q")))
  expect_identical(d$pool, msa_data(two_pools, small_sources)$pool)
  expect_output(print(d), "Dropped, seen only in the pools: p, q \\(5 pool individuals\\)")
  kept <- msa_data(pools, sources, pool_only = "keep", quiet = TRUE)
  expect_identical(rownames(kept$pool), c("a", "b", "c", "p", "q"))
  # A pool left empty by the dropping is named.
  only_new <- cbind(bay = c(a = 2, b = 1, c = 5, p = 0), reef = c(0, 0, 0, 4))
  expect_error(msa_data(only_new, rbind(small_sources, p = 0), quiet = TRUE),
               "no individuals remain in pool 'reef' after dropping",
               class = "brelmora_error_data")
})

test_that("print and summary show totals beyond the range of an int", {
  big <- .Machine$integer.max
  d <- msa_data(c(a = big, b = big, c = 1),
                cbind(x = c(big, 0, 1), y = c(big, big, 0)))
  printed <- capture.output(print(d))
  expect_match(printed, "Pool: 4294967295 individuals", all = FALSE, fixed = TRUE)
  expect_match(printed, "Source samples: x 2147483648, y 4294967294", all = FALSE,
               fixed = TRUE)
  s <- summary(d)
  expect_identical(s$sources$size, c(2147483648, 4294967294))
  summary_text <- capture.output(print(s))
  expect_match(summary_text, "Pool: 4294967295 individuals, 3 haplotypes seen",
               all = FALSE, fixed = TRUE)
  expect_match(summary_text, "^ +y +4294967294 +2$", all = FALSE)
})

write_csv_lines <- function(lines) {
  file <- tempfile(fileext = ".csv")
  writeLines(lines, file)
  file
}

test_that("msa_read keeps the names as written and reads several pools", {
  file <- write_csv_lines(c(
    "haplotype,NW Florida,Brazil (Bahia),bay pool,reef",
    "a,3,0,2,0", "b,1,2,1,4", "c,0,4,5,1"))
  on.exit(unlink(file))
  d <- msa_read(file, pool_column = c("bay pool", "reef"))
  expect_identical(colnames(d$sources), c("NW Florida", "Brazil (Bahia)"))
  expect_identical(colnames(d$pool), c("bay pool", "reef"))
  expect_identical(unname(d$pool), unname(msa_data(two_pools, small_sources)$pool))
  # check.names = TRUE makes syntactic names, as read.csv does.
  syntactic <- msa_read(file, pool_column = c("bay.pool", "reef"), check.names = TRUE)
  expect_identical(colnames(syntactic$sources), c("NW.Florida", "Brazil..Bahia."))
})

test_that("msa_read refuses repeated column names and lists the columns found", {
  twice <- write_csv_lines(c("haplotype,x,pool,y,pool", "a,3,2,0,1", "b,1,1,2,0"))
  on.exit(unlink(twice))
  for (check_names in c(FALSE, TRUE)) {
    expect_error(msa_read(twice, check.names = check_names),
                 "the file has more than one column named 'pool'",
                 class = "brelmora_error_argument")
  }
  error <- expect_error(msa_read(twice, pool_column = "mix"),
                        class = "brelmora_error_argument")
  expect_identical(error$argument, "file")
  good <- write_csv_lines(c("id,North Shore,south,pool", "a,3,0,2", "b,1,2,1"))
  on.exit(unlink(good), add = TRUE)
  error <- expect_error(msa_read(good, pool_column = c("pool", "mix")),
                        class = "brelmora_error_argument")
  expect_identical(error$argument, "pool_column")
  expect_identical(conditionMessage(error),
                   "the file has no column named 'mix' for the pool; its columns are: 'id', 'North Shore', 'south', 'pool'")
})

# The animals of the two-pool example, one row each, in a shuffled order.
animals_of <- function(pools, sources) {
  rows <- function(counts, type) {
    cells <- which(counts > 0, arr.ind = TRUE)
    data.frame(haplotype = rep(rownames(counts)[cells[, 1]], counts[cells]),
               sample = rep(colnames(counts)[cells[, 2]], counts[cells]),
               type = type, stringsAsFactors = FALSE)
  }
  animals <- rbind(rows(sources, "source"), rows(pools, "pool"))
  set.seed(1)
  animals[sample(nrow(animals)), ]
}

test_that("one row per animal gives the data of the counts", {
  animals <- animals_of(two_pools, small_sources)
  d <- msa_data_long(animals)
  haplotypes <- unique(animals$haplotype)
  sources <- unique(animals$sample[animals$type == "source"])
  pools <- unique(animals$sample[animals$type == "pool"])
  expected <- msa_data(two_pools[haplotypes, pools], small_sources[haplotypes, sources])
  expect_identical(d, expected)
  # Other column names, rubias's type names, a CSV file and rows without a
  # haplotype, which go with a message.
  renamed <- data.frame(hap = c(animals$haplotype, NA, ""), who = c(animals$sample, "x", "bay"),
                        kind = c(ifelse(animals$type == "pool", "mixture", "reference"),
                                 "reference", "mixture"))
  expect_message(again <- msa_data_long(renamed, haplotype = "hap", sample = "who", type = "kind"),
                 sprintf("dropped 2 row\\(s\\) without a haplotype: %d, %d",
                         nrow(animals) + 1, nrow(animals) + 2))
  expect_identical(again, expected)
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  names(renamed)[2] <- "sample name"
  utils::write.csv(renamed, file, row.names = FALSE)
  expect_identical(msa_data_long(file, haplotype = "hap", sample = "sample name",
                                 type = "kind", quiet = TRUE), expected)
})

test_that("one pool in long form is one pool of the counts", {
  animals <- animals_of(cbind(pool = small_pool), small_sources)
  d <- msa_data_long(animals)
  expect_identical(colnames(d$pool), "pool")
  expect_identical(sum(d$pool), 8L)
  expect_identical(d$pool[c("a", "b", "c"), 1], c(a = 2L, b = 1L, c = 5L))
})

test_that("the bundled feeding grounds are three pools of four named rookeries", {
  file <- system.file("extdata", "feeding_grounds.csv", package = "brelmora")
  d <- msa_data_long(file, quiet = TRUE)
  expect_identical(colnames(d$pool), c("Florida Bay", "Bermuda", "Cuba"))
  expect_identical(colnames(d$sources),
                   c("NW Florida", "Brazil (Bahia)", "Quintana Roo", "Costa Rica"))
  animals <- utils::read.csv(file, check.names = FALSE)
  expect_identical(sum(d$pool) + sum(d$dropped$pool_only) + sum(d$sources),
                   nrow(animals))
})
