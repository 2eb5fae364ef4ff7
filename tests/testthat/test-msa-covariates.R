# The covariate prior of the contributions: its constructor's refusals,
# its match against the data, fits of both data types and models, chains
# split into calls, and effects of the sign the data were simulated with.

grounds <- function() {
  suppressMessages(msa_data_long(system.file("extdata", "feeding_grounds.csv",
                                             package = "brelmora")))
}

rookery_sizes <- function(data) {
  data.frame(source = colnames(data$sources),
             size = seq(-1, 1, length.out = ncol(data$sources)))
}

pair_distances <- function(data) {
  pairs <- expand.grid(pool = colnames(pool_matrix_of(data)),
                       source = colnames(data$sources), stringsAsFactors = FALSE)
  pairs$distance <- as.vector(scale(seq_len(nrow(pairs)) %% 3))
  pairs
}

pool_matrix_of <- function(data) brelmora:::pool_matrix(data)

pooled_hyper <- function(chains) do.call(rbind, lapply(chains, unclass))

test_that("a matrix, a data frame and a list of one table are the same prior", {
  data <- grounds()
  sizes <- rookery_sizes(data)
  # The matrix in another order of rows, with a rookery the data lacks.
  matrix_form <- rbind(Elsewhere = 5, as.matrix(sizes["size"])[4:1, , drop = FALSE])
  rownames(matrix_form)[-1] <- rev(sizes$source)
  fits <- lapply(list(sizes, matrix_form, list(sizes)), function(x) {
    fast_fit(data, chains = 2, burnin = 20, draws = 10, seed = 6,
             contrib_prior = msa_covariates(x))
  })
  expect_identical(fits[[2]]$hyper, fits[[1]]$hyper)
  expect_identical(fits[[3]]$hyper, fits[[1]]$hyper)
  expect_identical(fits[[2]]$contributions, fits[[1]]$contributions)
})

test_that("msa_covariates refuses bad tables and parameters, naming the argument", {
  sizes <- data.frame(source = c("a", "b"), size = c(1, 2))
  cases <- list(
    list(list("sizes"), "x", "numeric matrix, a data frame or a list"),
    list(list(matrix(1:2, 2, dimnames = list(NULL, "size"))), "x", "rows named by source"),
    list(list(data.frame(where = "a", size = 1)), "x", "column 'source'"),
    list(list(data.frame(source = "a", size = "big")), "x", "column 'size' is not"),
    list(list(data.frame(source = c("a", "a"), size = 1:2)), "x", "source 'a' comes twice"),
    list(list(data.frame(pool = "p", source = c("a", "a"), d = 1:2)), "x",
         "pool 'p' and source 'a' comes twice"),
    list(list(data.frame(source = "a", size = Inf)), "x", "finite"),
    list(list(data.frame(source = NA_character_, size = 1)), "x", "none of them missing"),
    list(list(list(sizes, sizes)), "x", "'size' comes more than once"),
    list(list(sizes, shape = 0), "shape", "greater than 0"),
    list(list(sizes, rate = -1), "rate", "greater than 0"),
    list(list(sizes, sd = Inf), "sd", "single number"),
    list(list(sizes, shape = 1e-300, rate = 10), "shape", "from 1e-300"))
  for (case in cases) {
    err <- expect_error(do.call(msa_covariates, case[[1]]), case[[3]],
                        class = "brelmora_error_argument")
    expect_identical(err$argument, case[[2]], info = case[[3]])
  }
})

test_that("msa_bayes refuses covariates missing for a source or a pair, naming both", {
  data <- grounds()
  sizes <- rookery_sizes(data)
  distances <- pair_distances(data)
  cases <- list(
    list(sizes[-2, ], "no row for source 'Brazil (Bahia)'"),
    list(distances[-5, ], sprintf("no row for pool '%s' and source '%s'",
                                  distances$pool[5], distances$source[5])),
    list(within(distances, distance[7] <- NA),
         sprintf("missing value of covariate 'distance' for pool '%s' and source '%s'",
                 distances$pool[7], distances$source[7])))
  for (case in cases) {
    err <- expect_error(fast_fit(data, chains = 1, burnin = 0, draws = 1,
                                 contrib_prior = msa_covariates(case[[1]])),
                        case[[2]], fixed = TRUE, class = "brelmora_error_argument")
    expect_identical(err$argument, "contrib_prior")
  }
  # Rows of rookeries and grounds the data lacks are ignored.
  extra <- rbind(sizes, data.frame(source = "Elsewhere", size = 3))
  fit <- fast_fit(data, chains = 1, burnin = 0, draws = 2, seed = 1,
                  contrib_prior = msa_covariates(extra))
  expect_identical(colnames(fit$hyper[[1]]), c("beta:size", "concentration"))
})

