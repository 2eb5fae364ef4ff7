# msa_bias_correct(): mixtures simulated from the baseline at the fit's
# estimate, refitted, and the mean refit's bias taken off.

bias_genotypes <- function(pool_size = 40, contributions = c(0.5, 0.3, 0.2, 0),
                           loci = 6, seed = 21, missing = 0) {
  g <- msa_sim_genotypes(sources = 4, loci = loci, alleles = 3,
                         source_size = 30, pool_size = pool_size,
                         contributions = contributions, missing = missing,
                         groups = c("A", "A", "B", "C"), seed = seed)
  msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id", group = "group")
}

test_that("the frequencies simulated from are the baseline's posterior means", {
  # A conditional fit draws the frequencies given the baseline alone: their
  # draws' means are the frequencies the bootstrap simulates from.
  genotypes <- bias_genotypes(pool_size = 10)
  fits <- list(
    counts = msa_bayes(example_data(), chains = 2, burnin = 50, draws = 3000,
                       model = "conditional", prior_scale = 2,
                       keep_frequencies = TRUE, seed = 5, progress = FALSE),
    genotypes = msa_bayes(genotypes, chains = 2, burnin = 50, draws = 3000,
                          model = "conditional", keep_frequencies = TRUE,
                          allele_prior = msa_allele_prior("scaled", 2),
                          seed = 5, progress = FALSE))
  for (name in names(fits)) {
    fit <- fits[[name]]
    frequencies <- brelmora:::baseline_frequencies(fit)
    if (is.list(frequencies)) frequencies <- do.call(rbind, frequencies)
    drawn <- matrix(colMeans(brelmora:::pooled_draws(fit$frequencies)),
                    ncol = length(brelmora:::fit_sources(fit)))
    expect_identical(dim(frequencies), dim(drawn), info = name)
    expect_equal(frequencies, drawn, tolerance = 0.02, ignore_attr = TRUE,
                 info = name)
  }
})

test_that("simulated genotypes come from their source and keep the pool's missing calls", {
  data <- suppressMessages(bias_genotypes(pool_size = 3000, missing = 0.2, loci = 3))
  fit <- list(data = data, settings = list(allele_prior = msa_allele_prior()))
  frequencies <- brelmora:::baseline_frequencies(fit)
  # Every animal from source 2: allele frequencies of the simulation are
  # source 2's, at every locus.
  simulated <- matrix(c(0, 1, 0, 0), 4, dimnames = list(data$sources, "pool"))
  set.seed(1)
  mixture <- brelmora:::simulated_mixtures(data, simulated, frequencies)
  expect_identical(is.na(mixture$pool_alleles), is.na(data$pool_alleles))
  expect_identical(mixture[names(mixture) != "pool_alleles"],
                   data[names(data) != "pool_alleles"])
  for (l in seq_along(data$loci)) {
    calls <- c(mixture$pool_alleles[, 2 * l - 1], mixture$pool_alleles[, 2 * l])
    calls <- calls[!is.na(calls)]
    seen <- tabulate(calls, data$n_alleles[l]) / length(calls)
    expect_equal(seen, unname(frequencies[[l]][, 2]), tolerance = 0.05, info = paste("locus", l))
  }
  # Haplotype counts: every pool keeps its size, and the haplotypes follow
  # the sources' mixed frequencies.
  counts <- pools_data(cbind(p1 = c(4000L, 0L, 1000L), p2 = c(10L, 20L, 30L)),
                       matrix(c(6L, 2L, 1L, 1L, 3L, 5L), 3,
                              dimnames = list(c("a", "b", "c"), c("n", "s"))))
  fit <- list(data = counts, settings = list(prior_scale = 1))
  q <- brelmora:::baseline_frequencies(fit)
  expect_equal(unname(colSums(q)), c(1, 1))
  at <- cbind(p1 = c(0.25, 0.75), p2 = c(1, 0))
  mixed <- brelmora:::simulated_mixtures(counts, at, q)
  pools <- brelmora:::pool_matrix(mixed)
  expect_equal(unname(colSums(pools)), c(5000, 60))
  expect_equal(unname(pools[, "p1"] / 5000), as.vector(q %*% at[, 1]), tolerance = 0.05)
})

