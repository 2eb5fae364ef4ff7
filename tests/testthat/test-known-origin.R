# Pool animals of known origin: how the data take them, how the samplers
# keep them at their sources, and what refuses them.

# Three sources, four haplotypes, one pool of unknown animals.
known_counts_fixture <- function() {
  sources <- matrix(c(8L, 3L, 1L, 0L,
                      1L, 6L, 2L, 1L,
                      0L, 1L, 4L, 5L), 4, 3,
                    dimnames = list(c("h1", "h2", "h3", "h4"),
                                    c("north", "east", "south")))
  pool <- c(h1 = 5L, h2 = 4L, h3 = 3L, h4 = 2L)
  known <- matrix(0L, 4, 3, dimnames = dimnames(sources))
  known["h1", "north"] <- 3L
  known["h3", "south"] <- 2L
  known["h2", "north"] <- 1L
  list(pool = pool, sources = sources, known = known)
}

# The table of tiny_genotypes() with a column of known sources: pool
# animals 1 and 3 (rows 8 and 10) are known.
known_genotype_table <- function() {
  x <- data.frame(
    type = c(rep("source", 7), rep("pool", 5)),
    sample = c("a", "a", "a", "a", "b", "b", "b", "p", "p", "p", "p", "p"),
    mt = c("x", "x", "y", "x", "y", "y", "z", "x", "y", "y", "z", "x"),
    mt2 = NA,
    s1 = c(1, 1, 2, 1, 2, 2, 2, 1, 2, 1, NA, 1),
    s1b = c(1, 2, 2, 1, 2, 2, 1, 1, 2, 2, NA, 1),
    s2 = c(1, 3, 3, 1, 2, 2, NA, 3, 2, 1, 1, 3),
    s2b = c(3, 3, 3, 1, 2, 1, NA, 3, 2, 1, 2, 3),
    origin = c(rep(NA, 7), "a", "", "b", NA, "a"),
    id = paste0("f", 1:12), stringsAsFactors = FALSE)
  x
}

read_known_genotypes <- function(x) {
  msa_genotypes(x, "sample", "type", loci = 3:8, id = "id", known = "origin",
                quiet = TRUE)
}

draws_of <- function(fit) as.matrix(fit$contributions[[1]])

test_that("the forms of known counts give the same data", {
  f <- known_counts_fixture()
  one <- msa_data(f$pool, f$sources, known = f$known)
  expect_identical(unname(one$known[, , 1]), unname(f$known))
  expect_identical(dimnames(one$known), list(haplotype = rownames(f$sources),
                                             source = colnames(f$sources),
                                             pool = "pool"))
  # Named rows and columns may give some only, in any order.
  expect_identical(msa_data(f$pool, f$sources,
                            known = f$known[c("h3", "h1", "h2"), 3:1])$known,
                   one$known)
  pools <- cbind(bay = f$pool, reef = rev(f$pool))
  as_list <- msa_data(pools, f$sources, known = list(reef = f$known))
  as_array <- msa_data(pools, f$sources,
                       known = array(c(0L * f$known, f$known), c(4, 3, 2),
                                     dimnames = list(NULL, NULL, c("bay", "reef"))))
  expect_identical(as_list, as_array)
  expect_identical(unname(colSums(as_list$known, dims = 2L)), c(0, 6))
  # One row per animal: the known column splits the pools' animals.
  rows <- rbind(
    data.frame(haplotype = rep(rownames(f$sources), rowSums(f$sources)),
               sample = unlist(lapply(rownames(f$sources), function(h) {
                 rep(colnames(f$sources), f$sources[h, ])
               })), type = "source", origin = NA),
    data.frame(haplotype = rep(names(f$pool), f$pool), sample = "pool",
               type = "pool", origin = ""),
    data.frame(haplotype = c("h1", "h1", "h1", "h3", "h3", "h2"), sample = "pool",
               type = "pool",
               origin = c("north", "north", "north", "south", "south", "north")))
  long <- msa_data_long(rows, known = "origin")
  expect_identical(unname(long$known[rownames(f$sources), colnames(f$sources), 1]),
                   unname(f$known))
  expect_identical(long$pool[names(f$pool), 1], f$pool)
})

