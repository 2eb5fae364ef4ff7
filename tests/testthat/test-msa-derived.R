three_haplotypes <- msa_data(c(a = 2, b = 0, c = 1),
                             cbind(x = c(1, 1, 0), y = c(0, 1, 1)))

test_that("msa_assign gives the fit's mean assignment probabilities as a table", {
  # Haplotype b is not in the pool and gets no rows.
  assignment <- array(c(0.7, 0.5, 0.2, 0.3, 0.5, 0.8), c(3, 2, 1))
  fit <- fit_by_hand(three_haplotypes, list(rbind(c(0.5, 0.5))),
                     assignment = assignment)
  expect_identical(msa_assign(fit),
                   data.frame(pool = "pool", haplotype = c("a", "a", "c", "c"),
                              source = c("x", "y", "x", "y"),
                              probability = c(0.7, 0.3, 0.2, 0.8)))
  # With several pools, every pool's own haplotypes, pool after pool.
  two <- pools_data(cbind(left = c(0L, 3L, 1L), right = c(2L, 0L, 0L)),
                    three_haplotypes$sources)
  assignment <- array(seq_len(12) / 12, c(3, 2, 2))
  fit <- fit_by_hand(two, list(rbind(c(0.5, 0.5, 0.1, 0.9))),
                     assignment = assignment)
  table <- msa_assign(fit)
  expect_identical(table$pool, rep(c("left", "right"), c(4, 2)))
  expect_identical(table$haplotype, c("b", "b", "c", "c", "a", "a"))
  expect_identical(table$probability,
                   assignment[cbind(c(2, 2, 3, 3, 1, 1), c(1, 2, 1, 2, 1, 2),
                                    c(1, 1, 1, 1, 2, 2))])
})

four_sources <- msa_data(c(a = 3, b = 2, c = 4),
                         cbind(n = c(2, 1, 0), e = c(0, 3, 1),
                               s = c(1, 0, 2), w = c(1, 1, 1)))

test_that("msa_groups sums the contributions of each group draw by draw", {
  set.seed(5)
  fit <- random_fit(four_sources, chains = 2, draws = 40, burnin = 10,
                    thin = 3)
  g <- msa_groups(fit, list(west_east = c("w", "e"), rest = c("n", "s")),
                  level = 0.9)
  expect_s3_class(g, "msa_groups")
  expect_s3_class(g$draws, "mcmc.list")
  expect_length(g$draws, 2)
  for (k in 1:2) {
    f <- unclass(fit$contributions[[k]])
    chain <- g$draws[[k]]
    expect_equal(unname(as.matrix(chain)),
                 cbind(f[, "e"] + f[, "w"], f[, "n"] + f[, "s"]))
    expect_identical(colnames(chain), c("west_east", "rest"))
    expect_identical(coda::thin(chain), 3)
    expect_identical(stats::start(chain), 13)
  }
  pooled <- do.call(rbind, lapply(g$draws, as.matrix))
  expect_equal(unname(rowSums(pooled)), rep(1, 80))
  west_east <- pooled[, "west_east"]
  expect_identical(names(g$summary), c("group", "estimate", "sd", "median",
                                       "lower", "upper"))
  expect_identical(g$summary$group, c("west_east", "rest"))
  expect_equal(g$summary$estimate[1], sum(west_east) / 80)
  expect_equal(g$summary$sd[1], sqrt(sum((west_east - mean(west_east))^2) / 79))
  sorted <- sort(west_east)
  expect_equal(g$summary$median[1], (sorted[40] + sorted[41]) / 2)
  # Type 7 quantiles: 5% lies at order statistic 1 + 0.05 * 79 = 4.95.
  expect_equal(g$summary$lower[1], sorted[4] + 0.95 * (sorted[5] - sorted[4]))
  expect_equal(g$summary$upper[1], sorted[76] + 0.05 * (sorted[77] - sorted[76]))
})

test_that("groups given as labels match the list form", {
  set.seed(6)
  fit <- random_fit(four_sources)
  as_list <- msa_groups(fit, list(A = c("n", "s"), B = c("e", "w")))
  expect_equal(msa_groups(fit, c("A", "B", "A", "B")), as_list)
  expect_equal(msa_groups(fit, c(w = "B", s = "A", e = "B", n = "A")), as_list)
  expect_equal(msa_groups(fit, factor(c("A", "B", "A", "B"))), as_list)
})

test_that("msa_groups sums the groups of every pool on its own", {
  set.seed(8)
  d <- pools_data(cbind(P = c(3L, 2L, 4L), Q = c(1L, 1L, 5L)), four_sources$sources)
  fit <- random_fit(d, chains = 2, draws = 20)
  g <- msa_groups(fit, list(A = c("n", "s"), B = c("e", "w")))
  expect_identical(coda::varnames(g$draws), c("P:A", "P:B", "Q:A", "Q:B"))
  for (k in 1:2) {
    f <- unclass(fit$contributions[[k]])
    expect_equal(unname(unclass(g$draws[[k]]))[, ],
                 cbind(f[, "P:n"] + f[, "P:s"], f[, "P:e"] + f[, "P:w"],
                       f[, "Q:n"] + f[, "Q:s"], f[, "Q:e"] + f[, "Q:w"]))
  }
  expect_identical(names(g$summary), c("pool", "group", "estimate", "sd",
                                       "median", "lower", "upper"))
  expect_identical(g$summary$pool, c("P", "P", "Q", "Q"))
  expect_identical(g$summary$group, c("A", "B", "A", "B"))
  pooled <- rbind(unclass(g$draws[[1]]), unclass(g$draws[[2]]))
  expect_equal(g$summary$estimate, unname(colMeans(pooled)))
})

test_that("print shows the groups and their summary", {
  set.seed(7)
  g <- msa_groups(random_fit(four_sources), list(A = c("n", "s"), B = c("e", "w")))
  printed <- capture.output(print(g))
  expect_match(printed, "2 groups of sources.*95% credible", all = FALSE)
  expect_match(printed, sprintf("^ +A +%s ", round(g$summary$estimate[1], 3)),
               all = FALSE)
  expect_match(printed, "B: e, w", all = FALSE)
})
