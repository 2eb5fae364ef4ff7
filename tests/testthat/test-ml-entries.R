# The .Call entries of the maximum-likelihood fits: wrong arguments are
# classed errors naming the argument, data that cannot be fitted are
# errors of kind data, and the good arguments run.

entry_pools <- matrix(c(4L, 3L, 2L), 3, 1)
entry_sources <- matrix(c(6L, 2L, 1L, 1L, 3L, 5L), 3, 2)

ml_entry <- function(name, args) {
  do.call(.Call, c(list(getNativeSymbolInfo(name, "brelmora")), unname(args)))
}

good_ml_arguments <- function() {
  fit <- ml_entry("ml_fit", list(entry_pools, entry_sources, 1L, NULL, 100L, 1e-8, 1L))
  list(
    ml_fit = list(pools = entry_pools, sources = entry_sources, full = 1L,
                  start = NULL, maxit = 100L, tol = 1e-8, se = 1L),
    ml_profile = list(pools = entry_pools, sources = entry_sources, full = 1L,
                      contributions = fit$contributions,
                      frequencies = fit$frequencies, loglik = fit$loglik,
                      cutoff = 3.84, which = 1:2, maxit = 100L, tol = 1e-8))
}

# entry, argument, bad value, kind, argument named
bad_ml_arguments <- list(
  list("ml_fit", "pools", c(4L, 3L, 2L), "argument", "pools"),
  list("ml_fit", "pools", matrix(c(4, 3, 2), 3, 1), "argument", "pools"),
  list("ml_fit", "pools", matrix(c(4L, NA, 2L), 3, 1), "argument", "pools"),
  list("ml_fit", "pools", matrix(c(4L, -3L, 2L), 3, 1), "argument", "pools"),
  list("ml_fit", "pools", matrix(integer(0), 0, 1), "argument", "pools"),
  list("ml_fit", "pools", matrix(c(4L, 3L), 2, 1), "argument", "sources"),
  list("ml_fit", "pools", matrix(0L, 3, 1), "data", "data"),
  list("ml_fit", "sources", entry_sources[, 1], "argument", "sources"),
  list("ml_fit", "full", TRUE, "argument", "full"),
  list("ml_fit", "start", c(0.5, 0.5, 0), "argument", "start"),
  list("ml_fit", "start", c(0.7, 0.7), "argument", "start"),
  list("ml_fit", "start", c(-0.5, 1.5), "argument", "start"),
  list("ml_fit", "start", c(NaN, 1), "argument", "start"),
  list("ml_fit", "maxit", 100, "argument", "maxit"),
  list("ml_fit", "maxit", 0L, "argument", "control"),
  list("ml_fit", "maxit", NA_integer_, "argument", "maxit"),
  list("ml_fit", "tol", 0, "argument", "control"),
  list("ml_fit", "tol", NA_real_, "argument", "control"),
  list("ml_fit", "tol", Inf, "argument", "control"),
  list("ml_fit", "tol", 1L, "argument", "tol"),
  list("ml_fit", "se", NA_integer_, "argument", "se"),
  list("ml_profile", "contributions", c(0.5, 0.6), "argument", "contributions"),
  list("ml_profile", "contributions", c(0.5, 0.5, 0), "argument", "contributions"),
  list("ml_profile", "frequencies", rep(0.5, 6), "argument", "frequencies"),
  list("ml_profile", "loglik", -Inf, "argument", "loglik"),
  list("ml_profile", "loglik", "a", "argument", "loglik"),
  list("ml_profile", "cutoff", 0, "argument", "cutoff"),
  list("ml_profile", "cutoff", NA_real_, "argument", "cutoff"),
  list("ml_profile", "which", 3L, "argument", "which"),
  list("ml_profile", "which", c(1L, NA), "argument", "which"),
  list("ml_profile", "which", 1, "argument", "which"),
  list("ml_profile", "maxit", -1L, "argument", "control"),
  list("ml_profile", "tol", -1, "argument", "control")
)

test_that("a wrong argument of an ML entry is a classed error naming it", {
  good <- good_ml_arguments()
  for (case in bad_ml_arguments) {
    args <- good[[case[[1]]]]
    args[case[[2]]] <- list(case[[3]])
    info <- paste(case[[1]], case[[2]], deparse(case[[3]]))
    err <- tryCatch(ml_entry(case[[1]], args), error = function(e) e)
    expect_identical(class(err), c(sprintf("brelmora_error_%s", case[[4]]), "brelmora_error",
                                   "error", "condition"), info = info)
    expect_identical(err$argument, case[[5]], info = info)
    expect_false(grepl("\n$", conditionMessage(err)), info = info)
  }
  for (entry in names(good)) expect_no_error(ml_entry(entry, good[[entry]]))
})

test_that("the conditional model refuses a pool haplotype that no source sample holds", {
  sources <- matrix(c(6L, 2L, 0L, 1L, 3L, 0L), 3, 2)
  err <- tryCatch(ml_entry("ml_fit", list(entry_pools, sources, 0L, NULL, 100L, 1e-8, 0L)),
                  error = function(e) e)
  expect_s3_class(err, "brelmora_error_data")
  expect_match(conditionMessage(err), "haplotype 3 is in a pool but in no source sample")
  # The full model explains it with the sources' frequencies.
  fit <- ml_entry("ml_fit", list(entry_pools, sources, 1L, NULL, 100L, 1e-8, 0L))
  expect_true(fit$converged)
  expect_gt(sum(fit$frequencies[3, ]), 0)
  expect_null(fit$vcov)
})