test_that("the correction takes the bias off and stays a set of proportions", {
  simulated <- matrix(c(0.6, 0.3, 0.1, 0, 0.02, 0.98), 3,
                      dimnames = list(c("a", "b", "c"), c("p", "q")))
  units <- list(U = c("a", "b"), V = "c")
  # Refits of pool p: U 0.85, 0.87 (bias -0.04); of pool q: V 0.95, 0.97
  # (bias -0.02), U 0.05, 0.03 (bias 0.02, so 0.02 - 0.02 = 0).
  replicates <- rbind(c(0.85, 0.15, 0.05, 0.95), c(0.87, 0.13, 0.03, 0.97))
  table <- brelmora:::bias_table(simulated, units, replicates)
  expect_identical(table$pool, c("p", "p", "q", "q"))
  expect_identical(table$group, c("U", "V", "U", "V"))
  expect_equal(table$estimate, c(0.9, 0.1, 0.02, 0.98))
  expect_equal(table$bias, c(-0.04, 0.04, 0.02, -0.02))
  expect_equal(table$corrected, c(0.94, 0.06, 0, 1))
  expect_equal(table$sd, rep(sd(c(0.01, 0.03)), 4))
  expect_identical(table$clamped, c(FALSE, FALSE, FALSE, FALSE))
  # A correction below 0 is clamped, and its pool scaled back to 1.
  replicates[, 3:4] <- cbind(c(0.08, 0.06), c(0.92, 0.94))
  table <- brelmora:::bias_table(simulated, units, replicates)
  expect_identical(table$clamped, c(FALSE, FALSE, TRUE, FALSE))
  expect_equal(table$corrected[3:4], c(0, 1))
})

test_that("a unit absent from the mixture is corrected towards 0, for every pool", {
  data <- bias_genotypes(pool_size = 60, loci = 4)
  fit <- msa_bayes(data, chains = 1, burnin = 100, draws = 400, seed = 2,
                   progress = FALSE)
  out <- msa_bias_correct(fit, nsim = 8, seed = 4)
  expect_s3_class(out, "msa_bias_correct")
  s <- out$summary
  expect_identical(s$group, c("A", "B", "C"))
  c_row <- s[s$group == "C", ]
  # C contributes nothing; its posterior mean sits above 0, and so do the
  # refits' at that mean.
  expect_gt(c_row$bias, 0)
  expect_lt(c_row$corrected, c_row$estimate)
  expect_equal(sum(s$corrected), 1)
  expect_equal(s$estimate, unname(colMeans(as.matrix(fit$groups[[1]]))))
  expect_identical(dim(out$replicates), c(8L, 3L))
  expect_equal(out$settings$draws, 400)
  expect_output(print(out), "parametric bootstrap of 8 simulations \\(seed 4\\)")

  # Haplotype counts of two pools: a row per pool and source.
  pools <- cbind(north_ground = msa_example$pool, south_ground = rev(msa_example$pool))
  counts_fit <- msa_bayes(msa_data(pools, msa_example$sources), chains = 1,
                          burnin = 100, draws = 300, seed = 1, progress = FALSE)
  counts <- msa_bias_correct(counts_fit, nsim = 3, seed = 1, draws = 100)
  expect_identical(counts$summary$pool, rep(c("north_ground", "south_ground"), each = 4))
  expect_identical(counts$summary$group, rep(colnames(msa_example$sources), 2))
  expect_equal(as.vector(tapply(counts$summary$corrected, counts$summary$pool, sum)),
               c(1, 1))
  expect_equal(counts$settings$draws, 100)
  grouped <- msa_bias_correct(counts_fit, nsim = 3, seed = 1, draws = 100,
                              groups = c("N", "N", "S", "S"))
  expect_identical(grouped$summary$group, rep(c("N", "S"), 2))
})