test_that("fits of counts and genotypes under either model draw the effects", {
  counts <- grounds()
  g <- msa_sim_genotypes(sources = 3, loci = 4, contributions = c(0.5, 0.3, 0.2),
                         seed = 3)
  genotypes <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g))
  for (data in list(counts, genotypes)) {
    sources <- brelmora:::data_sources(data)
    sizes <- data.frame(source = sources, size = seq_along(sources) - 2)
    for (model in c("full", "conditional")) {
      fit <- fast_fit(data, chains = 2, burnin = 20, draws = 10, seed = 2,
                      model = model, contrib_prior = msa_covariates(sizes))
      hyper <- coda::as.mcmc.list(fit, "hyper")
      expect_identical(colnames(hyper[[1]]), c("beta:size", "concentration"))
      expect_identical(coda::niter(hyper), 10L)
      expect_true(all(pooled_hyper(hyper)[, "concentration"] > 0))
      table <- attr(suppressWarnings(summary(fit)), "hyper")
      expect_identical(table$parameter, c("beta:size", "concentration"))
      expect_true(all(c("estimate", "sd", "lower", "upper", "rhat", "ess") %in% names(table)))
    }
  }
})

test_that("a chain split into calls is the chain of one call, tuning included", {
  data <- grounds()
  prior <- msa_covariates(list(rookery_sizes(data), pair_distances(data)))
  whole <- fast_fit(data, chains = 2, burnin = 120, draws = 40, seed = 4,
                    contrib_prior = prior)
  half <- fast_fit(data, chains = 2, burnin = 120, draws = 20, seed = 4,
                   contrib_prior = prior)
  continued <- update(half, draws = 20, progress = FALSE)
  expect_identical(continued$hyper, whole$hyper)
  expect_identical(continued$contributions, whole$contributions)
  expect_identical(continued$last, whole$last)
  # The burn-in tuned the scales away from their start, 0.3 and 1.
  expect_false(isTRUE(all.equal(whole$last[[1]]$tuning[1:2], log(c(0.3, 1)))))
  # A progress bar splits the burn-in into calls of a few sweeps, across
  # the tuning windows of 50 sweeps, and the kept sweeps alike.
  old <- options(brelmora.progress_bar = FALSE)
  on.exit(options(old))
  utils::capture.output(
    shown <- msa_bayes(data, chains = 2, burnin = 120, draws = 40, seed = 4,
                       contrib_prior = prior, progress = TRUE),
    type = "message")
  expect_identical(shown$hyper, whole$hyper)
  expect_identical(shown$last, whole$last)
})

test_that("effects of the sign the data were simulated with are found", {
  # Eight rookeries, three grounds, a haplotype nearly private to each
  # rookery; mu from a size effect of +1.5 and a distance effect of -1.5.
  set.seed(11)
  R <- 8; M <- 3
  sources <- paste0("r", 1:R)
  pools <- paste0("g", 1:M)
  size <- as.vector(scale(1:R))
  distance <- matrix(as.vector(scale(sample(R * M))), R, M)
  mu <- apply(1.5 * size - 1.5 * distance, 2, function(e) exp(e) / sum(exp(e)))
  theta <- apply(mu, 2, function(m) { g <- rgamma(R, 40 * m); g / sum(g) })
  frequencies <- diag(0.8, R) + 0.2 / R
  source_counts <- sapply(1:R, function(r) rmultinom(1, 150, frequencies[, r]))
  pool_counts <- sapply(1:M, function(j) rmultinom(1, 400, frequencies %*% theta[, j]))
  dimnames(source_counts) <- list(paste0("h", 1:R), sources)
  dimnames(pool_counts) <- list(paste0("h", 1:R), pools)
  pairs <- expand.grid(source = sources, pool = pools, stringsAsFactors = FALSE)
  pairs$distance <- as.vector(distance)
  prior <- msa_covariates(list(data.frame(source = sources, size = size), pairs))
  fit <- fast_fit(msa_data(pool_counts, source_counts), chains = 2, burnin = 500,
                  draws = 500, seed = 1, contrib_prior = prior)
  table <- attr(suppressWarnings(summary(fit)), "hyper")
  rownames(table) <- table$parameter
  expect_gt(table["beta:size", "lower"], 0.5)
  expect_lt(table["beta:distance", "upper"], -0.5)
})

