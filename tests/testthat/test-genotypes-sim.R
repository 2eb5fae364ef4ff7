# The simulator of genotypes used by the examples and tests.

test_that("the simulator draws from the given frequencies and contributions", {
  freq <- list(cbind(c(1, 0), c(0, 1)), cbind(c(1, 0, 0), c(0, 0, 1)))
  g <- msa_sim_genotypes(sources = 2, loci = 2, alleles = c(2, 3),
                         ploidy = c(2, 1), source_size = c(5, 7),
                         pool_size = c(30, 10), frequencies = freq,
                         contributions = cbind(bay = c(1, 0), reef = c(0.5, 0.5)),
                         seed = 1)
  expect_identical(names(g), c("type", "sample", "group", "id", "L1", "L1.1",
                               "L2", "L2.1"))
  expect_identical(table(g$sample)[c("S1", "S2", "bay", "reef")],
                   table(rep(c("S1", "S2", "bay", "reef"), c(5, 7, 30, 10))))
  origin <- unname(c(g$sample[1:12], attr(g, "truth")$origin))
  expect_identical(unname(attr(g, "truth")$origin[1:30]), rep("S1", 30))
  expect_identical(g$L1, ifelse(origin == "S1", 1L, 2L))
  expect_identical(g$L1.1, g$L1)
  expect_identical(g$L2, ifelse(origin == "S1", 1L, 3L))
  expect_true(all(is.na(g$L2.1)))
  expect_identical(g$group, c(g$sample[1:12], rep(NA, 40)))
  # The seed gives the same draws and leaves the session's generator alone.
  set.seed(2)
  before <- .Random.seed
  again <- msa_sim_genotypes(sources = 2, loci = 2, alleles = c(2, 3),
                             ploidy = c(2, 1), source_size = c(5, 7),
                             pool_size = c(30, 10), frequencies = freq,
                             contributions = cbind(bay = c(1, 0),
                                                   reef = c(0.5, 0.5)),
                             seed = 1)
  expect_identical(again, g)
  expect_identical(.Random.seed, before)
  holes <- msa_sim_genotypes(loci = 20, missing = 0.3, seed = 2)
  expect_equal(mean(is.na(holes$L1)), 0.3, tolerance = 0.1)
})

test_that("bad simulation settings are refused", {
  expect_bad_cases(list(
    bad(msa_sim_genotypes, list(sources = 1), "argument", "sources"),
    bad(msa_sim_genotypes, list(ploidy = 3), "argument", "ploidy"),
    bad(msa_sim_genotypes, list(alleles = c(2, 3), loci = 3), "argument", "alleles"),
    bad(msa_sim_genotypes, list(contributions = c(0.5, 0.6, -0.1)), "argument",
        "contributions"),
    bad(msa_sim_genotypes, list(groups = c("a", "b")), "argument", "groups"),
    bad(msa_sim_genotypes, list(missing = 1), "argument", "missing"),
    bad(msa_sim_genotypes, list(loci = 1, frequencies = list(diag(2))),
        "argument", "frequencies")))
})

test_that("a simulation too large for the memory is refused before any draw, naming the argument", {
  saved <- options(brelmora.memory_limit = 64e9)
  on.exit(options(saved))
  cases <- list(
    bad(msa_sim_genotypes, list(sources = 1e5, loci = 1e5), "argument",
        "sources", paste("simulating 5,000,100 animals at 100,000 loci of",
                         "100,000 sources would need [0-9.]+ TB of memory,",
                         "more than the 64 GB that the option")),
    bad(msa_sim_genotypes, list(loci = 1e9, source_size = 1, pool_size = 0),
        "argument", "loci", "3 animals at 1,000,000,000 loci .* would need [0-9.]+ GB"),
    bad(msa_sim_genotypes, list(source_size = 1e9), "argument", "source_size"),
    bad(msa_sim_genotypes, list(pool_size = c(1e9, 1e9),
                                contributions = cbind(c(1, 0, 0), c(0, 1, 0))),
        "argument", "pool_size"),
    bad(msa_sim_genotypes, list(sources = 1e5, loci = 10, alleles = 1e6,
                                source_size = 1, pool_size = 0),
        "argument", "alleles"))
  expect_bad_cases(cases)
  expect_generator_untouched(cases)
})

test_that("the memory limit of the simulator follows the option", {
  saved <- options(brelmora.memory_limit = 1e4)
  on.exit(options(saved))
  expect_error(msa_sim_genotypes(seed = 1), class = "brelmora_error_argument",
               regexp = "250 animals .* more than the 10 kB")
  options(brelmora.memory_limit = 1e7)
  expect_identical(dim(msa_sim_genotypes(seed = 1)), c(250L, 24L))
})

test_that("the native categorical draws are sample.int's numbers, group after group", {
  # weights of every group as columns: ties, zeros, one category, unscaled,
  # and 200 categories (the most that sample.int draws the same way).
  cases <- list(
    ties = cbind(c(.25, .25, .5), c(1, 1, 1) / 3),
    zeros = cbind(c(0, .3, 0, .7), c(1, 0, 0, 0)),
    one = matrix(1, 1, 2),
    unscaled = cbind(c(2, 6, 2), c(0.1, 0.1, 0.3)),
    many = cbind(seq_len(200) / sum(seq_len(200)), rep(1 / 200, 200)))
  group <- c(2L, 1L, 1L, 2L, 2L, 1L, 2L, 1L, 1L, 1L)
  saved <- brelmora:::save_rng()
  on.exit(brelmora:::restore_rng(saved))
  for (name in names(cases)) {
    prob <- cases[[name]]
    set.seed(3)
    native <- .Call(brelmora:::C_categorical_draws, as.double(prob),
                    nrow(prob), group)
    after_native <- .Random.seed
    set.seed(3)
    reference <- integer(length(group))
    for (g in seq_len(ncol(prob))) {
      reference[group == g] <- sample.int(nrow(prob), sum(group == g),
                                          replace = TRUE, prob = prob[, g])
    }
    expect_identical(native, reference, info = name)
    expect_identical(after_native, .Random.seed, info = name)
  }
})