test_that("the bootstrap is the same from one seed on any number of cores", {
  data <- bias_genotypes(pool_size = 30, loci = 4)
  fit <- msa_bayes(data, chains = 1, burnin = 50, draws = 100, seed = 2,
                   progress = FALSE)
  set.seed(8)
  before <- .Random.seed
  serial <- msa_bias_correct(fit, nsim = 4, seed = 12)
  expect_identical(.Random.seed, before)
  skip_on_os("windows")
  forked <- msa_bias_correct(fit, nsim = 4, seed = 12, cores = 2)
  expect_identical(forked, serial)
  expect_false(identical(msa_bias_correct(fit, nsim = 4, seed = 13)$replicates,
                         serial$replicates))
  cl <- tryCatch(parallel::makeCluster(2), error = function(e) NULL)
  skip_if(is.null(cl), "a socket cluster cannot start here")
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  expect_identical(msa_bias_correct(fit, nsim = 4, seed = 12, cl = cl), serial)
})

test_that("the refits share or separate the pools' frequencies as the fit did", {
  pools <- cbind(a = msa_example$pool, b = rev(msa_example$pool))
  data <- msa_data(pools, msa_example$sources, quiet = TRUE)
  seen <- character()
  refit <- msa_bayes
  local_mocked_bindings(msa_bayes = function(...) {
    choice <- list(...)$frequencies
    seen <<- c(seen, if (is.null(choice)) "shared" else choice)
    refit(...)
  }, .package = "brelmora")
  for (choice in c("separate", "shared")) {
    fit <- refit(data, chains = 1, burnin = 10, draws = 20, seed = 1,
                 frequencies = choice, progress = FALSE)
    seen <- character()
    msa_bias_correct(fit, nsim = 2, seed = 3)
    expect_identical(seen, rep(choice, 2), info = choice)
  }
})

test_that("bad arguments of the bias correction are refused", {
  fit <- msa_bayes(example_data(), chains = 1, burnin = 10, draws = 10, seed = 1,
                   progress = FALSE)
  ml <- msa_ml(example_data())
  tags <- matrix(0L, nrow(msa_example$sources), ncol(msa_example$sources),
                 dimnames = dimnames(msa_example$sources))
  tags[1, "north"] <- 3L
  tagged <- msa_bayes(msa_data(msa_example$pool, msa_example$sources, known = tags),
                      chains = 1, burnin = 10, draws = 10, seed = 1, progress = FALSE)
  cases <- list(
    bad(msa_bias_correct, list(ml), "argument", "fit", "maximum-likelihood fit"),
    bad(msa_bias_correct, list(tagged), "data", "fit", "pool animals of known origin"),
    bad(msa_bias_correct, list(fit, nsim = 1), "argument", "nsim", "at least 2"),
    bad(msa_bias_correct, list(fit, 2, NULL, 1, 1L, NULL, 5), "argument", "...",
        "must be named"),
    bad(msa_bias_correct, list(fit, nsim = 2, seed = 1, burn = 5), "argument", "burn",
        "not a setting of the refits"),
    bad(msa_bias_correct, list(fit, nsim = 2, seed = 1, data = example_data()),
        "argument", "data", "not a setting of the refits"),
    bad(msa_bias_correct, list(fit, nsim = 2, seed = 1, groups = c("a", "b")),
        "argument", "groups"),
    bad(msa_bias_correct, list(fit, nsim = 2, seed = 1.5), "argument", "seed"),
    bad(msa_bias_correct, list(fit, nsim = 2, seed = 1, cores = 0), "argument", "cores"))
  expect_bad_cases(cases)
  expect_generator_untouched(cases)
})