test_that("a pool of known animals only is data, and said so", {
  f <- known_counts_fixture()
  d <- msa_data(f$pool * 0L, f$sources, known = f$known)
  out <- capture.output(print(d))
  expect_true("Pool animals of known origin: 6" %in% out)
  s <- summary(d)
  expect_identical(s$pools$known, 6)
  expect_identical(s$pools$size, 6)
  expect_true("Pool: 6 individuals" %in% out)
  pools <- cbind(bay = f$pool, reef = f$pool)
  two <- msa_data(pools, f$sources, known = list(reef = f$known))
  expect_true("Pools: bay 14, reef 20" %in% capture.output(print(two)))
  expect_true("Pool animals of known origin: bay 0, reef 6" %in%
                capture.output(print(two)))
  expect_identical(summary(two)$pools$known, c(0, 6))
  g <- read_known_genotypes(known_genotype_table())
  expect_identical(g$pool_known, c(1L, NA, 2L, NA, 1L))
  expect_true("Pool animals of known origin: 3" %in% capture.output(print(g)))
  expect_identical(summary(g)$samples$known, c(NA, NA, 3L))
})

test_that("a pool of known animals only has the Dirichlet posterior of their counts", {
  f <- known_counts_fixture()
  counts <- msa_data(f$pool * 0L, f$sources, known = f$known)
  x <- known_genotype_table()
  x$origin[x$type == "pool"] <- c("a", "a", "b", "a", "b")
  genotypes <- read_known_genotypes(x)
  cases <- list(
    list(data = counts, alpha = c(1, 0.5, 2), model = "full"),
    list(data = counts, alpha = c(1, 0.5, 2), model = "conditional"),
    list(data = genotypes, alpha = c(0.5, 1), model = "full"),
    list(data = genotypes, alpha = c(0.5, 1), model = "conditional"))
  for (case in cases) {
    fit <- msa_bayes(case$data, chains = 1, burnin = 10, draws = 4000, seed = 3,
                     contrib_prior = case$alpha, model = case$model,
                     progress = FALSE)
    theta <- draws_of(fit)
    shape <- case$alpha + drop(brelmora:::known_by_source(case$data))
    label <- sprintf("%s, %s model", class(case$data)[1], case$model)
    mean <- shape / sum(shape)
    variance <- mean * (1 - mean) / (sum(shape) + 1)
    expect_lt(max(abs(colMeans(theta) - mean) / sqrt(variance / 4000)), 4,
              label = label)
    expect_equal(unname(apply(theta, 2, stats::var)), variance,
                 tolerance = 0.1, label = label)
    # The draws are single precision: a few of 4000 may tie.
    test <- suppressWarnings(
      stats::ks.test(theta[, 1], "pbeta", shape[1], sum(shape) - shape[1]))
    expect_gt(test$p.value, 0.001, label = label)
  }
})

