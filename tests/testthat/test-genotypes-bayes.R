# The genotype path of msa_bayes(): posteriors against independent
# computations, agreement with the count path, coverage, and the chain
# mechanics it shares with the count path.

# The posterior means of the contributions of a fit, with their Monte Carlo
# standard errors from the chains' effective sample sizes.
posterior_means <- function(fit) {
  draws <- brelmora:::pooled_draws(fit$contributions)
  ess <- coda::effectiveSize(fit$contributions)
  list(mean = colMeans(draws), se = apply(draws, 2, sd) / sqrt(ess))
}

expect_within_mc <- function(fit, expected, z = 4) {
  p <- posterior_means(fit)
  expect_true(all(abs(p$mean - expected) < z * p$se + 1e-3),
              info = paste(format(p$mean), "vs", format(expected), collapse = "; "))
}

test_that("the posterior of a tiny pool matches enumeration under both models", {
  d <- enumeration_genotypes()
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  alpha <- c(0.5, 0.5)
  conditional <- msa_bayes(d, chains = 4, burnin = 200, draws = 4000,
                           model = "conditional", seed = 21, progress = FALSE)
  expect_within_mc(conditional, ref_conditional_mean(d, values, alpha))
  full <- msa_bayes(d, chains = 4, burnin = 200, draws = 4000, model = "full",
                    seed = 22, progress = FALSE)
  expect_within_mc(full, ref_full_mean(d, values, alpha))
  # The two models differ here by more than the tolerance, so that each
  # comparison tells them apart.
  expect_gt(abs(ref_full_mean(d, values, alpha)[1] -
                  ref_conditional_mean(d, values, alpha)[1]), 0.02)
  # One row of mean assignment probabilities per pool animal.
  expect_identical(dim(conditional$assignment), c(8L, 2L))
  expect_equal(rowSums(conditional$assignment), rep(1, 8),
               ignore_attr = TRUE)
})

# One haploid locus: the same table read as genotypes and as counts, with
# two pools and a pool animal whose haplotype no source shows.
haplotype_table <- function() {
  set.seed(5)
  sources <- c(s1 = 60, s2 = 40, s3 = 50)
  freq <- cbind(c(0.5, 0.3, 0.1, 0.1, 0), c(0.1, 0.2, 0.6, 0.1, 0),
                c(0.2, 0.1, 0.1, 0.6, 0))
  source_rows <- do.call(rbind, lapply(1:3, function(r) data.frame(
    type = "source", sample = names(sources)[r],
    hap = paste0("h", sample.int(5, sources[r], TRUE, freq[, r])))))
  pool_rows <- data.frame(
    type = "pool", sample = rep(c("bay", "reef"), c(50, 40)),
    hap = paste0("h", c(sample.int(5, 50, TRUE, freq %*% c(0.6, 0.3, 0.1)),
                        sample.int(5, 40, TRUE, freq %*% c(0.1, 0.2, 0.7)))))
  pool_rows$hap[3] <- "h9"
  x <- rbind(source_rows, pool_rows)
  x$none <- NA
  x
}

test_that("one haploid locus under the empirical prior agrees with the count path", {
  x <- haplotype_table()
  counts <- msa_data_long(x, haplotype = "hap", quiet = TRUE)
  g <- msa_genotypes(x, "sample", "type", loci = c("hap", "none"))
  for (model in c("conditional", "full")) {
    by_counts <- msa_bayes(counts, chains = 3, burnin = 300, draws = 3000,
                           model = model, seed = 3, progress = FALSE)
    expect_message(
      by_genotypes <- msa_bayes(g, chains = 3, burnin = 300, draws = 3000,
                                model = model, seed = 4, progress = FALSE,
                                allele_prior = msa_allele_prior("empirical")),
      "1 pool animal\\(s\\) typed at no other locus dropped")
    a <- posterior_means(by_counts)
    b <- posterior_means(by_genotypes)
    expect_identical(names(b$mean), names(a$mean))
    expect_true(all(abs(a$mean - b$mean) < 4 * sqrt(a$se^2 + b$se^2) + 1e-3),
                info = model)
  }
  expect_identical(by_genotypes$data$dropped$reason,
                   "only alleles no source sample shows")
  expect_identical(nrow(by_genotypes$assignment), 89L)
})

test_that("the intervals cover the truth of simulated genotypes", {
  covered <- 0
  for (k in 1:3) {
    truth <- c(0.45, 0.3, 0.15, 0.1)[c(k:4, seq_len(k - 1))]
    g <- msa_sim_genotypes(sources = 4, loci = 12, alleles = 4, ploidy = 2,
                           source_size = 60, pool_size = 150,
                           contributions = truth, missing = 0.1, seed = 30 + k)
    d <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
    for (model in c("conditional", "full")) {
      fit <- msa_bayes(d, chains = 2, burnin = 200, draws = 500, model = model,
                       seed = k, progress = FALSE)
      s <- summary(fit)
      covered <- covered + sum(s$lower <= truth & truth <= s$upper)
    }
  }
  # 24 intervals of 95%: at least 21 of them cover.
  expect_gte(covered, 21)
})

small_genotypes <- function(pools = 1) {
  contributions <- if (pools == 1) c(0.6, 0.3, 0.1) else {
    cbind(bay = c(0.6, 0.3, 0.1), reef = c(0.1, 0.2, 0.7))
  }
  g <- msa_sim_genotypes(sources = 3, loci = 6, source_size = 30,
                         pool_size = 40, contributions = contributions,
                         groups = c("north", "north", "south"), seed = 8)
  msa_genotypes(g, "sample", "type", loci = 5:ncol(g), group = "group",
                id = "id")
}

