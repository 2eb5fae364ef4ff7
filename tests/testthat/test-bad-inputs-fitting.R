# Every bad argument of the fitting functions (samples, likelihood,
# maximum likelihood, bootstrap, simulation, comparisons), in one table: the
# function, its arguments, and the error it must raise. The runner is in
# helper-bad-inputs.R.

pool <- c(a = 6, b = 4)
rook <- matrix(c(8, 2, 3, 7), 2, 2, dimnames = list(c("a", "b"), c("n", "s")))
nll_data <- as_msa_data(pool, rook)
plain <- c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7)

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
two_pool_columns_csv <- csv_file(c("haplotype,x,pool,y,pool", "a,3,2,0,1", "b,1,1,2,0"))

# Animals for msa_data_long(): one row each.
animals <- data.frame(haplotype = c("a", "b", "a", "b", "a", "b"),
                      sample = c("x", "x", "y", "y", "bay", "bay"),
                      type = c("source", "source", "source", "source", "pool", "pool"))
with_animal <- function(...) rbind(animals, data.frame(...))
animals_csv <- tempfile(fileext = ".csv")
utils::write.csv(animals, animals_csv, row.names = FALSE)
animals_twice_csv <- csv_file(c("haplotype,sample,type,sample", "a,x,source,y"))

