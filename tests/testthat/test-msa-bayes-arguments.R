# msa_bayes() and update() refuse what they cannot run, naming the argument.

test_that("bad arguments of msa_bayes are refused with their reason", {
  d <- small_data()
  cases <- list(
    list(list(data = unclass(d)), "'data' must be an msa_data object"),
    list(list(data = as_msa_data(c(1, 2), d$sources)), "one row per haplotype"),
    list(list(data = as_msa_data(d$pool, d$sources[, 1, drop = FALSE])),
         "between 2 and 100 sources"),
    list(list(data = as_msa_data(d$pool, cbind(d$sources, empty = 0L))),
         "every source of 'data' must have a sample"),
    list(list(data = as_msa_data(c(a = -1L, b = 3L, c = 2L), d$sources)),
         "must not be negative"),
    list(list(data = as_msa_data(c(a = 1.5, b = 3, c = 2), d$sources)),
         "'data\\$pool' must be a vector of whole numbers"),
    list(list(chains = 0), "'chains' must be at least 1"),
    list(list(chains = 1.5), "'chains' must be a single whole number"),
    list(list(burnin = -1), "'burnin' must be at least 0"),
    list(list(draws = 0), "'draws' must be at least 1"),
    list(list(draws = c(5, 6)), "'draws' must be a single whole number"),
    list(list(thin = 0), "'thin' must be at least 1"),
    list(list(prior_scale = 0), "'prior_scale' must be a positive number"),
    list(list(prior_scale = Inf), "'prior_scale' must be a positive number"),
    list(list(prior_scale = "1"), "'prior_scale' must be a single number"),
    list(list(contrib_prior = c(1, 1, 1)), "'contrib_prior' must be NULL or 2 positive"),
    list(list(contrib_prior = c(1, 0)), "'contrib_prior' must be NULL or 2 positive"),
    list(list(contrib_prior = c(1, NA)), "'contrib_prior' must be NULL or 2 positive"),
    list(list(seed = "x"), "'seed' must be NULL or a single whole number"),
    list(list(seed = 1.5), "'seed' must be NULL or a single whole number"),
    list(list(cores = 0), "'cores' must be at least 1"),
    list(list(cl = list()), "'cl' must be a cluster"),
    list(list(progress = NA), "'progress' must be TRUE or FALSE"),
    list(list(trace_prefix = c("a", "b")), "'trace_prefix' must be a single string"),
    list(list(trace_prefix = file.path(tempdir(), "no-such-dir", "t")),
         "directory of 'trace_prefix' does not exist"),
    list(list(trace_prefix = file.path(tempdir(), strrep("p", 100))),
         "'trace_prefix' is too long"),
    list(list(thin = 2^30, trace_prefix = file.path(tempdir(), "big")),
         "with trace files runs at most 2147483647 sweeps")
  )
  for (case in cases) {
    args <- list(data = d, burnin = 2, draws = 2, seed = 1, progress = FALSE)
    args[names(case[[1]])] <- case[[1]]
    expect_error(do.call(msa_bayes, args), case[[2]], info = case[[2]])
  }
})

test_that("a cluster together with several cores is refused", {
  cl <- structure(list(), class = c("SOCKcluster", "cluster"))
  expect_error(fast_fit(small_data(), draws = 2, seed = 1, cores = 2, cl = cl),
               "either 'cores' or 'cl'")
})

test_that("bad arguments of update and summary are refused", {
  fit <- fast_fit(small_data(), burnin = 2, draws = 3, seed = 1)
  expect_error(update(fit, progress = FALSE), "'draws' must be given")
  expect_error(update(fit, draws = 0, progress = FALSE), "'draws' must be at least 1")
  broken <- fit
  broken$last <- broken$last[1]
  expect_error(update(broken, draws = 1, progress = FALSE),
               "'object' must be a result of msa_bayes")
  for (level in list(0, 1, 1.5, NA_real_, "a")) {
    expect_error(summary(fit, level = level), "'level' must be", info = format(level))
  }
})
