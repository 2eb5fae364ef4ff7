# Every bad argument of the fitting functions (samples, likelihood,
# maximum likelihood, bootstrap, simulation, comparisons), in one table: the
# function, its arguments, and the error it must raise. The runner is in
# helper-bad-inputs.R.

pool <- c(a = 6, b = 4)
rook <- matrix(c(8, 2, 3, 7), 2, 2, dimnames = list(c("a", "b"), c("n", "s")))
plain <- c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7)
draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)

# Counts for msa_data() and msa_read().
small_sources <- matrix(c(3, 1, 0,
                          0, 2, 4), nrow = 3,
                        dimnames = list(c("a", "b", "c"), c("x", "y")))
small_pool <- c(a = 2, b = 1, c = 5)
named <- function(values) stats::setNames(values, c("a", "b", "c"))
with_cell <- function(i, value) {
  s <- small_sources
  s[i] <- value
  s
}
one_table <- cbind(small_sources, pool = small_pool)
csv_file <- function(lines) {
  file <- tempfile(fileext = ".csv")
  writeLines(lines, file)
  file
}
word_count_csv <- csv_file(c("haplotype,x,y,pool", "a,3,0,2", "b,1,two,1", "c,0,4,5"))
repeated_name_csv <- csv_file(c("haplotype,x,y,pool", "a,3,0,2", "a,1,2,1"))
empty_cell_csv <- csv_file(c("haplotype,x,y,pool", "a,3,0,2", "b,1,,1"))
good_csv <- csv_file(c("haplotype,x,y,pool", "a,3,0,2", "b,1,2,1", "c,0,4,5"))

d <- small_data()
sampled_fit <- fast_fit(small_data(), burnin = 2, draws = 3, seed = 1)

# A design for msa_sim() and msa_sim_study(): two sources, two haplotypes.
# Maximum-likelihood fits, bootstraps and comparisons.
ml_fit <- msa_ml(small_data())
ml_boot <- msa_boot(small_data(), nboot = 3, method = "conditional", seed = 1,
                    progress = FALSE)
pool_only_kept <- msa_data(c(a = 2, b = 1, c = 5),
                           matrix(c(3, 1, 0, 1, 2, 0), 3,
                                  dimnames = list(c("a", "b", "c"), c("x", "y"))),
                           pool_only = "keep", quiet = TRUE)
empty_pool <- small_data()
empty_pool$pool[] <- 0L
renamed_sources <- small_data()
colnames(renamed_sources$sources) <- c("north", "far")
not_a_cluster <- structure(list(), class = "list")

sim_contrib <- c(0.4, 0.6)
sim_freq <- cbind(c(0.9, 0.1), c(0.2, 0.8))

