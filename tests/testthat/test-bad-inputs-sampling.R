# Every bad argument of the sampling functions (deviates, transforms, the
# Gibbs sampler, Bayesian fits and the functions of a fit, CODA files), in
# one table: the function, its arguments, the kind of error it must raise,
# the argument the error names (NA for none) and, where the wording
# matters, its message. The runner is in helper-bad-inputs.R.

pool <- c(a = 6, b = 4)
rook <- matrix(c(8, 2, 3, 7), 2, 2, dimnames = list(c("a", "b"), c("n", "s")))
draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)
set.seed(1)
fit <- msa_gibbs(pool, rook, total = 5, burnin = 0)
no_draws <- msa_gibbs(pool, rook, total = 2, burnin = 2)
short <- list(total = 5, burnin = 0)
limit <- brelmora:::library_capacity("prefix_bytes")
long_prefix <- file.path(tempdir(), strrep("p", limit))
blocked <- tempfile("blocked")
dir.create(paste0(blocked, ".bot"))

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
narrow_assignment <- assign_fit
narrow_assignment$assignment <- assign_fit$assignment[1:2, , , drop = FALSE]
missing_assignment <- assign_fit
missing_assignment$assignment[1] <- NA
missing_draw <- fit_by_hand(three_haplotypes, list(rbind(c(0.5, NA))))
two_pools <- random_fit(pools_data(cbind(P = c(2L, 0L, 1L), Q = c(1L, 1L, 1L)),
                                   three_haplotypes$sources), draws = 5)
four_sources <- msa_data(c(a = 3, b = 2, c = 4),
                         cbind(n = c(2, 1, 0), e = c(0, 3, 1),
                               s = c(1, 0, 2), w = c(1, 1, 1)))
groups_fit <- random_fit(four_sources)
two_groups <- list(A = c("n", "s"), B = c("e", "w"))

# Fits for msa_write_coda(): two chains of 25 draws, 4 sources, 3 haplotypes.
coda_fit <- random_fit(four_sources, chains = 2, draws = 25, frequencies = TRUE)
coda_base <- tempfile("fit")
one_short <- coda_fit
one_short$frequencies <- coda_fit$frequencies[1]
wrong_width <- coda_fit
wrong_width$frequencies[[2]] <- coda::mcmc(as.matrix(coda_fit$frequencies[[2]])[, -1])
text_draws <- coda_fit
text_draws$contributions[[1]] <- coda::mcmc(matrix("a", 25, 4))
cut_run <- fit
cut_run$draws <- fit$draws[, -1]

whole <- function(arg, min) sprintf("'%s' must be a single whole number at least %d", arg, min)
counts <- function(arg) sprintf("'%s' must hold counts", arg)
positive <- "'prior_scale' must be a single number greater than 0"
level <- "'level' must be a number between 0 and 1"
string <- function(arg) sprintf("'%s' must be a single non-empty string", arg)
threads_range <- "'threads' must be a single whole number from 1 to 64"

