three_haplotypes <- msa_data(c(a = 2, b = 0, c = 1),
                             cbind(x = c(1, 1, 0), y = c(0, 1, 1)))

test_that("msa_assign averages the assignment probabilities over all chains", {
  # One draw in each chain; frequencies of x first, then of y.
  fit <- fit_by_hand(three_haplotypes,
                     list(rbind(c(0.5, 0.5)), rbind(c(0.2, 0.8))),
                     list(rbind(c(0.6, 0.3, 0.1, 0.2, 0.3, 0.5)),
                          rbind(c(0.5, 0.25, 0.25, 0.1, 0.4, 0.5))))
  # By hand: haplotype a gives (0.3, 0.1) and (0.1, 0.08) before scaling,
  # haplotype c gives (0.05, 0.25) and (0.05, 0.4); b is not in the pool.
  expected <- rbind(a = c((3 / 4 + 5 / 9) / 2, (1 / 4 + 4 / 9) / 2),
                    c = c((1 / 6 + 1 / 9) / 2, (5 / 6 + 8 / 9) / 2))
  dimnames(expected) <- list(haplotype = c("a", "c"), source = c("x", "y"))
  expect_equal(msa_assign(fit), expected, tolerance = 1e-14)
})

test_that("msa_assign agrees with Bayes' rule applied draw by draw", {
  set.seed(11)
  sources <- matrix(c(5, 0, 2, 1, 0, 3, 3, 0, 1, 1, 0, 6), 4,
                    dimnames = list(paste0("h", 1:4), c("p", "q", "r")))
  data <- msa_data(c(h1 = 4, h2 = 3, h3 = 0, h4 = 2), sources)
  fit <- random_fit(data, chains = 3, draws = 25)
  f <- do.call(rbind, lapply(fit$contributions, as.matrix))
  q <- do.call(rbind, lapply(fit$frequencies, as.matrix))
  expected <- matrix(0, 3, 3)
  for (d in seq_len(nrow(f))) {
    by_source <- matrix(q[d, ], nrow = 3, byrow = TRUE)
    for (i in 1:3) {
      h <- c(1, 2, 4)[i]
      weight <- f[d, ] * by_source[, h]
      expected[i, ] <- expected[i, ] + weight / sum(weight) / nrow(f)
    }
  }
  dimnames(expected) <- list(haplotype = c("h1", "h2", "h4"),
                             source = c("p", "q", "r"))
  out <- msa_assign(fit)
  expect_equal(out, expected, tolerance = 1e-12)
  expect_equal(unname(rowSums(out)), rep(1, 3), tolerance = 1e-12)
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
    f <- as.matrix(fit$contributions[[k]])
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

test_that("print shows the groups and their summary", {
  set.seed(7)
  g <- msa_groups(random_fit(four_sources), list(A = c("n", "s"), B = c("e", "w")))
  printed <- capture.output(print(g))
  expect_match(printed, "2 groups of sources.*95% credible", all = FALSE)
  expect_match(printed, sprintf("^ +A +%s ", round(g$summary$estimate[1], 3)),
               all = FALSE)
  expect_match(printed, "B: e, w", all = FALSE)
})
