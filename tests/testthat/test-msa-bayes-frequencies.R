# Several pools under the full model with the sources' frequencies shared
# by the pools or separate for every pool: the posteriors against
# enumeration, a separate fit as the fits of its pools alone, its update,
# what it prints and what it refuses.

# Two sources of three animals, typed at three diploid biallelic loci, and
# two pools: "bay" of four animals unlike the sources, "reef" of five
# alike animals that under shared frequencies pull source a's frequencies
# towards their genotype. The two pools' animals alternate in the rows.
two_pool_frame <- function() {
  x <- data.frame(
    type = c(rep("source", 6), rep("pool", 9)),
    sample = c("a", "a", "a", "b", "b", "b", rep("bay", 4), rep("reef", 5)),
    l1 = c(1, 1, 2, 2, 2, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1),
    l1b = c(1, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 1, 1),
    l2 = c(1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 2, 2, 2, 2, 2),
    l2b = c(1, 2, 1, 2, 2, 2, 2, 2, 1, 1, 2, 2, 2, 2, 2),
    l3 = c(2, 1, 1, 2, 2, 1, 1, 2, 2, NA, 1, 1, 1, 1, 1),
    l3b = c(1, 1, 1, 2, 2, 2, 1, 2, 1, NA, 1, 1, 1, 1, 1))
  x[c(1:6, 7, 11, 8, 12, 9, 13, 10, 14, 15), ]
}

frame_genotypes <- function(x) msa_genotypes(x, "sample", "type", loci = 3:8,
                                             quiet = TRUE)

# The frame with the source animals and the animals of one pool only.
one_pool_frame <- function(x, pool) x[x$type == "source" | x$sample == pool, ]

# The posterior means of the contributions of every pool (pools x sources)
# under shared frequencies, by enumerating the origins of all pool animals
# of all pools together: the frequencies integrate out to the
# Dirichlet-multinomial probability of every source's and locus's gene
# copies (source sample and the pool animals assigned to it, from every
# pool), the contributions of each pool to the Dirichlet-multinomial of its
# animals' origins.
ref_shared_means <- function(data, values, alpha) {
  R <- length(data$sources)
  M <- length(data$pools)
  z <- ref_assignments(nrow(data$pool_alleles), R)
  logw <- numeric(nrow(z))
  means <- array(0, c(nrow(z), M, R))
  for (k in seq_len(nrow(z))) {
    total <- ref_frequency_loglik(data, values, z[k, ])
    for (j in seq_len(M)) {
      counts <- tabulate(z[k, data$pool_of == j], R)
      total <- total + log_beta_fn(alpha + counts) - log_beta_fn(alpha)
      means[k, j, ] <- (alpha + counts) / (sum(alpha) + sum(counts))
    }
    logw[k] <- total
  }
  w <- exp(logw - max(logw))
  apply(means, c(2, 3), function(m) sum(m * w) / sum(w))
}

# The same under separate frequencies: every pool enumerated alone with
# its own copy of the frequencies, informed by the source samples and its
# own animals.
ref_separate_means <- function(x, pools, alpha) {
  t(vapply(pools, function(p) {
    d <- frame_genotypes(one_pool_frame(x, p))
    ref_full_mean(d, brelmora:::allele_prior_values(msa_allele_prior(), d),
                  alpha)
  }, numeric(length(alpha))))
}

test_that("shared and separate frequencies give the enumerated posteriors", {
  x <- two_pool_frame()
  d <- frame_genotypes(x)
  alpha <- c(0.5, 0.5)
  values <- brelmora:::allele_prior_values(msa_allele_prior(), d)
  exact <- list(
    shared = ref_shared_means(d, values, alpha),
    separate = ref_separate_means(x, d$pools, alpha))
  for (choice in names(exact)) {
    fit <- msa_bayes(d, chains = 4, burnin = 200, draws = 4000, seed = 5,
                     frequencies = choice, progress = FALSE)
    draws <- brelmora:::pooled_draws(fit$contributions)
    se <- apply(draws, 2, sd) / sqrt(coda::effectiveSize(fit$contributions))
    # Pool after pool, as the columns of the draws.
    expected <- as.vector(t(exact[[choice]]))
    expect_true(all(abs(colMeans(draws) - expected) < 4 * se + 1e-3),
                info = paste(choice, ":", paste(format(colMeans(draws)), "vs",
                                                format(expected),
                                                collapse = "; ")))
  }
  # The two models differ here by far more than the tolerance, so that each
  # comparison tells them apart.
  expect_gt(abs(exact$shared[1, 1] - exact$separate[1, 1]), 0.1)
})

