# Every bad argument of the sampling functions (deviates, transforms, the
# Gibbs sampler, Bayesian fits and the functions of a fit, CODA files), in
# one table: the function, its arguments, and the error it must raise. The
# runner is in helper-bad-inputs.R.

pool <- c(a = 6, b = 4)
rook <- matrix(c(8, 2, 3, 7), 2, 2, dimnames = list(c("a", "b"), c("n", "s")))
plain <- c(0.5, 0.5, 0.8, 0.2, 0.3, 0.7)
draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)
set.seed(1)
fit <- gibbs_msa(pool, rook, total = 5, burnin = 0)
short <- list(total = 5, burnin = 0)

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

  # User-level deviates and estimates.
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
  bad(msa_estimates, list(sampled_fit, level = 0), "'level' must be a number between 0 and 1"),
  bad(msa_estimates, list(sampled_fit, level = NA_real_), "'level' must be a number between 0 and 1"),
  bad(msa_estimates, list(sampled_fit, level = c(0.5, 0.9)), "'level' must be a single number"),
  bad(msa_estimates, list(list()), "msa_estimates\\(\\) has no method for an object of class 'list'"),
  bad(msa_estimates, list(structure(list(), class = "msa_bayes")), "'fit' must be a result of msa_bayes\\(\\)")
)

test_that("every bad argument of the sampling functions is refused with its error", {
  expect_bad_cases(cases)
  # A refused write leaves no file behind.
  expect_length(list.files(dirname(coda_base), basename(coda_base)), 0)
})

test_that("refused arguments of the sampling functions leave the generator untouched", {
  # A refusal comes before the first random number; msa_bayes() and update()
  # put the session's generator back also when a chain refuses to run.
  expect_generator_untouched(cases)
})
