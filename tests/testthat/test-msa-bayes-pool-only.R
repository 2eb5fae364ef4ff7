# The prior of a haplotype seen in the pool but in no source sample, kept
# by msa_data(pool_only = "keep").

with_pool_only <- function() {
  msa_data(c(msa_example$pool, extra = 1L),
           rbind(msa_example$sources, extra = 0L), pool_only = "keep",
           quiet = TRUE)
}

# The default prior of the haplotypes that the source samples hold.
sampled_prior <- function(sources) {
  n <- colSums(sources)
  sqrt(length(n) / sum(1 / n)) * rowMeans(sweep(sources, 2, n, "/"))
}

test_that("every chain moves a pool-only haplotype between all sources", {
  fit <- fast_fit(with_pool_only(), chains = 4, burnin = 200, draws = 1000,
                  keep_frequencies = TRUE, seed = 1)
  columns <- paste0(colnames(msa_example$sources), ":extra")
  extra <- fit$frequencies[, columns, drop = FALSE]
  for (k in 1:4) {
    # Far above the floor of 1e-30 in every source, not only in the one
    # that took the carrier first.
    highest <- apply(unclass(extra[[k]]), 2, max)
    expect_true(all(highest > 1e-6), info = paste("chain", k))
  }
  rhat <- coda::gelman.diag(extra, autoburnin = FALSE,
                            multivariate = FALSE)$psrf[, 1]
  expect_true(all(rhat < 1.05))
})

test_that("the conditional model holds a pool-only haplotype at the smallest prior weight", {
  data <- with_pool_only()
  fit <- fast_fit(data, chains = 1, burnin = 0, draws = 2,
                  model = "conditional", keep_frequencies = TRUE, seed = 1)
  sources <- data$sources
  alpha <- sampled_prior(sources)
  alpha["extra"] <- min(alpha[-length(alpha)])
  expected <- sweep(sources + alpha, 2, colSums(sources) + sum(alpha), "/")
  held <- unclass(fit$frequencies[[1]])[1, ]
  expect_equal(unname(held), as.vector(expected), tolerance = 1e-6)
  expect_true(all(expected["extra", ] > 1e-4))
})