# Two pools of haplotype counts and their first pool alone.
two_pool_counts <- function() {
  contrib <- cbind(bay = msa_example$contributions,
                   reef = rev(msa_example$contributions))
  msa_sim(contrib, msa_example$frequencies, pool_size = c(60, 40),
          source_sizes = 30, seed = 4)
}

# The data of several pools and of each type, with the same data of its
# first pool alone.
first_pool_cases <- function() {
  counts <- two_pool_counts()
  x <- two_pool_frame()
  list(counts = list(all = counts,
                     first = msa_data(counts$pool[, 1], counts$sources,
                                      quiet = TRUE)),
       genotypes = list(all = frame_genotypes(x),
                        first = frame_genotypes(one_pool_frame(x, "bay"))))
}

test_that("the first pool of a separate fit is the fit of that pool alone", {
  for (type in names(cases <- first_pool_cases())) {
    case <- cases[[type]]
    fit <- function(data, ...) {
      msa_bayes(data, chains = 2, burnin = 30, draws = 40, seed = 9,
                keep_frequencies = TRUE, progress = FALSE, ...)
    }
    separate <- fit(case$all, frequencies = "separate")
    alone <- fit(case$first)
    shared <- fit(case$all)
    R <- ncol(alone$contributions[[1]])
    C <- ncol(alone$frequencies[[1]]) / R
    draws <- function(chains) unname(brelmora:::pooled_draws(chains))
    first <- draws(separate$contributions)[, seq_len(R)]
    expect_identical(first, draws(alone$contributions), info = type)
    expect_identical(draws(separate$frequencies)[, seq_len(R * C)],
                     draws(alone$frequencies), info = type)
    # The shared fit's first pool does not take those draws.
    expect_false(isTRUE(all.equal(draws(shared$contributions)[, seq_len(R)],
                                  first)), info = type)
    # A copy of the frequencies per pool, named by pool.
    expect_equal(ncol(separate$frequencies[[1]]), 2 * R * C)
    expect_identical(colnames(separate$frequencies[[1]])[c(1, R * C + 1)],
                     paste0(brelmora:::fit_pools(separate), ":",
                            colnames(alone$frequencies[[1]])[1]))
    expect_identical(colnames(separate$contributions[[1]]),
                     colnames(shared$contributions[[1]]))
    # The first pool's mean assignment probabilities are the lone fit's.
    if (type == "counts") {
      expect_equal(separate$assignment[, , 1], alone$assignment[, , 1],
                   tolerance = 1e-12)
    } else {
      bay <- case$all$pool_of == 1L
      expect_equal(unname(separate$assignment[bay, ]),
                   unname(alone$assignment), tolerance = 1e-12)
    }
  }
})

test_that("with one pool separate frequencies are the shared fit", {
  for (type in names(cases <- first_pool_cases())) {
    data <- cases[[type]]$first
    fit <- function(frequencies) {
      msa_bayes(data, chains = 2, burnin = 20, draws = 30, seed = 12,
                frequencies = frequencies, keep_frequencies = TRUE,
                progress = FALSE)
    }
    separate <- fit("separate")
    shared <- fit("shared")
    expect_identical(separate$contributions, shared$contributions, info = type)
    expect_identical(separate$frequencies, shared$frequencies, info = type)
    expect_equal(separate$assignment, shared$assignment, tolerance = 1e-12,
                 info = type)
  }
})