test_that("known animals fit as their counts in the prior and, full model, in their source", {
  f <- known_counts_fixture()
  alpha <- c(1, 1, 1)
  per_source <- colSums(f$known)
  known <- msa_data(f$pool, f$sources, known = f$known)
  x <- known_genotype_table()
  g_known <- read_known_genotypes(x)
  # By hand: the known animals moved into their source samples.
  moved <- x
  is_known <- !is.na(x$origin) & x$origin != ""
  moved$type[is_known] <- "source"
  moved$sample[is_known] <- x$origin[is_known]
  moved <- moved[order(moved$type != "source", moved$sample), ]
  g_moved <- msa_genotypes(moved[names(x) != "origin"], "sample", "type",
                           loci = 3:8, id = "id", quiet = TRUE)
  g_alone <- read_known_genotypes(transform(x[!is_known, ], origin = NA))
  g_per_source <- c(a = 2, b = 1)
  cases <- list(
    list(with = known, model = "full", alpha = alpha,
         by_hand = msa_data(f$pool, f$sources + f$known),
         shifted = alpha + per_source),
    list(with = known, model = "conditional", alpha = alpha,
         by_hand = msa_data(f$pool, f$sources), shifted = alpha + per_source),
    list(with = g_known, model = "full", alpha = c(1, 1), by_hand = g_moved,
         shifted = c(1, 1) + g_per_source),
    list(with = g_known, model = "conditional", alpha = c(1, 1),
         by_hand = g_alone, shifted = c(1, 1) + g_per_source))
  for (case in cases) {
    run <- function(data, alpha) {
      msa_bayes(data, chains = 2, burnin = 20, draws = 50, seed = 11,
                contrib_prior = alpha, model = case$model, progress = FALSE)
    }
    a <- run(case$with, case$alpha)
    b <- run(case$by_hand, case$shifted)
    label <- sprintf("%s, %s model", class(case$with)[1], case$model)
    expect_identical(lapply(a$contributions, unclass),
                     lapply(b$contributions, unclass), label = label)
    if (inherits(case$with, "msa_genotypes")) {
      unknown <- is.na(case$with$pool_known)
      expect_identical(unname(a$assignment[unknown, ]),
                       unname(b$assignment[b$data$pool_id %in% a$data$pool_id[unknown], ]),
                       label = label)
    }
  }
})

test_that("msa_animals() gives every pool animal, the known ones at 1 and known", {
  d <- read_known_genotypes(known_genotype_table())
  fit <- msa_bayes(d, chains = 2, burnin = 20, draws = 40, seed = 2,
                   progress = FALSE)
  a <- msa_animals(fit)
  expect_identical(unique(a$id), d$pool_id)
  expect_identical(a$known, rep(!is.na(d$pool_known), each = 2))
  at_known <- a[a$known, ]
  expect_identical(at_known$probability,
                   as.double(at_known$source == d$sources[rep(d$pool_known[!is.na(d$pool_known)], each = 2)]))
  expect_true(all(a$probability[!a$known] > 0 & a$probability[!a$known] < 1))
  # update() weights the known animals' 1 as the other means.
  more <- update(fit, draws = 20)
  expect_identical(more$assignment[!is.na(d$pool_known), , drop = FALSE],
                   fit$assignment[!is.na(d$pool_known), , drop = FALSE])
  expect_equal(unname(rowSums(more$assignment)), rep(1, 5))
})

test_that("the hierarchical prior's pools see their known animals", {
  f <- known_counts_fixture()
  known <- array(0L, c(4, 3, 2))
  known[1, 1, 2] <- 200L
  d <- msa_data(cbind(bay = f$pool, reef = f$pool), f$sources,
                known = known)
  fit <- msa_bayes(d, chains = 1, burnin = 200, draws = 300, seed = 4,
                   contrib_prior = msa_hierarchical(), progress = FALSE)
  means <- colMeans(draws_of(fit))
  expect_gt(means[["reef:north"]], 0.9)
  expect_lt(means[["bay:north"]], 0.9)
})

