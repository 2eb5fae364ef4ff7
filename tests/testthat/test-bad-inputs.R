# Every bad argument of the exported functions, in one table: the function,
# its arguments, and the error it must raise. Whatever the compiled code
# prints on the way is captured, so only the error decides.

pool <- c(a = 6, b = 4)
rook <- matrix(c(8, 2, 3, 7), 2, 2, dimnames = list(c("a", "b"), c("n", "s")))
plain <- c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7)
draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)
set.seed(1)
fit <- gibbs_msa(pool, rook, total = 5, burnin = 0)
short <- list(total = 5, burnin = 0)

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

# Fits for msa_bayes(), its methods and the functions that take a fit.
d <- small_data()
bayes <- function(...) {
  args <- list(data = d, burnin = 2, draws = 2, seed = 1, progress = FALSE)
  changes <- list(...)
  args[names(changes)] <- changes
  args
}
fake_cluster <- structure(list(), class = c("SOCKcluster", "cluster"))
sampled_fit <- fast_fit(small_data(), burnin = 2, draws = 3, seed = 1)
damaged <- function(change) {
  fit <- sampled_fit
  change(fit)
}
three_haplotypes <- msa_data(c(a = 2, b = 0, c = 1),
                             cbind(x = c(1, 1, 0), y = c(0, 1, 1)))
assign_fit <- random_fit(three_haplotypes)
narrow_frequencies <- assign_fit
narrow_frequencies$frequencies <- coda::mcmc.list(lapply(
  assign_fit$frequencies, function(ch) coda::mcmc(as.matrix(ch)[, 1:4])))
zero_frequency <- fit_by_hand(three_haplotypes, list(rbind(c(0.5, 0.5))),
                              list(rbind(c(0, 0.5, 0.5, 0, 0.5, 0.5))))
missing_draw <- fit_by_hand(three_haplotypes, list(rbind(c(0.5, NA))),
                            list(rbind(c(0.5, 0.5, 0.5, 0.5, 0.5, 0.5))))
four_sources <- msa_data(c(a = 3, b = 2, c = 4),
                         cbind(n = c(2, 1, 0), e = c(0, 3, 1),
                               s = c(1, 0, 2), w = c(1, 1, 1)))
groups_fit <- random_fit(four_sources)
two_groups <- list(A = c("n", "s"), B = c("e", "w"))

# Fits for msa_write_coda(): two chains of 25 draws, 4 sources, 3 haplotypes.
coda_fit <- random_fit(four_sources, chains = 2, draws = 25)
coda_base <- tempfile("fit")
one_short <- coda_fit
one_short$frequencies <- coda_fit$frequencies[1]
wrong_width <- coda_fit
wrong_width$frequencies[[2]] <- coda::mcmc(as.matrix(coda_fit$frequencies[[2]])[, -1])
text_draws <- coda_fit
text_draws$contributions[[1]] <- coda::mcmc(matrix("a", 25, 4))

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

# draws_first: the refusal comes after random draws, by design of the
# sampler, which draws the rookery frequencies before it looks at the start.
# fixed: the error is matched as it stands, not as a regular expression.
bad <- function(fun, args, error, draws_first = FALSE, fixed = FALSE) {
  list(fun = fun, args = args, error = error, draws_first = draws_first,
       fixed = fixed)
}