test_that("update() continues a separate fit as one longer fit", {
  for (type in names(cases <- first_pool_cases())) {
    data <- cases[[type]]$all
    fit <- function(draws, ...) {
      msa_bayes(data, chains = 2, burnin = 25, draws = draws, seed = 31,
                frequencies = "separate", keep_frequencies = TRUE,
                progress = FALSE, ...)
    }
    longer <- update(fit(20), draws = 15, progress = FALSE)
    whole <- fit(35)
    expect_same_fit(longer, whole, info = type)
    expect_identical(longer$settings$frequencies, "separate")
    # Where the chains run does not change them.
    if (.Platform$OS.type != "windows") {
      expect_same_fit(fit(35, cores = 2), whole, info = type)
    }
  }
})

test_that("a separate fit of genotypes gives its units and animals", {
  x <- two_pool_frame()
  x$unit <- ifelse(x$type == "source", toupper(x$sample), NA)
  d <- msa_genotypes(x, "sample", "type", loci = 3:8, group = "unit",
                     quiet = TRUE)
  fit <- msa_bayes(d, chains = 2, burnin = 20, draws = 30, seed = 2,
                   frequencies = "separate", progress = FALSE)
  # Every source its own unit: the units' draws are the sources'.
  expect_identical(colnames(fit$groups[[1]]),
                   c("bay:A", "bay:B", "reef:A", "reef:B"))
  expect_equal(unname(unclass(fit$groups[[1]])),
               unname(unclass(fit$contributions[[1]])), tolerance = 1e-6)
  animals <- msa_animals(fit)
  expect_identical(nrow(animals), 2L * nrow(d$pool_alleles))
  expect_identical(unique(animals$pool), c("bay", "reef"))
  expect_equal(animals$probability,
               as.vector(t(fit$assignment)), ignore_attr = TRUE)
  expect_equal(rowSums(fit$assignment), rep(1, 9), ignore_attr = TRUE,
               tolerance = 1e-6)
})

test_that("the summary and the print say which frequencies the fit had", {
  counts <- two_pool_counts()
  cases <- list(
    list(data = counts, model = "full", frequencies = "separate",
         line = "Source frequencies: a copy for each of the 2 pools, informed by that pool alone (full model)"),
    list(data = counts, model = "full", frequencies = "shared",
         line = "Source frequencies: shared by the 2 pools, which all inform them (full model)"),
    list(data = counts, model = "conditional", frequencies = "shared",
         line = "Source frequencies: fixed at their posterior means given the source samples (conditional model)"),
    list(data = msa_data(counts$pool[, 1], counts$sources, quiet = TRUE),
         model = "full", frequencies = "separate",
         line = "Source frequencies: from the source samples and the pool (full model)"))
  for (case in cases) {
    fit <- msa_bayes(case$data, chains = 2, burnin = 10, draws = 20, seed = 3,
                     model = case$model, frequencies = case$frequencies,
                     progress = FALSE)
    table <- suppressWarnings(summary(fit))
    expect_identical(attr(table, "frequencies"),
                     if (case$model == "conditional") "fixed" else case$frequencies)
    # The line follows the table of the contributions.
    printed <- capture.output(print(table))
    expect_identical(printed[nrow(table) + 3L], case$line)
    expect_true(case$line %in% suppressWarnings(capture.output(print(fit))))
    # Rows of one pool still belong to a fit of all of them.
    one_pool <- capture.output(print(table[table$pool %in% "bay", ]))
    expect_identical(one_pool[length(one_pool)], case$line)
  }
})

test_that("separate frequencies are refused where they do not apply", {
  counts <- two_pool_counts()
  fit <- function(...) {
    msa_bayes(counts, chains = 1, burnin = 1, draws = 1, seed = 1,
              progress = FALSE, ...)
  }
  cases <- list(
    bad(fit, list(frequencies = "both"), "argument", "frequencies",
        "'frequencies' must be one of \"shared\", \"separate\"", fixed = TRUE),
    bad(fit, list(frequencies = NA), "argument", "frequencies"),
    bad(fit, list(frequencies = "separate", model = "conditional"),
        "argument", "frequencies", "applies to the full model"),
    bad(fit, list(frequencies = "separate", contrib_prior = msa_hierarchical()),
        "argument", "frequencies", "hierarchical contributions.*links the pools"),
    bad(fit, list(frequencies = "separate",
                  trace_prefix = file.path(tempdir(), "separate")),
        "argument", "trace_prefix", "shared source frequencies only"))
  expect_bad_cases(cases)
  expect_generator_untouched(cases)
})