cases <- list(
  # Deviates.
  bad(msa_rdirichlet, list(2, "a"), "argument", "alpha", "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, list(1, 2)), "argument", "alpha", "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, NULL), "argument", "alpha", "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, factor(c("a", "b"))), "argument", "alpha", "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, matrix(1, 2, 2)), "argument", "alpha", "'alpha' must be a numeric vector"),
  bad(msa_rdirichlet, list(2, 1), "argument", "alpha", "'alpha' must hold 2 to 100 shape parameters, not 1"),
  bad(msa_rdirichlet, list(2, rep(1, 101)), "argument", "alpha", "'alpha' must hold 2 to 100 shape parameters, not 101"),
  bad(msa_rdirichlet, list(2, c(1, 0)), "argument", "alpha", "'alpha' must hold finite positive shape parameters"),
  bad(msa_rdirichlet, list(2, c(1, -1)), "argument", "alpha", "'alpha' must hold finite positive shape parameters"),
  bad(msa_rdirichlet, list(2, c(1, -Inf)), "argument", "alpha"),
  bad(msa_rdirichlet, list(2, c(1, NA)), "argument", "alpha"),
  bad(msa_rdirichlet, list(2, c(1, Inf)), "argument", "alpha"),
  bad(msa_rdirichlet, list(-1, c(1, 1)), "argument", "n", whole("n", 0)),
  bad(msa_rdirichlet, list(1.5, c(1, 1)), "argument", "n", whole("n", 0)),
  bad(msa_rdirichlet, list(NA, c(1, 1)), "argument", "n"),
  bad(msa_rdirichlet, list(1:2, c(1, 1)), "argument", "n"),
  bad(msa_rmultinom, list(-1, 5, c(0.5, 0.5)), "argument", "n", whole("n", 0)),
  bad(msa_rmultinom, list(NA, 5, c(0.5, 0.5)), "argument", "n"),
  bad(msa_rmultinom, list(3e9, 5, c(0.5, 0.5)), "argument", "n"),
  bad(msa_rmultinom, list("3", 5, c(0.5, 0.5)), "argument", "n"),
  bad(msa_rmultinom, list(1, -1, c(0.5, 0.5)), "argument", "size", whole("size", 0)),
  bad(msa_rmultinom, list(1, 2.5, c(0.5, 0.5)), "argument", "size"),
  bad(msa_rmultinom, list(1, 3e9, c(0.5, 0.5)), "argument", "size"),
  bad(msa_rmultinom, list(1, 1:2, c(0.5, 0.5)), "argument", "size"),
  bad(msa_rmultinom, list(1, 5, "a"), "argument", "prob", "'prob' must be a numeric vector"),
  bad(msa_rmultinom, list(1, 5, matrix(0.25, 2, 2)), "argument", "prob", "'prob' must be a numeric vector"),
  bad(msa_rmultinom, list(1, 5, c(0.5, NA)), "argument", "prob", "'prob' must hold finite numbers at least 0"),
  bad(msa_rmultinom, list(1, 5, c(0.5, -0.1)), "argument", "prob", "'prob' must hold finite numbers at least 0"),
  bad(msa_rmultinom, list(1, 5, c(0, 0)), "argument", "prob", "'prob' must have a positive, finite sum"),
  bad(msa_rmultinom, list(1, 5, numeric(0)), "argument", "prob", "'prob' must have a positive, finite sum"),
  bad(msa_rmultinom, list(1, 5, c(1e308, 1e308)), "argument", "prob", "'prob' must have a positive, finite sum"),

  # Transforms.
  bad(msa_prop_to_coord, list("a"), "argument", "p", "'p' must be a numeric vector"),
  bad(msa_prop_to_coord, list(numeric(0)), "argument", "p", "'p' must hold at least one proportion"),
  bad(msa_coord_to_prop, list(list(1)), "argument", "q", "'q' must be a numeric vector"),
  bad(msa_coord_to_prop, list(NULL), "argument", "q", "'q' must be a numeric vector"),
  bad(msa_frac_to_prop, list("a"), "argument", "x", "'x' must be a numeric vector"),
  bad(msa_stick_remainders, list(factor("a")), "argument", "p", "'p' must be a numeric vector"),
  bad(msa_stick_jacobian, list("a"), "argument", "x", "'x' must be a numeric vector"),
  bad(msa_stick_jacobian, list(numeric(0)), "argument", "x", "'x' must hold at least one fraction"),
  bad(msa_stick_jacobian, list(0.5, debug = NA), "argument", "debug", "'debug' must be TRUE or FALSE"),
  bad(msa_stick_jacobian, list(0.5, debug = c(TRUE, FALSE)), "argument", "debug"),
  bad(msa_stick_jacobian, list(0.5, debug = 1), "argument", "debug"),

  # Gibbs sampler: arguments.
  bad(msa_gibbs, c(list(c(6, NA), rook), short), "argument", "pool", counts("pool")),
  bad(msa_gibbs, c(list(c(-6, 4), rook), short), "argument", "pool", counts("pool")),
  bad(msa_gibbs, c(list(c(6, 4.5), rook), short), "argument", "pool", counts("pool")),
  bad(msa_gibbs, c(list(c("6", "4"), rook), short), "argument", "pool", counts("pool")),
  bad(msa_gibbs, c(list(cbind(pool), rook), short), "argument", "pool", "'pool' must be a vector of counts, not a matrix"),
  bad(msa_gibbs, c(list(pool, -rook), short), "argument", "sources", counts("sources")),
  bad(msa_gibbs, c(list(pool, c(rook)), short), "argument", "sources", "'sources' must be a matrix of counts"),
  bad(msa_gibbs, c(list(pool, rook[1, , drop = FALSE]), short), "argument", "sources", "one row per element of 'pool'"),
  bad(msa_gibbs, c(list(pool, rook[, 1, drop = FALSE]), short), "argument", "sources", "'sources' must have at least two columns"),
  bad(msa_gibbs, c(list(pool, rook[, 0, drop = FALSE]), short), "argument", "sources", "'sources' must have at least two columns"),
  bad(msa_gibbs, list(pool, rook, total = NA), "argument", "total", whole("total", 0)),
  bad(msa_gibbs, list(pool, rook, total = 5.5), "argument", "total", whole("total", 0)),
  bad(msa_gibbs, list(pool, rook, total = -1), "argument", "total", whole("total", 0)),
  bad(msa_gibbs, list(pool, rook, total = 3e9), "argument", "total"),
  bad(msa_gibbs, list(pool, rook, total = 5, burnin = -1), "argument", "burnin", whole("burnin", 0)),
  bad(msa_gibbs, list(pool, rook, total = 5, burnin = 0, thin = 0), "argument", "thin", whole("thin", 1)),
  bad(msa_gibbs, list(pool, rook, total = 5, burnin = 0, thin = "2"), "argument", "thin"),
  bad(msa_gibbs, c(list(pool, rook, prior_scale = -1), short), "argument", "prior_scale", "'prior_scale' must be a single number at least 0"),
  bad(msa_gibbs, c(list(pool, rook, prior_scale = NaN), short), "argument", "prior_scale"),
  bad(msa_gibbs, c(list(pool, rook, prior_scale = 1:2), short), "argument", "prior_scale"),
  bad(msa_gibbs, c(list(pool, rook, contrib_prior = 1), short), "argument", "contrib_prior",
      "'contrib_prior' must be NULL or 2 numbers at least 0, one per source"),
  bad(msa_gibbs, c(list(pool, rook, contrib_prior = c(-1, 1)), short), "argument", "contrib_prior"),
  bad(msa_gibbs, c(list(pool, rook, contrib_prior = c(NA, 1)), short), "argument", "contrib_prior"),
  bad(msa_gibbs, c(list(pool, rook, contrib_prior = c("a", "b")), short), "argument", "contrib_prior"),
  bad(msa_gibbs, c(list(pool, rook, start = "west"), short), "argument", "start",
      "'start' must be \"random\", \"equal\" or a source"),
  bad(msa_gibbs, c(list(pool, rook, start = 0), short), "argument", "start"),
  bad(msa_gibbs, c(list(pool, rook, start = NA_character_), short), "argument", "start"),
  bad(msa_gibbs, c(list(pool, rook, start = c(1, 2)), short), "argument", "start"),
  bad(msa_gibbs, c(list(pool, rook, continue_from = list(draws = 1)), short), "argument", "continue_from",
      "'continue_from' must be a result of msa_gibbs\\(\\)"),
  bad(msa_gibbs, c(list(c(pool, c = 1), rbind(rook, c = 1), continue_from = fit), short),
      "argument", "continue_from", "same haplotypes and sources"),
  bad(msa_gibbs, c(list(pool, rook, trace_prefix = c("a", "b")), short), "argument", "trace_prefix", string("trace_prefix")),
  bad(msa_gibbs, c(list(pool, rook, trace_prefix = NA_character_), short), "argument", "trace_prefix", string("trace_prefix")),
  bad(msa_gibbs, c(list(pool, rook, trace_prefix = ""), short), "argument", "trace_prefix", string("trace_prefix")),
  bad(msa_gibbs, c(list(pool, rook, trace_prefix = file.path(tempdir(), "none", "x")), short),
      "argument", "trace_prefix", "the directory of 'trace_prefix' does not exist"),
  bad(msa_gibbs, c(list(pool, rook, trace_prefix = paste0(long_prefix, "q")), short),
      "argument", "trace_prefix", "'trace_prefix' is too long"),
  bad(msa_gibbs, c(list(pool, rook, print_every = 0.5), short), "argument", "print_every"),

  # Gibbs sampler: runs it refuses, with its own messages.
  bad(msa_gibbs, c(list(rep(1, 101), matrix(1, 101, 2)), short), "sampler", NA,
      "# haplotypes (101) exceeds maximum (100)", fixed = TRUE),
  bad(msa_gibbs, c(list(c(0, 0), matrix(0, 2, 2)), short), "sampler", NA,
      "Can't do Gibbs with all-missing loci ...", fixed = TRUE),
  bad(msa_gibbs, c(list(pool, rook, start = 3), short), "sampler", NA,
      "startfval must be between 0 and R", draws_first = TRUE),
  bad(msa_gibbs, c(list(pool, rook, trace_prefix = blocked), short), "sampler", NA,
      "cannot create trace file"),

  # Gibbs sampler: summaries.
  bad(summary, list(fit, level = 1.5), "argument", "level", level),
  bad(summary, list(fit, level = NaN), "argument", "level", level),
  bad(summary, list(fit, level = "a"), "argument", "level", level),
  bad(summary, list(no_draws), "argument", "object", "'object' holds no recorded draws"),
  bad(summary, list(structure(list(), class = "msa_gibbs")), "argument", "object",
      "'object' must be a result of msa_gibbs\\(\\)"),

  # CODA files.
  bad(msa_write_coda, list(c(draws), tempfile()), "argument", "x",
      "'x' must be a fit of msa_bayes\\(\\), a run of msa_gibbs\\(\\) or a numeric matrix"),
  bad(msa_write_coda, list(matrix("a", 3, 3), tempfile()), "argument", "x"),
  bad(msa_write_coda, list(as.data.frame(draws), tempfile()), "argument", "x"),
  bad(msa_write_coda, list(cut_run, tempfile()), "argument", "x",
      "'x' must be a result of msa_gibbs\\(\\) with its draws"),
  bad(msa_write_coda, list(draws, c("a", "b")), "argument", "base", string("base")),
  bad(msa_write_coda, list(draws, NA_character_), "argument", "base", string("base")),
  bad(msa_write_coda, list(draws, ""), "argument", "base", string("base")),
  bad(msa_write_coda, list(draws, file.path(tempdir(), "none", "x")), "argument", "base",
      "the directory of 'base' does not exist"),
  bad(msa_write_coda, list(unclass(coda_fit), coda_base), "argument", "x"),
  bad(msa_write_coda, list(coda_fit, c(coda_base, coda_base)), "argument", "base", string("base")),
  bad(msa_write_coda, list(structure(list(contributions = list(), frequencies = list()),
                                     class = "msa_bayes"), coda_base), "argument", "x",
      "'x' must be a result of msa_bayes()", fixed = TRUE),
  bad(msa_write_coda, list(one_short, coda_base), "argument", "x",
      "the fit's frequencies must be a coda::mcmc.list of one chain per chain of the fit",
      fixed = TRUE),
  bad(msa_write_coda, list(wrong_width, coda_base), "argument", "x",
      "the fit's frequencies must be numeric, 12 per draw", fixed = TRUE),
  bad(msa_write_coda, list(text_draws, coda_base), "argument", "x",
      "the fit's contributions must be numeric, 4 per draw", fixed = TRUE),
  bad(msa_write_coda, list(coda_fit, file.path(tempfile("missing"), "fit")), "argument", "base",
      "the directory of 'base' does not exist"),

  # Bayesian fits.
  bad(msa_bayes, bayes(data = unclass(d)), "argument", "data", "'data' must be an msa_data object"),
  bad(msa_bayes, bayes(data = as_msa_data(c(1, 2), d$sources)), "argument", "data", "one row per haplotype"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, c(d$sources))), "argument", "data",
      "'data' must hold the pool counts \\(a vector, or a matrix with a column per pool\\)"),
  bad(msa_bayes, bayes(data = as_msa_data(array(1L, c(3, 1, 1)), d$sources)), "argument",
      "data", "'data' must hold the pool counts"),
  bad(msa_bayes, bayes(data = as_msa_data(matrix(1L, 2, 2), d$sources)), "argument", "data",
      "one row per haplotype"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, d$sources[, 1, drop = FALSE])),
      "data", "data", "'data' must have at least 2 sources"),
  bad(msa_bayes, bayes(data = as_msa_data(matrix(1L, 3, 0), d$sources)),
      "data", "data", "'data' must have at least 1 pool"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, cbind(d$sources, empty = 0L))),
      "data", "data", "every source of 'data' must have a sample"),
  bad(msa_bayes, bayes(data = as_msa_data(c(a = -1L, b = 3L, c = 2L), d$sources)),
      "argument", "data", "'data\\$pool' must hold counts"),
  bad(msa_bayes, bayes(data = as_msa_data(c(a = 1.5, b = 3, c = 2), d$sources)),
      "argument", "data", "'data\\$pool' must hold counts"),
  bad(msa_bayes, bayes(data = as_msa_data(d$pool, `[<-`(d$sources, 2, 1, NA))),
      "argument", "data", "'data\\$sources' must hold counts"),
  bad(msa_bayes, bayes(data = as_msa_data(integer(0), matrix(0L, 0, 2))),
      "data", "data", "'data' must have at least 1 haplotype"),
  bad(msa_bayes, bayes(chains = 0), "argument", "chains", whole("chains", 1)),
  bad(msa_bayes, bayes(chains = 1.5), "argument", "chains", whole("chains", 1)),
  bad(msa_bayes, bayes(burnin = -1), "argument", "burnin", whole("burnin", 0)),
  bad(msa_bayes, bayes(draws = 0), "argument", "draws", whole("draws", 1)),
  bad(msa_bayes, bayes(draws = c(5, 6)), "argument", "draws", whole("draws", 1)),
  bad(msa_bayes, bayes(thin = 0), "argument", "thin", whole("thin", 1)),
  bad(msa_bayes, bayes(prior_scale = 0), "argument", "prior_scale", positive),
  bad(msa_bayes, bayes(prior_scale = Inf), "argument", "prior_scale", positive),
  bad(msa_bayes, bayes(prior_scale = "1"), "argument", "prior_scale", positive),
  bad(msa_bayes, bayes(contrib_prior = c(1, 1, 1)), "argument", "contrib_prior",
      "'contrib_prior' must be NULL or 2 positive numbers, one per source"),
  bad(msa_bayes, bayes(contrib_prior = c(1, 0)), "argument", "contrib_prior"),
  bad(msa_bayes, bayes(contrib_prior = c(1, NA)), "argument", "contrib_prior"),
  bad(msa_bayes, bayes(contrib_prior = structure(list(shape = -1, rate = 1),
                                                 class = "msa_hierarchical")),
      "argument", "contrib_prior", "made by msa_hierarchical\\(\\) with a positive shape and rate"),
  bad(msa_bayes, bayes(contrib_prior = structure(list(), class = "msa_hierarchical")),
      "argument", "contrib_prior", "made by msa_hierarchical"),
  bad(msa_bayes, bayes(model = "partial"), "argument", "model",
      "'model' must be one of \"full\", \"conditional\""),
  bad(msa_bayes, bayes(model = NA), "argument", "model"),
  bad(msa_bayes, bayes(keep_frequencies = NA), "argument", "keep_frequencies",
      "'keep_frequencies' must be TRUE or FALSE"),
  bad(msa_bayes, bayes(keep_frequencies = "yes"), "argument", "keep_frequencies"),
  bad(msa_hierarchical, list(shape = 0), "argument", "shape",
      "'shape' must be a single number greater than 0"),
  bad(msa_hierarchical, list(shape = "2"), "argument", "shape"),
  bad(msa_hierarchical, list(rate = Inf), "argument", "rate",
      "'rate' must be a single number greater than 0"),
  bad(msa_hierarchical, list(rate = c(1, 2)), "argument", "rate"),
  bad(msa_bayes, bayes(seed = "x"), "argument", "seed", "'seed' must be NULL or a single whole number"),
  bad(msa_bayes, bayes(seed = 1.5), "argument", "seed"),
  bad(msa_bayes, bayes(cores = 0), "argument", "cores", whole("cores", 1)),
  bad(msa_bayes, bayes(cl = list()), "argument", "cl", "'cl' must be a cluster"),
  bad(msa_bayes, bayes(cores = 2, cl = fake_cluster), "argument", "cl", "either 'cores' or 'cl'"),
  bad(msa_bayes, bayes(progress = NA), "argument", "progress", "'progress' must be TRUE or FALSE"),
  bad(msa_bayes, bayes(trace_prefix = c("a", "b")), "argument", "trace_prefix", string("trace_prefix")),
  bad(msa_bayes, bayes(trace_prefix = file.path(tempdir(), "no-such-dir", "t")),
      "argument", "trace_prefix", "directory of 'trace_prefix' does not exist"),
  bad(msa_bayes, bayes(trace_prefix = long_prefix), "argument", "trace_prefix",
      "'trace_prefix' is too long"),
  bad(msa_bayes, bayes(thin = 2^30, trace_prefix = file.path(tempdir(), "big")),
      "argument", "draws", "with trace files keeps at most 2147483647 sweeps"),
  bad(msa_bayes, bayes(threads = 0), "argument", "threads", threads_range),
  bad(msa_bayes, bayes(threads = NA), "argument", "threads", threads_range),
  bad(msa_bayes, bayes(threads = 1e6), "argument", "threads", threads_range),
  bad(msa_bayes, bayes(threads = 2.5), "argument", "threads", threads_range),
  bad(msa_bayes, bayes(threads = "2"), "argument", "threads", threads_range),
  bad(update, list(sampled_fit, draws = 1, thin = 3, progress = FALSE), "argument", "thin",
      "update() for a Bayesian fit cannot change 'thin': it continues the chains", fixed = TRUE),
  bad(update, list(sampled_fit, draws = 1, model = "conditional", progress = FALSE),
      "argument", "model", "cannot change 'model'"),
  bad(update, list(sampled_fit, draws = 1, data = small_data(), progress = FALSE),
      "argument", "data", "cannot change 'data'"),
  bad(update, list(sampled_fit, draws = 1, chains = 8, progress = FALSE),
      "argument", "chains", "cannot change 'chains'"),
  bad(update, list(sampled_fit, draws = 1, burnin = 10, progress = FALSE),
      "argument", "burnin", "cannot change 'burnin'"),
  bad(update, list(sampled_fit, draws = 1, seed = 2, progress = FALSE),
      "argument", "seed", "cannot change 'seed'"),
  bad(update, list(sampled_fit, draws = 1, drawz = 5, progress = FALSE), "argument", "drawz",
      "'drawz' is not an argument of update() for a Bayesian fit: it takes only 'draws', 'progress', 'cores', 'cl'",
      fixed = TRUE),
  bad(update, list(sampled_fit, 1, FALSE, 1L, NULL, 7), "argument", "...",
      "was given an argument too many"),
  bad(update, list(sampled_fit, progress = FALSE), "argument", "draws", "'draws' must be given"),
  bad(update, list(sampled_fit, draws = 0, progress = FALSE), "argument", "draws", whole("draws", 1)),
  bad(update, list(sampled_fit, draws = NA, progress = FALSE), "argument", "draws"),
  bad(update, list(sampled_fit, draws = 1, cores = 0, progress = FALSE), "argument", "cores"),
  bad(update, list(sampled_fit, draws = 1, cl = list(), progress = FALSE), "argument", "cl"),
  bad(update, list(sampled_fit, draws = 1, progress = NA), "argument", "progress"),
  bad(update, list(damaged(function(f) { f$last <- f$last[1]; f }), draws = 1, progress = FALSE),
      "argument", "object", "'object' must be a result of msa_bayes"),
  bad(update, list(damaged(function(f) { f$settings <- NULL; f }), draws = 1, progress = FALSE),
      "argument", "object", "'object' must be a result of msa_bayes\\(\\)$"),
  bad(update, list(damaged(function(f) { f$data <- NULL; f }), draws = 1, progress = FALSE),
      "argument", "object", "'object' must be a result of msa_bayes\\(\\)$"),
  bad(update, list(damaged(function(f) { f$assignment <- f$assignment[-1, , , drop = FALSE]; f }),
                   draws = 1, progress = FALSE),
      "argument", "object", "its assignment probabilities do not fit its data"),
  bad(update, list(damaged(function(f) { f$acceptance <- NULL; f }), draws = 1, progress = FALSE),
      "argument", "object", "its acceptance rates are not one row of two per chain"),
  bad(update, list(damaged(function(f) { f$settings$model <- "other"; f }), draws = 1,
                   progress = FALSE),
      "argument", "object", "its model is neither"),
  bad(update, list(damaged(function(f) { f$settings$contrib_prior <- msa_hierarchical(); f }),
                   draws = 1, progress = FALSE),
      "argument", "object", "the last state of chain 1 does not fit its data"),
  bad(update, list(damaged(function(f) { f$settings$thin <- 0; f }), draws = 1, progress = FALSE),
      "argument", "object", "its thinning is not a whole number of at least 1"),
  bad(update, list(damaged(function(f) { f$last[[2]]$theta <- NULL; f }), draws = 1, progress = FALSE),
      "argument", "object", "the last state of chain 2 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$q <- f$last[[1]]$q[-1]; f }),
                   draws = 1, progress = FALSE),
      "argument", "object", "the last state of chain 1 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$theta[1] <- NA; f }), draws = 1, progress = FALSE),
      "argument", "object", "the last state of chain 1 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$seed <- 1:3; f }), draws = 1, progress = FALSE),
      "argument", "object", "the last state of chain 1 does not fit its data"),
  bad(update, list(damaged(function(f) { f$last[[1]]$sweeps <- NULL; f }), draws = 1, progress = FALSE),
      "argument", "object", "the last state of chain 1 does not fit its data"),
  bad(summary, list(sampled_fit, level = 0), "argument", "level", level),
  bad(summary, list(sampled_fit, level = 1), "argument", "level", level),
  bad(summary, list(sampled_fit, level = 1.5), "argument", "level", level),
  bad(summary, list(sampled_fit, level = NA_real_), "argument", "level", level),
  bad(summary, list(sampled_fit, level = "a"), "argument", "level", level),
  bad(summary, list(structure(list(), class = "msa_bayes")), "argument", "object",
      "'object' must be a result of msa_bayes"),
  bad(summary, list(damaged(function(f) { f$contributions <- NULL; f })), "argument", "object"),
  bad(coef, list(structure(list(), class = "msa_bayes")), "argument", "object",
      "'object' must be a result of msa_bayes"),
  bad(confint, list(damaged(function(f) { f$last <- NULL; f })), "argument", "object"),
  bad(confint, list(sampled_fit, level = 1.5), "argument", "level", level),
  bad(confint, list(sampled_fit, level = c(0.5, 0.9)), "argument", "level", level),
  bad(plot, list(sampled_fit, level = 2), "argument", "level", level),
  bad(plot, list(sampled_fit, truth = c(0.5, 0.5, 0.5)), "argument", "truth",
      "'truth' must hold one number per source"),
  bad(plot, list(sampled_fit, truth = c(a = 0.5, b = 0.5)), "argument", "truth",
      "names of 'truth' must be the names of the sources"),
  bad(plot, list(structure(list(), class = "msa_bayes")), "argument", "x",
      "'x' must be a result of msa_bayes\\(\\)"),
  bad(coda::as.mcmc.list, list(sampled_fit, "other"), "argument", "what",
      "'what' must be one of \"contributions\", \"frequencies\", \"hyper\""),
  bad(coda::as.mcmc.list, list(sampled_fit, "frequencies"), "argument", "what",
      "did not keep the draws of the frequencies"),
  bad(coda::as.mcmc.list, list(sampled_fit, "hyper"), "argument", "what",
      "no draws of the hyperparameters"),
  bad(contribution_draws, list(unclass(sampled_fit)), "argument", "fit",
      "'fit' must be a result of msa_bayes"),
  bad(contribution_draws, list(missing_draw), "argument", "fit",
      "the contributions of 'fit' must be numbers, none of them missing"),
  bad(as.data.frame, list(damaged(function(f) { f$last <- NULL; f })), "argument", "x"),
  bad(coda::as.mcmc.list, list(damaged(function(f) { f$last <- NULL; f })), "argument", "x",
      "'x' must be a result of msa_bayes"),

  # Functions of a fit.
  bad(msa_assign, list(unclass(assign_fit)), "argument", "fit", "must be a fit of class \"msa_bayes\""),
  bad(msa_assign, list(narrow_assignment), "argument", "fit", "do not match its data"),
  bad(msa_assign, list(missing_assignment), "argument", "fit", "do not match its data"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s", "e"), B = c("e", "w"))), "argument", "groups",
      "source 'e' is in more than one group \\(A, B\\)"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s"), B = "e")), "argument", "groups",
      "source 'w' is in no group"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s", "e", "w"), B = character())), "argument", "groups",
      "group 'B' has no sources"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s", "x"), B = c("e", "w"))), "argument", "groups",
      "'x' in group 'A' is not a source"),
  bad(msa_groups, list(groups_fit, list(c("n", "s"), c("e", "w"))), "argument", "groups",
      "must be a named list"),
  bad(msa_groups, list(groups_fit, list(A = c("n", "s"), A = c("e", "w"))), "argument", "groups",
      "duplicated group name 'A'"),
  bad(msa_groups, list(groups_fit, c("A", "B", "A")), "argument", "groups",
      "'groups' gives 3 labels for 4 sources"),
  bad(msa_groups, list(groups_fit, c("A", "B", NA, "B")), "argument", "groups",
      "source 's' has no group"),
  bad(msa_groups, list(groups_fit, c(n = "A", e = "B", s = "A", z = "B")), "argument", "groups",
      "'z' in 'groups' is not a source"),
  bad(msa_groups, list(groups_fit, 1:4), "argument", "groups", "must be a named list"),
  bad(msa_groups, list(groups_fit, two_groups, level = 0), "argument", "level", level),
  bad(msa_groups, list(groups_fit, two_groups, level = 1), "argument", "level", level),
  bad(msa_groups, list(groups_fit, two_groups, level = NA_real_), "argument", "level", level),
  bad(msa_groups, list(groups_fit, two_groups, level = "0.9"), "argument", "level", level),
  bad(msa_groups, list(groups_fit, two_groups, level = c(0.5, 0.9)), "argument", "level", level),
  bad(msa_groups, list(unclass(groups_fit), two_groups), "argument", "fit",
      "must be a fit of class \"msa_bayes\""),
  bad(msa_groups, list(missing_draw, list(A = "x", B = "y")), "argument", "fit",
      "the contributions of 'fit' must be numbers"),

  # Destinations of the sources.
  bad(msa_destinations, list(two_pools, c(1, 2, 3)), "argument", "pool_sizes",
      "'pool_sizes' must hold one size per pool, 2"),
  bad(msa_destinations, list(two_pools, c(1, 0)), "argument", "pool_sizes",
      "must hold positive finite numbers"),
  bad(msa_destinations, list(two_pools, c(1, NA)), "argument", "pool_sizes",
      "must hold positive finite numbers"),
  bad(msa_destinations, list(two_pools, c(P = 1, R = 2)), "argument", "pool_sizes",
      "must be named by the pools of the fit: P, Q"),
  bad(msa_destinations, list(two_pools, c(P = 1, P = 2)), "argument", "pool_sizes",
      "must be named by the pools"),
  bad(msa_destinations, list(two_pools, "100"), "argument", "pool_sizes",
      "must be a numeric vector or matrix"),
  bad(msa_destinations, list(two_pools, list(1, 2)), "argument", "pool_sizes"),
  bad(msa_destinations, list(two_pools, matrix(1, 9, 2)), "argument", "pool_sizes",
      "one row per draw of the fit \\(10\\), not 9 x 2"),
  bad(msa_destinations, list(two_pools, matrix(1, 10, 3)), "argument", "pool_sizes",
      "one column per pool \\(2\\)"),
  bad(msa_destinations, list(two_pools, c(1, 2), level = 1), "argument", "level", level),
  bad(msa_destinations, list(unclass(two_pools), c(1, 2)), "argument", "fit"),

  # Estimates.
  bad(msa_estimates, list(sampled_fit, level = 0), "argument", "level", level),
  bad(msa_estimates, list(sampled_fit, level = NA_real_), "argument", "level", level),
  bad(msa_estimates, list(sampled_fit, level = c(0.5, 0.9)), "argument", "level", level),
  bad(msa_estimates, list(list()), "argument", "fit",
      "msa_estimates\\(\\) has no method for an object of class 'list'"),
  bad(msa_estimates, list(structure(list(), class = "msa_bayes")), "argument", "fit",
      "'fit' must be a result of msa_bayes\\(\\)")
)

test_that("every bad argument of the sampling functions is refused with its error", {
  expect_bad_cases(cases)
  # A refused write leaves no file behind, and a refused trace prefix
  # neither.
  expect_length(list.files(dirname(coda_base), basename(coda_base)), 0)
  expect_length(list.files(tempdir(), paste0("^", basename(long_prefix))), 0)
})

test_that("refused arguments of the sampling functions leave the generator untouched", {
  # A refusal comes before the first random number; msa_bayes() and update()
  # put the session's generator back also when a chain refuses to run.
  expect_generator_untouched(cases)
})