# Maximum-likelihood fits, bootstraps and comparisons.
ml_fit <- msa_ml(small_data())
ml_boot <- msa_boot(small_data(), nboot = 3, model = "conditional", seed = 1,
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
a_cluster <- structure(list(), class = c("SOCKcluster", "cluster"))

# A design for msa_sim() and msa_sim_study(): two sources, two haplotypes.
sim_contrib <- c(0.4, 0.6)
sim_freq <- cbind(c(0.9, 0.1), c(0.2, 0.8))

cases <- list(
  # Likelihood.
  bad(msa_nll, list("a", nll_data), "argument", "par", "'par' must be a numeric vector"),
  bad(msa_nll, list(list(0.5), nll_data), "argument", "par"),
  bad(msa_nll, list(plain[-1], nll_data), "argument", "par", "'par' must have length 6, not 5"),
  bad(msa_nll, list(plain, nll_data, layout = "fractions"), "argument", "par", "'par' must have length 3, not 6"),
  bad(msa_nll, list(plain, nll_data, layout = "coordinates"), "argument", "par", "'par' must have length 3, not 6"),
  bad(msa_nll, list(plain, nll_data, layout = "packed"), "argument", "layout"),
  bad(msa_nll, list(plain, list(pool = pool, sources = rook)), "argument", "data"),
  bad(msa_nll, list(plain, nll_data, full = 1), "argument", "full"),
  bad(msa_nll, list(plain, nll_data, pool_only = NA), "argument", "pool_only"),
  bad(msa_nll, list(plain, nll_data, debug = "yes"), "argument", "debug"),

  # Samples.
  bad(msa_data, list(small_pool, "x", quiet = TRUE), "argument", "sources", "must be a matrix or data frame"),
  bad(msa_data, list(named(c("2", "1", "5")), small_sources, quiet = TRUE), "argument", "pool", "'pool' must hold numeric"),
  bad(msa_data, list(small_pool, matrix("1", 3, 2), quiet = TRUE), "argument", "sources", "'sources' must hold numeric"),
  bad(msa_data, list(small_pool, data.frame(x = c(3, 1, 0), y = c("0", "2", "4")), quiet = TRUE),
      "argument", "sources", "column 'y' of the counts is not numeric"),
  bad(msa_data, list(list(small_pool), small_sources, quiet = TRUE),
      "argument", "pool", "'pool' must be a vector of counts, one per haplotype, or a matrix"),
  bad(msa_data, list(array(1, c(3, 1, 1)), small_sources, quiet = TRUE),
      "argument", "pool", "'pool' must be a vector of counts"),
  bad(msa_data, list(cbind(n = small_pool, n = small_pool), small_sources, quiet = TRUE),
      "argument", "pool", "duplicated pool name 'n'"),
  bad(msa_data, list(`colnames<-`(cbind(small_pool, small_pool), c("n", "")), small_sources, quiet = TRUE),
      "argument", "pool", "pool names must not be missing or empty \\(pool 2\\)"),
  bad(msa_data, list(small_sources[, 0], small_sources, quiet = TRUE),
      "argument", "pool", "'pool' has no pool columns"),
  bad(msa_data, list(cbind(n = small_pool, s = named(c(1, NA, 0))), small_sources, quiet = TRUE),
      "data", "pool", "missing count for haplotype 'b' of pool 's'"),
  bad(msa_data, list(cbind(n = small_pool, s = 0), small_sources, quiet = TRUE),
      "data", "pool", "pool 's' sample has no individuals"),
  bad(msa_data, list(data.frame(n = small_pool, s = "1"), small_sources, quiet = TRUE),
      "argument", "pool", "column 's' of the counts is not numeric"),
  bad(msa_data, list(cbind(n = c(z = 1, b = 2, c = 3)), small_sources, quiet = TRUE),
      "argument", "pool", "mismatched haplotypes: 'z'"),
  bad(msa_data, list(named(c(2, NA, 5)), small_sources, quiet = TRUE), "data", "pool",
      "missing count for haplotype 'b' of the pool"),
  bad(msa_data, list(small_pool, with_cell(5, NA), quiet = TRUE), "data", "sources",
      "missing count for haplotype 'b' of source 'y'"),
  bad(msa_data, list(named(c(2, -1, 5)), small_sources, quiet = TRUE), "data", "pool",
      "negative count -1 for haplotype 'b' of the pool"),
  bad(msa_data, list(small_pool, with_cell(6, -3), quiet = TRUE), "data", "sources",
      "negative count -3 for haplotype 'c' of source 'y'"),
  bad(msa_data, list(named(c(2, 1.5, 5)), small_sources, quiet = TRUE), "data", "pool",
      "count 1.5 for haplotype 'b' of the pool is not a whole number"),
  bad(msa_data, list(small_pool, with_cell(1, Inf), quiet = TRUE), "data", "sources",
      "count Inf for haplotype 'a' of source 'x' is not a finite number (column 'x')",
      fixed = TRUE),
  bad(msa_data, list(small_pool, with_cell(2, 3e9), quiet = TRUE), "data", "sources",
      "count 3e\\+09 for haplotype 'b' of source 'x' is too large"),
  bad(msa_data, list(c(a = 2, b = 1), small_sources, quiet = TRUE), "argument", "pool",
      "the pool has 2 counts (haplotypes) but the source samples have 3", fixed = TRUE),
  bad(msa_data, list(small_pool, small_sources[, 1, drop = FALSE], quiet = TRUE), "data", "sources",
      "at least 2 source samples are needed, not 1"),
  bad(msa_data, list(small_pool, cbind(small_sources, z = 0), quiet = TRUE), "data", "sources",
      "source sample 'z' has no individuals"),
  bad(msa_data, list(named(c(0, 0, 0)), small_sources, quiet = TRUE), "data", "pool",
      "the pool sample has no individuals"),
  bad(msa_data, list(c(a = 2, b = 1, z = 5), small_sources, quiet = TRUE), "argument", "pool",
      "mismatched haplotypes: 'z'"),
  bad(msa_data, list(c(a = 2, a = 1, c = 5), small_sources, quiet = TRUE), "argument", "pool",
      "duplicated haplotype name 'a'"),
  bad(msa_data, list(small_pool, `colnames<-`(small_sources, c("x", "x")), quiet = TRUE), "argument", "sources",
      "duplicated source name 'x'"),
  bad(msa_data, list(small_pool, `rownames<-`(small_sources, c("a", NA, "c")), quiet = TRUE), "argument", "sources",
      "haplotype names must not be missing or empty \\(haplotype 2\\)"),
  bad(msa_data, list(small_pool, `colnames<-`(small_sources, c("x", "")), quiet = TRUE), "argument", "sources",
      "source names must not be missing or empty \\(source 2\\)"),
  bad(msa_data, list(numeric(0), matrix(0, 0, 2), quiet = TRUE), "data", "sources",
      "the source samples have no haplotypes \\(rows\\)"),
  bad(msa_data, list(c(a = 0, b = 0, c = 0, p = 3), rbind(small_sources, p = 0), quiet = TRUE), "data", "pool",
      "no pool individuals remain after dropping"),
  bad(msa_data, list(small_pool, small_sources, pool_only = "ignore"), "argument", "pool_only"),
  bad(msa_data, list(small_pool, small_sources, quiet = NA), "argument", "quiet"),
  # The one-table form: the sources too came in 'pool'.
  bad(msa_data, list(one_table, pool_column = "mixed"), "argument", "pool_column",
      "the table has no column named 'mixed' for the pool; its columns are: 'x', 'y', 'pool'",
      fixed = TRUE),
  bad(msa_data, list(cbind(one_table, pool = 1)), "argument", "pool",
      "the table has more than one column named 'pool'"),
  bad(msa_data, list(cbind(one_table, x = 1)), "argument", "pool",
      "the table has more than one column named 'x'"),
  bad(msa_data, list(unname(one_table)), "argument", "pool_column",
      "the table has no column named 'pool' for the pool; its columns are: none"),
  bad(msa_data, list(small_pool), "argument", "pool", "with 'sources' = NULL, 'pool' must be a matrix"),
  bad(msa_data, list(one_table, pool_column = NA_character_), "argument", "pool_column"),
  bad(msa_data, list(one_table, pool_column = ""), "argument", "pool_column"),
  bad(msa_data, list(one_table, pool_column = c("pool", "pool")), "argument", "pool_column",
      "'pool_column' must name one or more pool columns"),
  bad(msa_data, list(one_table, pool_column = character()), "argument", "pool_column"),
  bad(msa_data, list(one_table, pool_column = 3), "argument", "pool_column"),
  bad(msa_data, list(one_table, pool_column = c("pool", "x")), "data", "pool",
      "at least 2 source samples are needed, not 1"),
  bad(msa_data, list(data.frame(hap = c("a", "b"), pool = c("1", "2"), x = 1:2)),
      "argument", "pool", "column 'pool' of the counts is not numeric"),
  bad(msa_data, list(`[<-`(one_table, 2, "y", -1)), "data", "pool",
      "negative count -1 for haplotype 'b' of source 'y'"),
  bad(msa_data, list(one_table[, c("x", "pool")]), "data", "pool", "at least 2 source samples"),
  bad(msa_read, list(word_count_csv), "argument", "pool", "column 'y' of the counts is not numeric"),
  bad(msa_read, list(repeated_name_csv), "argument", "pool", "duplicated haplotype name 'a'"),
  bad(msa_read, list(empty_cell_csv), "data", "pool", "missing count for haplotype 'b' of source 'y'"),
  bad(msa_read, list(good_csv, haplotype_column = "name"), "argument", "haplotype_column"),
  bad(msa_read, list(good_csv, haplotype_column = 9), "argument", "haplotype_column"),
  bad(msa_read, list(good_csv, pool_column = "mix"), "argument", "pool_column",
      "the file has no column named 'mix' for the pool; its columns are: 'haplotype', 'x', 'y', 'pool'",
      fixed = TRUE),
  bad(msa_read, list(good_csv, pool_column = NA_character_), "argument", "pool_column"),
  bad(msa_read, list(two_pool_columns_csv), "argument", "file",
      "the file has more than one column named 'pool'"),
  bad(msa_read, list(two_pool_columns_csv, check.names = TRUE), "argument", "file",
      "the file has more than one column named 'pool'"),
  bad(msa_read, list(good_csv, check.names = NA), "argument", "check.names"),
  bad(msa_read, list(good_csv, quiet = "no"), "argument", "quiet"),
  bad(msa_read, list(file.path(tempdir(), "no-such-counts.csv")), "file", "file",
      "file '.*no-such-counts.csv' does not exist"),
  bad(msa_read, list(5), "argument", "file"),
  bad(msa_read, list(NA_character_), "argument", "file"),

  # Long format.
  bad(msa_data_long, list(list(1)), "argument", "x", "'x' must be a data frame or the name of a CSV file"),
  bad(msa_data_long, list(file.path(tempdir(), "no-such-animals.csv")), "file", "x", "does not exist"),
  bad(msa_data_long, list(animals_twice_csv), "argument", "x", "more than one column named 'sample'"),
  bad(msa_data_long, list(animals, haplotype = "hap"), "argument", "haplotype",
      "'x' has no column 'hap' (named by 'haplotype'); its columns are: 'haplotype', 'sample', 'type'",
      fixed = TRUE),
  bad(msa_data_long, list(animals, sample = "who"), "argument", "sample", "'x' has no column 'who'"),
  bad(msa_data_long, list(animals_csv, type = "kind"), "argument", "type", "'x' has no column 'kind'"),
  bad(msa_data_long, list(animals, type = NA_character_), "argument", "type"),
  bad(msa_data_long, list(animals, type = "sample"), "argument", "type",
      "'type' names the column 'sample', which 'sample' names already"),
  bad(msa_data_long, list(with_animal(haplotype = "a", sample = "x", type = "Pond")), "argument", "x",
      "unknown sample type 'Pond' in 'x'"),
  bad(msa_data_long, list(with_animal(haplotype = "a", sample = "x", type = NA)), "argument", "x",
      "unknown sample type 'NA'"),
  bad(msa_data_long, list(with_animal(haplotype = "a", sample = "x", type = "pool")), "argument", "x",
      "sample 'x' of 'x' is named both as a source and as a pool"),
  bad(msa_data_long, list(with_animal(haplotype = "a", sample = c(NA, ""), type = "pool")),
      "argument", "x", "2 row(s) of 'x' name no sample: 7, 8", fixed = TRUE),
  bad(msa_data_long, list(animals[animals$type == "source", ]), "argument", "x",
      "'x' has no animal of a pool"),
  bad(msa_data_long, list(animals[animals$sample != "y", ]), "data", "x",
      "at least 2 source samples are needed, not 1"),
  bad(msa_data_long, list(with_animal(haplotype = "c", sample = "reef", type = "pool"), quiet = TRUE), "data", "x",
      "no individuals remain in pool 'reef' after dropping"),
  bad(msa_data_long, list(animals, pool_only = "no"), "argument", "pool_only"),
  bad(msa_data_long, list(animals, quiet = 1), "argument", "quiet"),

  # Simulation.
  bad(msa_sim, list("a", sim_freq, 10, 5), "argument", "contrib", "'contrib' must be a numeric vector"),
  bad(msa_sim, list(1, sim_freq[, 1, drop = FALSE], 10, 5), "argument", "contrib",
      "'contrib' must hold 2 or more contributions per pool, not 1"),
  bad(msa_sim, list(matrix("a", 2, 2), sim_freq, 10, 5), "argument", "contrib",
      "'contrib' must be a numeric vector or matrix"),
  bad(msa_sim, list(unname(cbind(sim_contrib, c(0.5, 0.6))), sim_freq, 10, 5), "argument", "contrib",
      "column 2 of 'contrib' must sum to 1, not 1.1"),
  bad(msa_sim, list(cbind(p = sim_contrib, p = sim_contrib), sim_freq, 10, 5), "argument", "contrib",
      "duplicated pool name 'p'"),
  bad(msa_sim, list(unname(cbind(sim_contrib, sim_contrib)), sim_freq, c(10, 10, 10), 5), "argument", "pool_size",
      "'pool_size' must be one whole number at least 1 per pool \\(2\\)"),
  bad(msa_sim, list(unname(cbind(sim_contrib, sim_contrib)), sim_freq, c(10, 0), 5), "argument", "pool_size"),
  bad(msa_sim, list(c(0.5, 0.6), sim_freq, 10, 5), "argument", "contrib", "'contrib' must sum to 1, not 1.1"),
  bad(msa_sim, list(c(1.5, -0.5), sim_freq, 10, 5), "argument", "contrib", "'contrib' must hold finite numbers at least 0"),
  bad(msa_sim, list(c(0.5, NA), sim_freq, 10, 5), "argument", "contrib", "'contrib' must hold finite numbers at least 0"),
  bad(msa_sim, list(c(x = 0.5, x = 0.5), sim_freq, 10, 5), "argument", "contrib", "duplicated source name 'x'"),
  bad(msa_sim, list(sim_contrib, c(0.5, 0.5), 10, 5), "argument", "freq", "'freq' must be a numeric matrix"),
  bad(msa_sim, list(sim_contrib, cbind(sim_freq, 0.5), 10, 5), "argument", "freq",
      "'freq' must have one column per source of 'contrib': 2, not 3"),
  bad(msa_sim, list(sim_contrib, sim_freq[0, ], 10, 5), "argument", "freq",
      "'freq' must have at least 1 row \\(haplotype\\), not 0"),
  bad(msa_sim, list(sim_contrib, sim_freq * 2, 10, 5), "argument", "freq", "column 1 of 'freq' must sum to 1, not 2"),
  bad(msa_sim, list(sim_contrib, cbind(c(0.5, 0.5), c(1.5, -0.5)), 10, 5), "argument", "freq",
      "column 2 of 'freq' must hold finite numbers at least 0"),
  bad(msa_sim, list(sim_contrib, `rownames<-`(sim_freq, c("a", "a")), 10, 5), "argument", "freq",
      "duplicated haplotype name 'a'"),
  bad(msa_sim, list(c(n = 0.5, e = 0.5), `colnames<-`(sim_freq, c("n", "w")), 10, 5), "argument", "freq",
      "the names of 'contrib' must be the column names of 'freq'"),
  bad(msa_sim, list(sim_contrib, sim_freq, 0, 5), "argument", "pool_size"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10.5, 5), "argument", "pool_size"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 0), "argument", "source_sizes",
      "'source_sizes' must be one whole number at least 1 per source \\(2\\)"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, c(5, 5, 5)), "argument", "source_sizes"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, c(5, NA)), "argument", "source_sizes"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, "5"), "argument", "source_sizes"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 5, nsim = 0), "argument", "nsim"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 5, seed = "x"), "argument", "seed"),
  bad(msa_sim, list(sim_contrib, sim_freq, 10, 5, pool_only = "ignore"), "argument", "pool_only"),
  bad(msa_sim_study, list(c(0.5, 0.6), sim_freq, 10, 5, nsim = 2, fit = identity), "argument", "contrib",
      "'contrib' must sum to 1"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 0, fit = identity), "argument", "nsim"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = "msa_bayes"), "argument", "fit",
      "'fit' must be a function of one msa_data object"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = identity, level = 1), "argument", "level"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = identity, level = "a"), "argument", "level"),
  bad(msa_sim_study, list(sim_contrib, sim_freq, 10, 5, nsim = 2, fit = identity, seed = 1.5), "argument", "seed"),

  # Maximum likelihood.
  bad(msa_ml, list(list(pool = 1)), "argument", "data"),
  bad(msa_ml, list(small_data(), model = "bayes"), "argument", "model"),
  bad(msa_ml, list(small_data(), model = "unconditional"), "argument", "model"),
  bad(msa_ml, list(small_data(), start = c(0.5, 0.6)), "argument", "start",
      "'start' must be 2 positive contributions summing to 1"),
  bad(msa_ml, list(small_data(), start = c(1, 0)), "argument", "start",
      "'start' must be 2 positive contributions summing to 1"),
  bad(msa_ml, list(small_data(), start = c(0.2, 0.3, 0.5)), "argument", "start",
      "'start' must be 2 positive contributions"),
  bad(msa_ml, list(small_data(), start = "a"), "argument", "start"),
  bad(msa_ml, list(small_data(), control = 5), "argument", "control"),
  bad(msa_ml, list(small_data(), control = list(maxit = 0)), "argument", "control",
      "'control\\$maxit' must be a single whole number at least 1"),
  bad(msa_ml, list(small_data(), control = list(tol = -1)), "argument", "control",
      "'control\\$tol' must be a single positive number"),
  bad(msa_ml, list(small_data(), control = list(fnscale = -1)), "argument", "control",
      "'control' takes only 'maxit' and 'tol', not 'fnscale'"),
  bad(confint, list(ml_fit, type = "exact"), "argument", "type"),
  bad(summary, list(ml_fit, type = "bootstrap"), "argument", "type"),
  bad(msa_boot, list(small_data(), control = list(maxit = NA)), "argument", "control"),
  bad(msa_ml, list(small_data(), se = NA), "argument", "se"),
  bad(msa_ml, list(pool_only_kept, model = "conditional"), "data", "data",
      "the conditional model needs every pool haplotype in some source sample; seen only in the pool: c"),
  bad(msa_ml, list(empty_pool), "data", "data", "the pool sample of 'data' is empty"),
  bad(coef, list(structure(list(), class = "msa_ml")), "argument", "object",
      "'object' must be a fit made by msa_ml\\(\\)"),
  bad(vcov, list(msa_ml(small_data(), se = FALSE)), "argument", "object",
      "the fit has no standard errors: fit it with se = TRUE"),
  bad(confint, list(ml_fit, level = 1.5), "argument", "level"),
  bad(confint, list(ml_fit, parm = "east"), "argument", "parm",
      "'parm' must name contributions of the fit, or give their numbers"),
  bad(confint, list(ml_fit, parm = 3), "argument", "parm"),
  bad(confint, list(ml_fit, parm = 1.5), "argument", "parm"),
  bad(summary, list(ml_fit, level = "a"), "argument", "level"),
  bad(logLik, list(structure(list(contributions = 1), class = "msa_ml")), "argument", "object"),
  bad(print, list(structure(list(), class = "msa_ml")), "argument", "x",
      "'x' must be a fit made by msa_ml\\(\\)"),
  bad(msa_estimates, list(structure(list(), class = "msa_ml")), "argument", "fit",
      "'fit' must be a fit made by msa_ml\\(\\)"),

  # Bootstrap.
  bad(msa_boot, list(list()), "argument", "data"),
  bad(msa_boot, list(small_data(), nboot = 0), "argument", "nboot"),
  bad(msa_boot, list(small_data(), nboot = 2.5), "argument", "nboot"),
  bad(msa_boot, list(small_data(), model = "ml"), "argument", "model"),
  bad(msa_boot, list(small_data(), seed = "a"), "argument", "seed"),
  bad(msa_boot, list(small_data(), cores = 0), "argument", "cores"),
  bad(msa_boot, list(small_data(), cl = not_a_cluster), "argument", "cl"),
  bad(msa_boot, list(small_data(), cores = 2, cl = a_cluster), "argument", "cl",
      "give either 'cores' or 'cl', not both"),
  bad(msa_boot, list(small_data(), progress = "yes"), "argument", "progress"),
  bad(msa_boot, list(pool_only_kept, model = "conditional"), "data", "data", "seen only in the pool: c"),
  bad(confint, list(structure(list(), class = "msa_boot")), "argument", "object",
      "'object' must be a result of msa_boot\\(\\)"),
  bad(confint, list(ml_boot, level = 0), "argument", "level"),
  bad(confint, list(ml_boot, parm = "x"), "argument", "parm"),
  bad(summary, list(`[[<-`(ml_boot, "converged", rep(FALSE, 3))), "data", "object",
      "no bootstrap replicate converged: there is nothing to summarise"),
  bad(print, list(`[[<-`(ml_boot, "fit", list())), "argument", "x",
      "'x\\$fit' must be a fit made by msa_ml\\(\\)"),

  # Comparisons.
  bad(msa_compare, list(), "argument", "...", "give at least one fit to compare"),
  bad(msa_compare, list(ml_fit, level = 2), "argument", "level"),
  bad(msa_compare, list(ml_fit, list()), "argument", "fit",
      "msa_estimates\\(\\) has no method for an object of class 'list'"),
  bad(msa_compare, list(A = ml_fit, B = msa_ml(renamed_sources)), "argument", "...",
      "fit 'B' does not have the sources of fit 'A'"),
  bad(plot, list(msa_compare(ml_fit), truth = c(0.5, 0.3, 0.2)), "argument", "truth",
      "'truth' must hold one number per source"),
  bad(plot, list(msa_compare(ml_fit), truth = c(a = 0.5, b = 0.5)), "argument", "truth",
      "the names of 'truth' must be the names of the sources"),
  bad(print, list(structure(data.frame(), class = c("msa_comparison", "data.frame"))), "argument", "x",
      "'x' must be a comparison made by msa_compare\\(\\)")
)

test_that("every bad argument of the fitting functions is refused with its error", {
  expect_bad_cases(cases)
})

test_that("refused arguments of the fitting functions leave the generator untouched", {
  expect_generator_untouched(cases)
})