test_that("update() continues the chains exactly, whatever the threads and cores", {
  d <- small_genotypes()
  args <- list(d, burnin = 50, seed = 2, progress = FALSE, model = "full")
  long <- do.call(msa_bayes, c(args, list(draws = 120)))
  short <- do.call(msa_bayes, c(args, list(draws = 80)))
  longer <- update(short, draws = 40, progress = FALSE)
  expect_identical(unclass(longer$contributions), unclass(long$contributions))
  expect_identical(unclass(longer$groups), unclass(long$groups))
  expect_equal(longer$assignment, long$assignment)
  threaded <- do.call(msa_bayes, c(args, list(draws = 120, threads = 2)))
  expect_identical(threaded$contributions, long$contributions)
  skip_on_os("windows")
  forked <- do.call(msa_bayes, c(args, list(draws = 120, cores = 2)))
  expect_identical(forked$contributions, long$contributions)
  # A progress bar splits the chains into many calls of the sampler.
  utils::capture.output(type = "message", stepped <- do.call(
    msa_bayes, c(utils::modifyList(args, list(progress = TRUE)),
                 list(draws = 120))))
  expect_identical(stepped$contributions, long$contributions)
})

test_that("update() continues hierarchical chains of several pools exactly", {
  d <- small_genotypes(pools = 2)
  args <- list(d, chains = 2, burnin = 50, seed = 1, progress = FALSE,
               contrib_prior = msa_hierarchical(), model = "conditional",
               keep_frequencies = TRUE)
  long <- do.call(msa_bayes, c(args, list(draws = 60)))
  longer <- update(do.call(msa_bayes, c(args, list(draws = 40))), draws = 20,
                   progress = FALSE)
  for (part in c("contributions", "hyper", "frequencies", "groups")) {
    expect_identical(unclass(longer[[part]]), unclass(long[[part]]), info = part)
  }
  expect_equal(longer$assignment, long$assignment)
  expect_identical(colnames(long$frequencies[[1]])[1:2], c("S1:L1:1", "S1:L1:2"))
})

test_that("reporting units are the sums of their sources, pool by pool", {
  d <- small_genotypes(pools = 2)
  fit <- msa_bayes(d, chains = 2, burnin = 300, draws = 300, seed = 1,
                   contrib_prior = msa_hierarchical(), progress = FALSE)
  expect_s3_class(fit, c("msa_bayes_genotypes", "msa_bayes"))
  contributions <- brelmora:::pooled_draws(fit$contributions)
  units <- brelmora:::pooled_draws(fit$groups)
  expect_identical(colnames(units), c("bay:north", "bay:south", "reef:north",
                                      "reef:south"))
  expect_equal(unname(units[, "bay:north"]),
               unname(contributions[, "bay:S1"] + contributions[, "bay:S2"]))
  expect_equal(unname(units[, "reef:south"]), unname(contributions[, "reef:S3"]))
  expect_identical(as.mcmc.list(fit, "groups"), fit$groups)
  s <- summary(fit)
  table <- attr(s, "groups")
  expect_identical(names(table), c("pool", "group", "estimate", "sd", "median",
                                   "lower", "upper", "rhat", "ess"))
  expect_equal(table$estimate, unname(colMeans(units)))
  long <- as.data.frame(fit, what = "groups")
  expect_identical(names(long), c("chain", "iteration", "pool", "group", "value"))
  expect_equal(sum(long$value), sum(units))
  expect_equal(msa_groups(fit, d$groups)$summary$estimate, table$estimate)
  expect_output(print(s), "Reporting units")
  expect_output(print(fit), "80 animals typed at 6 loci, 3 sources, 2 pools")
  animals <- msa_animals(fit, "group")
  expect_equal(sum(animals$probability), 80)
})

test_that("genotype fits refuse what does not apply to them", {
  d <- small_genotypes()
  fit <- msa_bayes(d, chains = 1, burnin = 10, draws = 10, seed = 1,
                   progress = FALSE)
  tampered <- fit
  tampered$assignment <- tampered$assignment[-1, ]
  baseline <- d
  baseline$pool_alleles <- baseline$pool_alleles[0, ]
  baseline[c("pools", "pool_of", "pool_id")] <- list(character(), integer(),
                                                     character())
  counts_fit <- msa_bayes(msa_data(msa_example$pool, msa_example$sources),
                          chains = 1, burnin = 5, draws = 5, seed = 1,
                          progress = FALSE)
  expect_bad_cases(list(
    bad(msa_assign, list(fit), "argument", "fit", "msa_animals"),
    bad(update, list(tampered, draws = 5), "argument", "object",
        "assignment probabilities"),
    bad(msa_bayes, list(baseline), "data", "data", "no pool animals"),
    bad(as.mcmc.list, list(counts_fit, "groups"), "argument", "what",
        "no reporting units"),
    bad(msa_animals, list(counts_fit), "argument", "fit")))
})

test_that("a socket cluster gives the genotype fit and assessment of a serial run", {
  cl <- tryCatch(parallel::makeCluster(2), error = function(e) NULL)
  skip_if(is.null(cl), "a socket cluster cannot start here")
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, function(paths) invisible(.libPaths(paths)), .libPaths())
  d <- small_genotypes()
  args <- list(d, burnin = 20, draws = 30, seed = 6, progress = FALSE)
  serial <- do.call(msa_bayes, args)
  expect_identical(do.call(msa_bayes, c(args, list(cl = cl))), serial)
  expect_identical(update(serial, draws = 10, cl = cl, progress = FALSE),
                   update(serial, draws = 10, progress = FALSE))
  expect_identical(msa_assess(d, nsim = 2, size = 20, draws = 50, seed = 1,
                              cl = cl),
                   msa_assess(d, nsim = 2, size = 20, draws = 50, seed = 1))
})