cases <- list(
  # Likelihood.
  bad(mixstock_nll, list("a", pool, rook), "'par' must be a numeric vector"),
  bad(mixstock_nll, list(plain[-1], pool, rook), "'par' must have length 6, not 5"),
  bad(mixstock_nll, list(plain, pool, rook, layout = "fractions"), "'par' must have length 3, not 6"),
  bad(mixstock_nll, list(plain, pool, rook, layout = "coordinates"), "'par' must have length 3, not 6"),
  bad(mixstock_nll, list(plain, pool, rook, layout = "packed"), "'arg' should be one of"),
  bad(mixstock_nll, list(plain, c(6, 4.5), rook), "'poolsamp' must be a vector of whole numbers"),
  bad(mixstock_nll, list(plain, c(6, NA), rook), "'poolsamp' must be a vector of whole numbers"),
  bad(mixstock_nll, list(plain, c(6, 3e9), rook), "'poolsamp' must be a vector of whole numbers"),
  bad(mixstock_nll, list(plain, c("6", "4"), rook), "'poolsamp' must be a vector of whole numbers"),
  bad(mixstock_nll, list(plain, c(-6, 4), rook), "'poolsamp' must hold finite values at least 0"),
  bad(mixstock_nll, list(plain, pool, c(rook)), "'rooksamp' must be a matrix of whole numbers"),
  bad(mixstock_nll, list(plain, pool, rook + 0.5), "'rooksamp' must be a matrix of whole numbers"),
  bad(mixstock_nll, list(plain, pool, -rook), "'rooksamp' must hold finite values at least 0"),
  bad(mixstock_nll, list(plain, pool[1], rook), "'rooksamp' must have one row per haplotype of 'poolsamp'"),
  bad(mixstock_nll, list(numeric(0), pool, rook[, 0]), "number of rookeries \\(0\\) must lie between 1 and 100"),
  bad(mixstock_nll, list(1, rep(1, 101), matrix(1, 101, 1)), "number of haplotypes \\(101\\) must lie between 1 and 100"),
  bad(mixstock_nll, list(1, 1, matrix(1, 1, 101)), "number of rookeries \\(101\\) must lie between 1 and 100"),
  bad(mixstock_nll, list(plain, pool, rook, full = 1), "'full' must be TRUE or FALSE"),
  bad(mixstock_nll, list(plain, pool, rook, pool_only = NA), "'pool_only' must be TRUE or FALSE"),
  bad(mixstock_nll, list(plain, pool, rook, debug = "yes"), "'debug' must be TRUE or FALSE"),
  bad(mixstock_nll_plain, list(plain[-1], pool, rook), "'par' must have length 6, not 5"),
  bad(mixstock_nll_plain, list(plain, pool, -rook), "'rooksamp' must hold finite values at least 0"),
  bad(mixstock_nll_plain, list(1, integer(0), matrix(0L, 0, 1)), "number of haplotypes \\(0\\) must lie between 1 and 100"),
  bad(mixstock_nll_plain, list(plain, pool, rook, debug = NA), "'debug' must be TRUE or FALSE"),
  bad(mixstock_mlfit, list(pool, rook, start = c(0, 0)), "'start' must have length 3, not 2"),
  bad(mixstock_mlfit, list(pool, rook, start = "a"), "'start' must be a numeric vector"),
  bad(mixstock_mlfit, list(pool, rook, method = "Newton"), "'arg' should be one of"),
  bad(mixstock_mlfit, list(c(-6, 4), rook), "'poolsamp' must hold finite values at least 0"),
  bad(mixstock_mlfit, list(pool, rook[1, , drop = FALSE]), "one row per haplotype of 'poolsamp'"),

  # Samples.
  bad(msa_data, list(small_pool, "x", quiet = TRUE), "must be a matrix or data frame"),
  bad(msa_data, list(named(c("2", "1", "5")), small_sources, quiet = TRUE), "'pool' must hold numeric"),
  bad(msa_data, list(small_pool, matrix("1", 3, 2), quiet = TRUE), "'sources' must hold numeric"),
  bad(msa_data, list(small_pool, data.frame(x = c(3, 1, 0), y = c("0", "2", "4")), quiet = TRUE),
      "column 'y' of the counts is not numeric"),
  bad(msa_data, list(cbind(small_pool, small_pool), small_sources, quiet = TRUE),
      "'pool' must be a vector of counts"),
  bad(msa_data, list(named(c(2, NA, 5)), small_sources, quiet = TRUE), "missing count for haplotype 'b' of the pool"),
  bad(msa_data, list(small_pool, with_cell(5, NA), quiet = TRUE), "missing count for haplotype 'b' of source 'y'"),
  bad(msa_data, list(named(c(2, -1, 5)), small_sources, quiet = TRUE), "negative count -1 for haplotype 'b' of the pool"),
  bad(msa_data, list(small_pool, with_cell(6, -3), quiet = TRUE), "negative count -3 for haplotype 'c' of source 'y'"),
  bad(msa_data, list(named(c(2, 1.5, 5)), small_sources, quiet = TRUE),
      "count 1.5 for haplotype 'b' of the pool is not a whole number"),
  bad(msa_data, list(small_pool, with_cell(1, Inf), quiet = TRUE), "count Inf for haplotype 'a' of source 'x' is not a whole"),
  bad(msa_data, list(small_pool, with_cell(2, 3e9), quiet = TRUE), "count 3e\\+09 for haplotype 'b' of source 'x' is too large"),
  bad(msa_data, list(c(a = 2, b = 1), small_sources, quiet = TRUE), "the pool has 2 counts but the source samples have 3"),
  bad(msa_data, list(small_pool, small_sources[, 1, drop = FALSE], quiet = TRUE), "at least 2 source samples are needed, not 1"),
  bad(msa_data, list(small_pool, cbind(small_sources, z = 0), quiet = TRUE), "source sample 'z' has no individuals"),
  bad(msa_data, list(named(c(0, 0, 0)), small_sources, quiet = TRUE), "the pool sample has no individuals"),
  bad(msa_data, list(c(a = 2, b = 1, z = 5), small_sources, quiet = TRUE), "mismatched haplotypes: 'z'"),
  bad(msa_data, list(c(a = 2, a = 1, c = 5), small_sources, quiet = TRUE), "duplicated haplotype name 'a'"),
  bad(msa_data, list(small_pool, `colnames<-`(small_sources, c("x", "x")), quiet = TRUE), "duplicated source name 'x'"),
  bad(msa_data, list(small_pool, `rownames<-`(small_sources, c("a", NA, "c")), quiet = TRUE),
      "haplotype names must not be missing or empty \\(haplotype 2\\)"),
  bad(msa_data, list(small_pool, `colnames<-`(small_sources, c("x", "")), quiet = TRUE),
      "source names must not be missing or empty \\(source 2\\)"),
  bad(msa_data, list(c(1, 1), matrix(1, 2, 101), quiet = TRUE), "101 source samples given; the sampler takes at most 100"),
  bad(msa_data, list(rep(1, 101), matrix(1, 101, 2), quiet = TRUE),
      "101 haplotypes remain after dropping those absent from every sample or seen only in the pool; the sampler takes at most 100"),
  bad(msa_data, list(numeric(0), matrix(0, 0, 2), quiet = TRUE), "the source samples have no haplotypes \\(rows\\)"),
  bad(msa_data, list(c(a = 0, b = 0, c = 0, p = 3), rbind(small_sources, p = 0), quiet = TRUE),
      "no pool individuals remain after dropping"),
  bad(msa_data, list(small_pool, small_sources, pool_only = "ignore"), "should be one of"),
  bad(msa_data, list(small_pool, small_sources, quiet = NA), "'quiet' must be TRUE or FALSE"),
  bad(msa_data, list(one_table, pool_column = "mixed"), "exactly one column named 'mixed'"),
  bad(msa_data, list(cbind(one_table, pool = 1)), "exactly one column named 'pool' for the pool, not 2"),
  bad(msa_data, list(small_pool), "with 'sources' = NULL, 'pool' must be a matrix"),
  bad(msa_data, list(one_table, pool_column = NA_character_), "'pool_column' must be"),
  bad(msa_data, list(data.frame(hap = c("a", "b"), pool = c("1", "2"), x = 1:2)),
      "column 'pool' of the counts is not numeric"),
  bad(msa_read, list(word_count_csv), "column 'y' of the counts is not numeric"),
  bad(msa_read, list(repeated_name_csv), "duplicated haplotype name 'a'"),
  bad(msa_read, list(empty_cell_csv), "missing count for haplotype 'b' of source 'y'"),
  bad(msa_read, list(good_csv, haplotype_column = "name"), "'haplotype_column' must be"),
  bad(msa_read, list(good_csv, haplotype_column = 9), "'haplotype_column' must be"),
  bad(msa_read, list(good_csv, pool_column = "mix"), "exactly one column named 'mix'"),
  bad(msa_read, list(file.path(tempdir(), "no-such-counts.csv")), "file '.*no-such-counts.csv' does not exist"),

  # Simulation.
  bad(msa_sim, list("a", sim_freq, 10, 5), "'contrib' must be a numeric vector"),
  bad(msa_sim, list(1, sim_freq[, 1, drop = FALSE], 10, 5), "'contrib' must hold 2 to 100 contributions, not 1"),
  bad(msa_sim, list(c(0.5, 0.6), sim_freq, 10, 5), "'contrib' must sum to 1, not 1.1"),
  bad(msa_sim, list(c(1.5, -0.5), sim_freq, 10, 5), "'contrib' must hold finite numbers at least 0"),
  bad(msa_sim, list(c(0.5, NA), sim_freq, 10, 5), "'contrib' must hold finite numbers at least 0"),
  bad(msa_sim, list(c(x = 0.5, x = 0.5), sim_freq, 10, 5), "duplicated source name 'x'"),
  bad(msa_sim, list(sim_contrib, c(0.5, 0.5), 10, 5), "'freq' must be a numeric matrix"),
  bad(msa_sim, list(sim_contrib, cbind(sim_freq, 0.5), 10, 5), "'freq' must have one column per contribution: 2, not 3"),
  bad(msa_sim, list(sim_contrib, sim_freq[0, ], 10, 5), "'freq' must have 1 to 100 rows \\(haplotypes\\), not 0"),
  bad(msa_sim, list(sim_contrib, matrix(0.01, 101, 2), 10, 5), "not 101"),
  bad(msa_sim, list(sim_contrib, sim_freq * 2, 10, 5), "column 1 of 'freq' must sum to 1, not 2"),
  bad(msa_sim, list(sim_contrib, cbind(c(0.5, 0.5), c(1.5, -0.5)), 10, 5),
      "column 2 of 'freq' must hold finite numbers at least 0"),
  bad(msa_sim, list(sim_contrib, `rownames<-`(sim_freq, c("a", "a")), 10, 5), "duplicated haplotype name 'a'"),
  bad(msa_sim, list(c(n = 0.5, e = 0.5), `colnames<-`(sim_freq, c("n", "w")), 10, 5), "the names of 'contrib' must be the column names of 'freq'"),
  bad(msa_sim, list(sim_contrib, sim_freq, 0, 5), "'pool_size' must be at least 1"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10.5, 5), "'pool_size' must be a single whole number"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 0), "'source_sizes' must be one whole number at least 1 per source \\(2\\)"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, c(5, 5, 5)), "'source_sizes' must be one whole number"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, c(5, NA)), "'source_sizes' must be one whole number"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, "5"), "'source_sizes' must be one whole number"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 5, nsim = 0), "'nsim' must be at least 1"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 5, seed = "x"), "'seed' must be NULL or a single whole number"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 5, pool_only = "ignore"), "should be one of"),
  bad(msa_sim_study, list(c(0.5, 0.6), sim_freq, 10, 5, nsim = 2, fit = identity), "'contrib' must sum to 1"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 0, fit = identity), "'nsim' must be at least 1"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = "msa_bayes"),
      "'fit' must be a function of one msa_data object"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = identity, level = 1),
      "'level' must be a number between 0 and 1"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = identity, level = "a"),
      "'level' must be a single number"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = identity, seed = 1.5),
      "'seed' must be NULL or a single whole number"),

  # Maximum likelihood.
  bad(msa_ml, list(list(pool = 1)), "'data' must be an msa_data object"),
  bad(msa_ml, list(small_data(), method = "bayes"), "should be one of"),
  bad(msa_ml, list(small_data(), start = c(0.5, 0.6)), "'start' must be 2 positive contributions summing to 1"),
  bad(msa_ml, list(small_data(), start = c(1, 0)), "'start' must be 2 positive contributions summing to 1"),
  bad(msa_ml, list(small_data(), start = c(0.2, 0.3, 0.5)), "'start' must be 2 positive contributions"),
  bad(msa_ml, list(small_data(), start = "a"), "'start' must be a numeric vector"),
  bad(msa_ml, list(small_data(), control = 5), "'control' must be a list"),
  bad(msa_ml, list(small_data(), se = NA), "'se' must be TRUE or FALSE"),
  bad(msa_ml, list(pool_only_kept, method = "conditional"),
      "the conditional model needs every pool haplotype in some source sample; seen only in the pool: c"),
  bad(msa_ml, list(empty_pool), "the pool sample of 'data' is empty"),
  bad(coef, list(structure(list(), class = "msa_ml")), "'object' must be a fit made by msa_ml\\(\\)"),
  bad(vcov, list(msa_ml(small_data(), se = FALSE)), "the fit has no standard errors: fit it with se = TRUE"),
  bad(confint, list(ml_fit, level = 1.5), "'level' must be a number between 0 and 1"),
  bad(confint, list(ml_fit, parm = "east"), "'parm' must name sources of the fit, or give their numbers"),
  bad(confint, list(ml_fit, parm = 3), "'parm' must name sources of the fit"),
  bad(confint, list(ml_fit, parm = 1.5), "'parm' must name sources of the fit"),
  bad(summary, list(ml_fit, level = "a"), "'level' must be a single number"),
  bad(logLik, list(structure(list(contributions = 1), class = "msa_ml")), "'object' must be a fit made by msa_ml\\(\\)"),
  bad(print, list(structure(list(), class = "msa_ml")), "'x' must be a fit made by msa_ml\\(\\)"),
  bad(msa_estimates, list(structure(list(), class = "msa_ml")), "'fit' must be a fit made by msa_ml\\(\\)"),

  # Bootstrap.
  bad(msa_boot, list(list()), "'data' must be an msa_data object"),
  bad(msa_boot, list(small_data(), nboot = 0), "'nboot' must be at least 1"),
  bad(msa_boot, list(small_data(), nboot = 2.5), "'nboot' must be a single whole number"),
  bad(msa_boot, list(small_data(), method = "ml"), "should be one of"),
  bad(msa_boot, list(small_data(), seed = "a"), "'seed' must be NULL or a single whole number"),
  bad(msa_boot, list(small_data(), cores = 0), "'cores' must be at least 1"),
  bad(msa_boot, list(small_data(), cl = not_a_cluster), "'cl' must be a cluster made by the parallel package"),
  bad(msa_boot, list(small_data(), progress = "yes"), "'progress' must be TRUE or FALSE"),
  bad(msa_boot, list(pool_only_kept, method = "conditional"), "seen only in the pool: c"),
  bad(confint, list(structure(list(), class = "msa_boot")), "'object' must be a result of msa_boot\\(\\)"),
  bad(confint, list(ml_boot, level = 0), "'level' must be a number between 0 and 1"),
  bad(confint, list(ml_boot, parm = "x"), "'parm' must name sources of the fit"),
  bad(summary, list(`[[<-`(ml_boot, "converged", rep(FALSE, 3))),
      "no bootstrap replicate converged: there is nothing to summarise"),
  bad(print, list(`[[<-`(ml_boot, "fit", list())), "'x\\$fit' must be a fit made by msa_ml\\(\\)"),

  # Comparisons.
  bad(msa_compare, list(), "give at least one fit to compare"),
  bad(msa_compare, list(ml_fit, level = 2), "'level' must be a number between 0 and 1"),
  bad(msa_compare, list(ml_fit, list()), "msa_estimates\\(\\) has no method for an object of class 'list'"),
  bad(msa_compare, list(A = ml_fit, B = msa_ml(renamed_sources)), "fit 'B' does not have the sources of fit 'A'"),
  bad(plot, list(msa_compare(ml_fit), truth = c(0.5, 0.3, 0.2)), "'truth' must hold one number per source"),
  bad(plot, list(msa_compare(ml_fit), truth = c(a = 0.5, b = 0.5)), "the names of 'truth' must be the names of the sources"),
  bad(print, list(structure(data.frame(), class = c("msa_comparison", "data.frame"))),
      "'x' must be a comparison made by msa_compare\\(\\)")
)

test_that("every bad argument of the fitting functions is refused with its error", {
  expect_bad_cases(cases)
})

test_that("refused arguments of the fitting functions leave the generator untouched", {
  expect_generator_untouched(cases)
})