test_that("update() refuses a separate fit whose pools' states are damaged", {
  fit <- msa_bayes(two_pool_counts(), chains = 2, burnin = 5, draws = 5,
                   seed = 8, frequencies = "separate", progress = FALSE)
  lost <- fit
  lost$last[[2]]$pools[[2]] <- NULL
  damaged <- fit
  damaged$last[[1]]$pools[[1]]$q <- damaged$last[[1]]$pools[[1]]$q[-1]
  # A shared fit's state where a separate one's belongs.
  swapped <- fit
  swapped$last[[1]] <- swapped$last[[1]]$pools[[1]]
  unknown <- fit
  unknown$settings$frequencies <- "pooled"
  expect_bad_cases(list(
    bad(update, list(lost, draws = 2, progress = FALSE), "argument", "object",
        "the last state of chain 2 does not fit its data"),
    bad(update, list(damaged, draws = 2, progress = FALSE), "argument",
        "object", "the last state of chain 1 does not fit its data"),
    bad(update, list(swapped, draws = 2, progress = FALSE), "argument",
        "object", "the last state of chain 1 does not fit its data"),
    bad(update, list(unknown, draws = 2, progress = FALSE), "argument",
        "object", "neither \"shared\" nor \"separate\"")))
})

test_that("the pools of a separate fit draw on streams of their own", {
  # Two pools of the same counts: on the same streams their draws would be
  # equal.
  counts <- two_pool_counts()
  counts$pool[, 2] <- counts$pool[, 1]
  fit <- msa_bayes(counts, chains = 1, burnin = 5, draws = 20, seed = 6,
                   frequencies = "separate", progress = FALSE)
  draws <- contribution_draws(fit)
  expect_false(isTRUE(all.equal(draws$bay, draws$reef)))
})

test_that("the memory a separate fit needs counts a copy of the frequencies per pool", {
  pools <- matrix(1L, 200, 5, dimnames = list(NULL, paste0("P", 1:5)))
  wide <- msa_data(pools, matrix(1L, 200, 20), quiet = TRUE)
  fit <- function(frequencies) {
    msa_bayes(wide, chains = 2, burnin = 0, draws = 50, seed = 1,
              keep_frequencies = TRUE, frequencies = frequencies,
              progress = FALSE)
  }
  held <- as.double(utils::object.size(fit("separate")))
  old <- options(brelmora.memory_limit = held)
  on.exit(options(old))
  # Within what the separate fit holds, its estimate does not fit; the
  # shared fit, with one copy of the frequencies, does.
  error <- tryCatch(fit("separate"), error = function(e) e)
  expect_s3_class(error, "brelmora_error_argument")
  expect_identical(error$argument, "keep_frequencies")
  expect_s3_class(fit("shared"), "msa_bayes")
})

test_that("the CODA files of a separate fit name every pool's frequencies", {
  pools <- cbind(bay = c(3L, 1L, 0L), reef = c(0L, 2L, 4L))
  sources <- matrix(c(5L, 2L, 1L, 1L, 2L, 6L), 3, 2,
                    dimnames = list(c("h1", "h2", "h3"), c("north", "south")))
  fit <- msa_bayes(msa_data(pools, sources, quiet = TRUE), chains = 1,
                   burnin = 2, draws = 3, seed = 1, frequencies = "separate",
                   keep_frequencies = TRUE, progress = FALSE)
  files <- msa_write_coda(fit, tempfile("separate"))
  on.exit(unlink(files))
  back <- coda::read.coda(files[2], files[1], quiet = TRUE)
  expect_identical(coda::varnames(back)[5:7],
                   c("frequency[bay,north,h1]", "frequency[bay,north,h2]",
                     "frequency[bay,north,h3]"))
  expect_identical(coda::varnames(back)[16], "frequency[reef,south,h3]")
  expect_equal(unname(unclass(back)), unname(cbind(
    unclass(fit$contributions[[1]]), unclass(fit$frequencies[[1]]))),
    tolerance = 1e-6, ignore_attr = TRUE)
})