test_that("without covariates the prior draws its concentration alone", {
  data <- grounds()
  prior <- msa_covariates(data.frame(source = colnames(data$sources)))
  expect_output(print(prior), "No covariates: every mu_j is 1/R")
  fit <- fast_fit(data, chains = 2, burnin = 10, draws = 5, seed = 1,
                  contrib_prior = prior)
  expect_identical(colnames(fit$hyper[[1]]), "concentration")
  expect_true(all(is.na(fit$acceptance[, "mean"])))
  expect_true(all(fit$acceptance[, "concentration"] > 0))
})

test_that("fits under the prior print it, write it to CODA files and turn around", {
  data <- grounds()
  sizes <- rookery_sizes(data)
  prior <- msa_covariates(list(sizes, pair_distances(data)))
  expect_output(print(prior), "Covariates: size \\(of the source\\), distance \\(of the pool and source\\)")
  fit <- fast_fit(data, chains = 2, burnin = 20, draws = 10, seed = 1,
                  contrib_prior = prior)
  printed <- capture.output(suppressWarnings(print(fit)))
  expect_match(printed[2], "contributions explained by the covariates size, distance",
               fixed = TRUE)
  expect_true(any(grepl("^Parameters of the prior", printed)))
  expect_true(any(grepl("^ *beta:distance ", printed)))
  prefix <- tempfile("cov")
  on.exit(unlink(paste0(prefix, "_chain", 1:2, c(".ind", ".out"))))
  msa_write_coda(fit, prefix)
  index <- readLines(paste0(prefix, "_chain1.ind"))
  expect_identical(sub(" .*", "", utils::tail(index, 3)),
                   c("beta[size]", "beta[distance]", "concentration"))
  sizes_of_grounds <- c("Florida Bay" = 12000, Bermuda = 3000, Cuba = 8000)
  destinations <- msa_destinations(fit, sizes_of_grounds)
  expect_s3_class(destinations, "msa_destinations")
  # Every source's animals are somewhere: its fractions sum to 1.
  totals <- tapply(destinations$summary$estimate, destinations$summary$source, sum)
  expect_equal(unname(as.vector(totals)), rep(1, 4), tolerance = 1e-6)
})

test_that("the memory estimate counts the prior's columns", {
  data <- grounds()
  many <- data.frame(source = colnames(data$sources),
                     matrix(stats::rnorm(4 * 60), 4,
                            dimnames = list(NULL, paste0("c", 1:60))))
  bytes <- function(hyper) {
    brelmora:::fit_memory_bytes(brelmora:::fit_memory_sizes(data, 3), chains = 2,
                                draws = 2000, keep_frequencies = FALSE,
                                hyper_columns = hyper)
  }
  old <- options(brelmora.memory_limit = (bytes(0) + bytes(61)) / 2)
  on.exit(options(old))
  err <- expect_error(fast_fit(data, chains = 2, burnin = 0, draws = 2000, seed = 1,
                               contrib_prior = msa_covariates(many)),
                      "would need", class = "brelmora_error_argument")
  expect_identical(err$argument, "draws")
  expect_silent(fast_fit(data, chains = 2, burnin = 0, draws = 2000, seed = 1))
})

test_that("update refuses a last state that lost or damaged the prior's part", {
  data <- grounds()
  fit <- fast_fit(data, chains = 2, burnin = 10, draws = 5, seed = 1,
                  contrib_prior = msa_covariates(list(rookery_sizes(data),
                                                      pair_distances(data))))
  damages <- list(
    function(last) { last$beta <- NULL; last },
    function(last) { last$beta <- last$beta[1]; last },
    function(last) { last$beta[2] <- NA; last },
    function(last) { last$concentration <- NULL; last },
    function(last) { last$mu <- c(0.5, 0.5); last })
  for (k in seq_along(damages)) {
    damaged <- fit
    damaged$last[[2]] <- damages[[k]](damaged$last[[2]])
    err <- expect_error(update(damaged, draws = 1, progress = FALSE),
                        "the last state of chain 2 does not fit its data",
                        class = "brelmora_error_argument", info = k)
    expect_identical(err$argument, "object", info = k)
  }
})