test_that("known sources that are not sources, and bad known counts, are refused", {
  f <- known_counts_fixture()
  x <- known_genotype_table()
  x$origin[11] <- "c"
  rows <- data.frame(haplotype = c("h1", "h2", "h1", "h2"),
                     sample = c("n", "s", "p", "p"),
                     type = c("source", "source", "pool", "pool"),
                     origin = c(NA, NA, "n", "west"))
  no_column <- known_genotype_table()
  no_column$origin <- NULL
  bad_name <- f$known
  colnames(bad_name)[2] <- "west"
  negative <- f$known
  negative[1, 1] <- -1L
  two <- cbind(bay = f$pool, reef = f$pool)
  with_known <- msa_data(f$pool, f$sources, known = f$known)
  expect_bad_cases(list(
    bad(msa_genotypes, list(x, "sample", "type", loci = 3:8, id = "id",
                            known = "origin"),
        "data", "known", "pool animal 'f11' \\(row 11\\).*'c', which is not among the sources"),
    bad(msa_data_long, list(rows, known = "origin"), "data", "known",
        "pool animal '4' \\(row 4\\).*'west'"),
    bad(msa_genotypes, list(no_column, "sample", "type", loci = 3:8,
                            known = "origin"), "argument", "known", "no column 'origin'"),
    bad(msa_data, list(f$pool, f$sources, known = bad_name), "data", "known",
        "source 'west'"),
    bad(msa_data, list(f$pool, f$sources, known = unname(f$known)[, 1:2]),
        "argument", "known", "has 2 sources, the data 3"),
    bad(msa_data, list(f$pool, f$sources, known = negative), "data", "known",
        "negative count"),
    bad(msa_data, list(two, f$sources, known = f$known), "argument", "known",
        "list of matrices"),
    bad(msa_data, list(two, f$sources, known = list(gulf = f$known)), "data",
        "known", "'gulf', which is not a pool"),
    bad(msa_ml, list(with_known), "data", "data", "known origin"),
    bad(msa_boot, list(with_known, nboot = 2), "data", "data", "known origin"),
    bad(msa_nll, list(rep(1 / 3, 3), with_known), "data", "data", "known origin")))
})

test_that("the core refuses known counts of the wrong shape", {
  f <- known_counts_fixture()
  d <- msa_data(f$pool, f$sources, known = f$known)
  fit <- msa_bayes(d, chains = 1, burnin = 1, draws = 1, seed = 1, progress = FALSE)
  problem <- brelmora:::chain_problem(fit$data, fit$settings)
  problem$known <- matrix(1L, 2, 1)
  call <- list(burnin = 0, total = 1, thin = 1, adapt = FALSE)
  e <- tryCatch(brelmora:::core_run(problem, call, 1L, NULL), error = identity)
  expect_s3_class(e, "brelmora_error_argument")
  expect_identical(e$argument, "known")
})

test_that("the baseline's assessments leave the pools' known animals out", {
  x <- known_genotype_table()
  plain <- x
  plain$origin <- NULL
  d <- read_known_genotypes(x)
  p <- msa_genotypes(plain, "sample", "type", loci = 3:8, id = "id", quiet = TRUE)
  expect_identical(msa_self_assign(d), msa_self_assign(p))
  expect_identical(brelmora:::assess_data(brelmora:::baseline_animals(d), 1:2),
                   brelmora:::assess_data(brelmora:::baseline_animals(p), 1:2))
})

test_that("separate frequencies keep each pool's known animals with that pool", {
  f <- known_counts_fixture()
  pools <- cbind(reef = f$pool, bay = rev(f$pool))
  bay_known <- f$known
  bay_known[] <- 0L
  bay_known["h4", "east"] <- 2L
  counts <- msa_data(pools, f$sources, known = list(reef = f$known, bay = bay_known),
                     quiet = TRUE)
  reef_alone <- msa_data(f$pool, f$sources, known = f$known, quiet = TRUE)
  x <- known_genotype_table()
  x$sample[c(9, 10)] <- "q"
  genotypes <- read_known_genotypes(x)
  first_alone <- read_known_genotypes(x[x$type == "source" | x$sample == "p", ])
  fit <- function(data, ...) {
    msa_bayes(data, chains = 2, burnin = 20, draws = 30, seed = 4,
              progress = FALSE, ...)
  }
  for (case in list(list(all = counts, first = reef_alone),
                    list(all = genotypes, first = first_alone))) {
    separate <- fit(case$all, frequencies = "separate")
    alone <- fit(case$first)
    R <- ncol(alone$contributions[[1]])
    expect_identical(unname(as.matrix(separate$contributions[[1]])[, seq_len(R)]),
                     unname(as.matrix(alone$contributions[[1]])))
  }
  animals <- msa_animals(fit(genotypes, frequencies = "separate"))
  known_rows <- animals[animals$known, ]
  expect_setequal(unique(known_rows$id), c("f8", "f10", "f12"))
  expect_identical(known_rows$probability[known_rows$source ==
                     c(f8 = "a", f10 = "b", f12 = "a")[known_rows$id]], c(1, 1, 1))
})