cases <- list(
  # Deviates.
  bad(rdirich, list("a"), "'alpha' must be a numeric vector"),
  bad(rdirich, list(list(1, 2)), "'alpha' must be a numeric vector"),
  bad(rdirich, list(NULL), "'alpha' must be a numeric vector"),
  bad(rdirich, list(c(1, -1)), "shape parameter <0: 1, -1"),
  bad(rdirich, list(c(1, -Inf)), "shape parameter <0"),
  bad(rdirich, list(rep(1, 101)), "number of categories \\(101\\) > max \\(100\\)"),
  bad(rmnom, list(1.5, c(0.5, 0.5)), "'n' must be a single whole number"),
  bad(rmnom, list(NA, c(0.5, 0.5)), "'n' must be a single whole number"),
  bad(rmnom, list(1:2, c(0.5, 0.5)), "'n' must be a single whole number"),
  bad(rmnom, list(3e9, c(0.5, 0.5)), "'n' must be a single whole number"),
  bad(rmnom, list("3", c(0.5, 0.5)), "'n' must be a single whole number"),
  bad(rmnom, list(-1, c(0.5, 0.5)), "n < 0"),
  bad(rmnom, list(3, "a"), "'prob' must be a numeric vector"),
  bad(rmnom, list(3, 1), "ncat <= 1"),
  bad(rmnom, list(3, numeric(0)), "ncat <= 1"),
  bad(rmnom, list(3, c(-0.1, 0.5)), "some P\\(i\\) < 0"),
  bad(rmnom, list(3, c(1.1, 0.5)), "some P\\(i\\) > 1"),
  bad(rmnom, list(3, c(0.6, 0.5, 0)), "sum of P\\(i\\) > 1"),
  # Transforms.
  bad(prop_to_coord, list("a"), "'p' must be a numeric vector"),
  bad(prop_to_coord, list(numeric(0)), "'p' must hold at least one proportion"),
  bad(coord_to_prop, list(list(1)), "'q' must be a numeric vector"),
  bad(coord_to_prop, list(NULL), "'q' must be a numeric vector"),
  bad(frac_to_prop, list("a"), "'x' must be a numeric vector"),
  bad(stick_remainders, list(factor("a")), "'p' must be a numeric vector"),
  bad(stick_jacobian, list("a"), "'x' must be a numeric vector"),
  bad(stick_jacobian, list(numeric(0)), "'x' must hold at least one fraction"),
  bad(stick_jacobian, list(0.5, debug = NA), "'debug' must be TRUE or FALSE"),
  bad(stick_jacobian, list(0.5, debug = c(TRUE, FALSE)), "'debug' must be TRUE or FALSE"),
  bad(stick_jacobian, list(0.5, debug = 1), "'debug' must be TRUE or FALSE"),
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
  # Gibbs sampler.
  bad(gibbs_msa, c(list(c(6, NA), rook), short), "'pool' must be a vector of whole numbers"),
  bad(gibbs_msa, c(list(c(-6, 4), rook), short), "'pool' must hold finite values at least 0"),
  bad(gibbs_msa, c(list(pool, -rook), short), "'rookeries' must hold finite values at least 0"),
  bad(gibbs_msa, c(list(pool, c(rook)), short), "'rookeries' must be a matrix of whole numbers"),
  bad(gibbs_msa, c(list(pool, rook[1, , drop = FALSE]), short), "one row per element of 'pool'"),
  bad(gibbs_msa, c(list(pool, rook[, 1, drop = FALSE]), short), "'rookeries' must have at least two columns"),
  bad(gibbs_msa, c(list(pool, rook[, 0, drop = FALSE]), short), "'rookeries' must have at least two columns"),
  bad(gibbs_msa, list(pool, rook, total = NA), "'total' must be a single whole number"),
  bad(gibbs_msa, list(pool, rook, total = 5.5), "'total' must be a single whole number"),
  bad(gibbs_msa, list(pool, rook, total = 5, burnin = -1), "'burnin' must be at least 0"),
  bad(gibbs_msa, list(pool, rook, total = 5, burnin = 5), "the run would record no draws"),
  bad(gibbs_msa, list(pool, rook, total = 5, burnin = 0, thin = 0), "the sampler did not run"),
  bad(gibbs_msa, list(pool, rook, total = 5, burnin = 0, thin = "2"), "'thin' must be a single whole number"),
  bad(gibbs_msa, c(list(pool, rook, prior_scale = -1), short), "'prior_scale' must hold finite values at least 0"),
  bad(gibbs_msa, c(list(pool, rook, prior_scale = NaN), short), "'prior_scale' must hold finite values at least 0"),
  bad(gibbs_msa, c(list(pool, rook, prior_scale = 1:2), short), "'prior_scale' must be a single number"),
  bad(gibbs_msa, c(list(pool, rook, contribution_prior = 1), short), "'contribution_prior' must have one value per rookery"),
  bad(gibbs_msa, c(list(pool, rook, contribution_prior = c(-1, 1)), short), "'contribution_prior' must hold finite values at least 0"),
  bad(gibbs_msa, c(list(pool, rook, contribution_prior = c(NA, 1)), short), "'contribution_prior' must hold finite values at least 0"),
  bad(gibbs_msa, c(list(pool, rook, contribution_prior = c("a", "b")), short), "'contribution_prior' must be a numeric vector"),
  bad(gibbs_msa, c(list(pool, rook, start = "west"), short), "'start' must be \"random\", \"equal\" or a rookery"),
  bad(gibbs_msa, c(list(pool, rook, start = 0), short), "'start' must be"),
  bad(gibbs_msa, c(list(pool, rook, start = NA_character_), short), "'start' must be"),
  bad(gibbs_msa, c(list(pool, rook, start = 3), short), "the sampler did not run",
      draws_first = TRUE),
  bad(gibbs_msa, c(list(pool, rook, continue_from = list(draws = 1)), short), "'continue_from' must be a result of gibbs_msa"),
  bad(gibbs_msa, c(list(c(pool, c = 1), rbind(rook, c = 1), continue_from = fit), short), "same haplotypes and rookeries"),
  bad(gibbs_msa, c(list(pool, rook, trace_prefix = c("a", "b")), short), "'trace_prefix' must be a single string"),
  bad(gibbs_msa, c(list(pool, rook, trace_prefix = NA_character_), short), "'trace_prefix' must be a single string"),
  bad(gibbs_msa, c(list(pool, rook, trace_prefix = file.path(tempdir(), "none", "x")), short), "the sampler did not run"),
  bad(gibbs_msa, c(list(pool, rook, print_every = 0.5), short), "'print_every' must be a single whole number"),
  bad(gibbs_msa, c(list(rep(1, 101), matrix(1, 101, 2)), short), "the sampler did not run"),
  bad(gibbs_msa, c(list(c(0, 0), matrix(0, 2, 2)), short), "the sampler did not run"),
  bad(summary, list(fit, level = 1.5), "'level' must lie between 0 and 1"),
  bad(summary, list(fit, level = NaN), "'level' must lie between 0 and 1"),
  bad(summary, list(fit, level = "a"), "'level' must be a single number"),
  # CODA writer.
  bad(write_coda, list(draws, 1, 1, tempfile()), "must have \\(H \\+ 1\\) \\* R = 2 columns, not 3"),
  bad(write_coda, list(c(draws), 2, 1, tempfile()), "'draws' must be a numeric matrix"),
  bad(write_coda, list(matrix("a", 3, 3), 2, 1, tempfile()), "'draws' must be a numeric matrix"),
  bad(write_coda, list(draws, 1.5, 1, tempfile()), "'H' must be a single whole number"),
  bad(write_coda, list(draws, 2, NA, tempfile()), "'R' must be a single whole number"),
  bad(write_coda, list(draws, -1, 1, tempfile()), "'H' and 'R' must be at least 0"),
  bad(write_coda, list(draws, 2, 1, c("a", "b")), "'base' must be a single file name"),
  bad(write_coda, list(draws, 2, 1, NA_character_), "'base' must be a single file name"),
  bad(write_coda, list(draws, 2, 1, ""), "'base' must be a single file name"),
  bad(write_coda, list(draws, 2, 1, file.path(tempdir(), "none", "x")), "the directory of .* does not exist"),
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
  # Bayesian fits.
  bad(msa_bayes, bayes(data = unclass(d)), "'data' must be an msa_data object"),
  bad(msa_bayes, bayes(data = as_msa_data(c(1, 2), d$sources)), "one row per haplotype"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, d$sources[, 1, drop = FALSE])),
      "between 2 and 100 sources"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, cbind(d$sources, empty = 0L))),
      "every source of 'data' must have a sample"),
  bad(msa_bayes, bayes(data = as_msa_data(c(a = -1L, b = 3L, c = 2L), d$sources)),
      "must not be negative"),
  bad(msa_bayes, bayes(data = as_msa_data(c(a = 1.5, b = 3, c = 2), d$sources)),
      "'data\\$pool' must be a vector of whole numbers"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, `[<-`(d$sources, 2, 1, NA))),
      "'data\\$sources' must be a matrix of whole numbers"),
  bad(msa_bayes, bayes(data = as_msa_data(integer(0), matrix(0L, 0, 2))),
      "'data' must have between 1 and 100 haplotypes"),
  bad(msa_bayes, bayes(data = as_msa_data(rep(1L, 101), matrix(1L, 101, 2))),
      "'data' must have between 1 and 100 haplotypes"),
  bad(msa_bayes, bayes(chains = 0), "'chains' must be at least 1"),
  bad(msa_bayes, bayes(chains = 1.5), "'chains' must be a single whole number"),
  bad(msa_bayes, bayes(burnin = -1), "'burnin' must be at least 0"),
  bad(msa_bayes, bayes(draws = 0), "'draws' must be at least 1"),
  bad(msa_bayes, bayes(draws = c(5, 6)), "'draws' must be a single whole number"),
  bad(msa_bayes, bayes(thin = 0), "'thin' must be at least 1"),
  bad(msa_bayes, bayes(prior_scale = 0), "'prior_scale' must be a positive number"),
  bad(msa_bayes, bayes(prior_scale = Inf), "'prior_scale' must be a positive number"),
  bad(msa_bayes, bayes(prior_scale = "1"), "'prior_scale' must be a single number"),
  bad(msa_bayes, bayes(contrib_prior = c(1, 1, 1)), "'contrib_prior' must be NULL or 2 positive"),
  bad(msa_bayes, bayes(contrib_prior = c(1, 0)), "'contrib_prior' must be NULL or 2 positive"),
  bad(msa_bayes, bayes(contrib_prior = c(1, NA)), "'contrib_prior' must be NULL or 2 positive"),
  bad(msa_bayes, bayes(seed = "x"), "'seed' must be NULL or a single whole number"),
  bad(msa_bayes, bayes(seed = 1.5), "'seed' must be NULL or a single whole number"),
  bad(msa_bayes, bayes(cores = 0), "'cores' must be at least 1"),
  bad(msa_bayes, bayes(cl = list()), "'cl' must be a cluster"),
  bad(msa_bayes, bayes(cores = 2, cl = fake_cluster), "either 'cores' or 'cl'"),
  bad(msa_bayes, bayes(progress = NA), "'progress' must be TRUE or FALSE"),
  bad(msa_bayes, bayes(trace_prefix = c("a", "b")), "'trace_prefix' must be a single string"),
  bad(msa_bayes, bayes(trace_prefix = file.path(tempdir(), "no-such-dir", "t")),
      "directory of 'trace_prefix' does not exist"),
  bad(msa_bayes, bayes(trace_prefix = file.path(tempdir(), strrep("p", 100))),
      "'trace_prefix' is too long"),
  bad(msa_bayes, bayes(thin = 2^30, trace_prefix = file.path(tempdir(), "big")),
      "with trace files runs at most 2147483647 sweeps"),
  bad(update, list(sampled_fit, progress = FALSE), "'draws' must be given"),
  bad(update, list(sampled_fit, draws = 0, progress = FALSE), "'draws' must be at least 1"),
  bad(update, list(sampled_fit, draws = NA, progress = FALSE), "'draws' must be a single whole number"),
  bad(update, list(sampled_fit, draws = 1, cores = 0, progress = FALSE), "'cores' must be at least 1"),
  bad(update, list(sampled_fit, draws = 1, cl = list(), progress = FALSE), "'cl' must be a cluster"),
  bad(update, list(sampled_fit, draws = 1, progress = NA), "'progress' must be TRUE or FALSE"),
  bad(update, list(damaged(function(f) { f$last <- f$last[1]; f }), draws = 1, progress = FALSE),
      "'object' must be a result of msa_bayes"),
  bad(update, list(damaged(function(f) { f$settings <- NULL; f }), draws = 1, progress = FALSE),
      "'object' must be a result of msa_bayes\\(\\)$"),
  bad(update, list(damaged(function(f) { f$data <- NULL; f }), draws = 1, progress = FALSE),
      "its data is not an msa_data object"),
  bad(update, list(damaged(function(f) { f$settings$thin <- 0; f }), draws = 1, progress = FALSE),
      "its thinning is not a whole number of at least 1"),
  bad(update, list(damaged(function(f) { f$last[[2]]$fval <- NULL; f }), draws = 1, progress = FALSE),
      "the last state of chain 2 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$rookfreqval <- f$last[[1]]$rookfreqval[-1]; f }),
                   draws = 1, progress = FALSE),
      "the last state of chain 1 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$seed <- 1:3; f }), draws = 1, progress = FALSE),
      "the last state of chain 1 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$sweeps <- NULL; f }), draws = 1, progress = FALSE),
      "the last state of chain 1 does not fit its data"),
  bad(summary, list(sampled_fit, level = 0), "'level' must be"),
  bad(summary, list(sampled_fit, level = 1), "'level' must be"),
  bad(summary, list(sampled_fit, level = 1.5), "'level' must be"),
  bad(summary, list(sampled_fit, level = NA_real_), "'level' must be"),
  bad(summary, list(sampled_fit, level = "a"), "'level' must be"),
  bad(summary, list(structure(list(), class = "msa_bayes")), "'object' must be a result of msa_bayes"),
  bad(summary, list(damaged(function(f) { f$contributions <- NULL; f })), "'object' must be a result of msa_bayes"),
  bad(plot, list(sampled_fit, level = 2), "'level' must be a number between 0 and 1"),
  bad(plot, list(sampled_fit, truth = c(0.5, 0.5, 0.5)), "'truth' must hold one number per source"),
  bad(plot, list(sampled_fit, truth = c(a = 0.5, b = 0.5)), "names of 'truth' must be the names of the sources"),
  bad(coda::as.mcmc.list, list(sampled_fit, "other"), "should be one of"),
  bad(plot, list(structure(list(), class = "msa_bayes")), "'x' must be a result of msa_bayes\\(\\)"),
  bad(coda::as.mcmc.list, list(damaged(function(f) { f$last <- NULL; f })), "'x' must be a result of msa_bayes"),
  # Functions of a fit.
  bad(msa_assign, list(unclass(assign_fit)), "must be a fit of class \"msa_bayes\""),
  bad(msa_assign, list(narrow_frequencies), "do not match its data"),
  bad(msa_assign, list(zero_frequency), "haplotype 'a' has zero pool frequency"),
  bad(msa_assign, list(missing_draw), "the draws of 'fit' must be numbers, none of them missing"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s", "e"), B = c("e", "w"))),
      "source 'e' is in more than one group \\(A, B\\)"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s"), B = "e")), "source 'w' is in no group"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s", "e", "w"), B = character())), "group 'B' has no sources"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s", "x"), B = c("e", "w"))),
      "'x' in group 'A' is not a source"),
  bad(msa_groups, list(groups_fit, list(c("n", "s"), c("e", "w"))), "must be a named list"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s"), A = c("e", "w"))), "duplicated group name 'A'"),
  bad(msa_groups, list(groups_fit, c("A", "B", "A")), "'groups' gives 3 labels for 4 sources"),
  bad(msa_groups, list(groups_fit, c("A", "B", NA, "B")), "source 's' has no group"),
  bad(msa_groups, list(groups_fit, c(n = "A", e = "B", s = "A", z = "B")), "'z' in 'groups' is not a source"),
  bad(msa_groups, list(groups_fit, 1:4), "must be a named list"),
  bad(msa_groups, list(groups_fit, two_groups, level = 0), "'level' must be"),
  bad(msa_groups, list(groups_fit, two_groups, level = 1), "'level' must be"),
  bad(msa_groups, list(groups_fit, two_groups, level = NA_real_), "'level' must be"),
  bad(msa_groups, list(groups_fit, two_groups, level = "0.9"), "'level' must be"),
  bad(msa_groups, list(groups_fit, two_groups, level = c(0.5, 0.9)), "'level' must be"),
  bad(msa_groups, list(unclass(groups_fit), two_groups), "must be a fit of class \"msa_bayes\""),
  bad(msa_groups, list(missing_draw, list(A = "x", B = "y")), "the draws of 'fit' must be numbers"),
  bad(msa_write_coda, list(unclass(coda_fit), coda_base), "'fit' must be a fit of class \"msa_bayes\"", fixed = TRUE),
  bad(msa_write_coda, list(coda_fit, c(coda_base, coda_base)), "'base' must be a single file name", fixed = TRUE),
  bad(msa_write_coda, list(structure(list(contributions = list(), frequencies = list()),
                                     class = "msa_bayes"), coda_base),
      "the fit's contributions must be a coda::mcmc.list of at least one chain", fixed = TRUE),
  bad(msa_write_coda, list(one_short, coda_base),
      "the fit must have as many chains of frequencies as of contributions", fixed = TRUE),
  bad(msa_write_coda, list(wrong_width, coda_base), "chain 2 must hold, for each draw, one contribution", fixed = TRUE),
  bad(msa_write_coda, list(text_draws, coda_base), "the fit's contributions must be numeric", fixed = TRUE),
  bad(msa_write_coda, list(coda_fit, ""), "'base' must be a single file name", fixed = TRUE),
  bad(msa_write_coda, list(coda_fit, file.path(tempfile("missing"), "fit")), "the directory of '.*' does not exist"),
  # Simulation, user-level deviates and estimates.
  bad(msa_rdirichlet, list(-1, c(1, 1)), "'n' must be at least 0"),
  bad(msa_rdirichlet, list(1.5, c(1, 1)), "'n' must be a single whole number"),
  bad(msa_rdirichlet, list(NA, c(1, 1)), "'n' must be a single whole number"),
  bad(msa_rdirichlet, list(2, "a"), "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, matrix(1, 2, 2)), "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, 1), "'alpha' must hold 2 to 100 shape parameters, not 1"),
  bad(msa_rdirichlet, list(2, rep(1, 101)), "'alpha' must hold 2 to 100 shape parameters, not 101"),
  bad(msa_rdirichlet, list(2, c(1, 0)), "'alpha' must hold finite positive shape parameters"),
  bad(msa_rdirichlet, list(2, c(1, -1)), "'alpha' must hold finite positive shape parameters"),
  bad(msa_rdirichlet, list(2, c(1, NA)), "'alpha' must hold finite positive shape parameters"),
  bad(msa_rdirichlet, list(2, c(1, Inf)), "'alpha' must hold finite positive shape parameters"),
  bad(msa_rmultinom, list(-1, 5, c(0.5, 0.5)), "'n' must be at least 0"),
  bad(msa_rmultinom, list(1, -1, c(0.5, 0.5)), "'size' must be at least 0"),
  bad(msa_rmultinom, list(1, 2.5, c(0.5, 0.5)), "'size' must be a single whole number"),
  bad(msa_rmultinom, list(1, 3e9, c(0.5, 0.5)), "'size' must be a single whole number"),
  bad(msa_rmultinom, list(1, 5, "a"), "'prob' must be a numeric vector"),
  bad(msa_rmultinom, list(1, 5, c(0.5, NA)), "'prob' must hold finite numbers at least 0"),
  bad(msa_rmultinom, list(1, 5, c(0.5, -0.1)), "'prob' must hold finite numbers at least 0"),
  bad(msa_rmultinom, list(1, 5, c(0, 0)), "'prob' must have a positive, finite sum"),
  bad(msa_rmultinom, list(1, 5, numeric(0)), "'prob' must have a positive, finite sum"),
  bad(msa_rmultinom, list(1, 5, c(1e308, 1e308)), "'prob' must have a positive, finite sum"),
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
  bad(msa_estimates, list(sampled_fit, level = 0), "'level' must be a number between 0 and 1"),
  bad(msa_estimates, list(sampled_fit, level = NA_real_), "'level' must be a number between 0 and 1"),
  bad(msa_estimates, list(sampled_fit, level = c(0.5, 0.9)), "'level' must be a single number"),
  bad(msa_estimates, list(list()), "msa_estimates\\(\\) has no method for an object of class 'list'"),
  bad(msa_estimates, list(structure(list(), class = "msa_bayes")), "'fit' must be a result of msa_bayes\\(\\)"),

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

test_that("every bad argument of the exported functions is refused with its message", {
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    label <- sprintf("case %d, %s -> %s", i,
                     deparse(case$args, width.cutoff = 60L, nlines = 1L),
                     case$error)
    # The error is caught here rather than by expect_error(), so that a case
    # raising the wrong error is reported and the cases after it still run.
    error <- tryCatch({
      capture.output(do.call(case$fun, case$args))
      NULL
    }, error = function(e) e)
    if (is.null(error)) {
      fail(paste("no error:", label))
    } else {
      expect_match(conditionMessage(error), case$error, fixed = case$fixed,
                   info = label)
    }
  }
  # A refused write leaves no file behind.
  expect_length(list.files(dirname(coda_base), basename(coda_base)), 0)
})

test_that("refused arguments leave the generator untouched", {
  # A refusal comes before the first random number; msa_bayes() and update()
  # put the session's generator back also when a chain refuses to run.
  set.seed(3)
  before <- .Random.seed
  for (case in cases) {
    if (case$draws_first) next
    try(capture.output(do.call(case$fun, case$args)), silent = TRUE)
  }
  expect_identical(.Random.seed, before)
})
