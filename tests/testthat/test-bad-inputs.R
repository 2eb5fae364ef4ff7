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

# draws_first: the refusal comes after random draws, by design of the
# sampler, which draws the rookery frequencies before it looks at the start.
bad <- function(fun, args, error, draws_first = FALSE) {
  list(fun = fun, args = args, error = error, draws_first = draws_first)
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
  bad(write_coda, list(draws, 2, 1, file.path(tempdir(), "none", "x")), "the directory of .* does not exist")
)

test_that("every bad argument of the exported functions is refused with its message", {
  for (case in cases) {
    label <- paste(deparse(case$args, width.cutoff = 100L)[1], "->", case$error)
    capture.output(expect_error(do.call(case$fun, case$args), case$error, label = label))
  }
})

test_that("refused arguments leave the generator untouched", {
  # A refusal comes before the first random number.
  set.seed(3)
  before <- .Random.seed
  for (case in cases) {
    if (case$draws_first) next
    try(capture.output(do.call(case$fun, case$args)), silent = TRUE)
  }
  expect_identical(.Random.seed, before)
})
