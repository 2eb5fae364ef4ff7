# A fit of the msa_bayes shape, built by hand: two chains of 25 draws for 3
# sources and 4 haplotypes, recorded after a burn-in of 100 with thinning 2.
hand_fit <- function(chains = 2L, draws = 25L, R = 3L, H = 4L) {
  sources <- paste0("S", seq_len(R))
  haplotypes <- paste0("H", seq_len(H))
  one_chain <- function(k) {
    set.seed(k)
    contributions <- matrix(runif(draws * R), draws, R,
                            dimnames = list(NULL, sources))
    contributions <- contributions / rowSums(contributions)
    frequencies <- matrix(runif(draws * R * H) / H, draws, R * H,
                          dimnames = list(NULL, paste(rep(sources, each = H),
                                                      haplotypes, sep = ":")))
    list(coda::mcmc(contributions, start = 102, thin = 2),
         coda::mcmc(frequencies, start = 102, thin = 2))
  }
  parts <- lapply(seq_len(chains), one_chain)
  structure(list(
    contributions = coda::mcmc.list(lapply(parts, `[[`, 1)),
    frequencies = coda::mcmc.list(lapply(parts, `[[`, 2))),
    class = "msa_bayes")
}

test_that("each chain is written as its own pair of CODA files", {
  fit <- hand_fit()
  base <- tempfile("fit")
  files <- msa_write_coda(fit, base)
  expect_identical(files, paste0(base, rep(c("_chain1", "_chain2"), each = 2),
                                 c(".ind", ".out")))
  for (k in 1:2) {
    x <- coda::read.coda(files[2 * k], files[2 * k - 1], quiet = TRUE)
    expected <- cbind(as.matrix(fit$contributions[[k]]),
                      as.matrix(fit$frequencies[[k]]))
    expect_identical(coda::varnames(x), paste0("var", 1:15))
    expect_equal(coda::niter(x), 25)
    # Contributions first, then the frequencies source after source.
    expect_equal(unname(round(as.matrix(x), 6)), unname(round(expected, 6)),
                 tolerance = 0)
  }
})

test_that("a fit of one chain and one draw is written", {
  fit <- hand_fit(chains = 1L, draws = 1L, R = 2L, H = 1L)
  base <- tempfile("fit")
  files <- msa_write_coda(fit, base)
  expect_identical(files, paste0(base, "_chain1", c(".ind", ".out")))
  expect_identical(readLines(files[1]),
                   c("var1 1 1", "var2 2 2", "var3 3 3", "var4 4 4"))
  expect_identical(readLines(files[2]),
                   sprintf("1 %f", c(fit$contributions[[1]],
                                     fit$frequencies[[1]])))
})

test_that("a run of msa_gibbs is written as one pair of files in the sampler's layout", {
  set.seed(4)
  run <- msa_gibbs(c(a = 4, b = 3, c = 2), matrix(c(6, 2, 1, 1, 3, 5), 3, 2),
                   total = 7, burnin = 2, thin = 2)
  base <- tempfile("run")
  files <- msa_write_coda(run, base)
  expect_identical(files, paste0(base, c(".ind", ".out")))
  x <- coda::read.coda(files[2], files[1], quiet = TRUE)
  expect_identical(coda::varnames(x), paste0("var", 1:8))
  expect_equal(coda::niter(x), 3)
  expect_equal(unname(as.matrix(x)), unname(round(run$draws, 6)), tolerance = 0)
})

test_that("the names returned are those written, with ~ expanded", {
  with_temporary_home(function(home) {
    set.seed(5)
    run <- msa_gibbs(c(4, 3, 2), matrix(c(6, 2, 1, 1, 3, 5), 3, 2), total = 3,
                     burnin = 0)
    written <- list(fit = msa_write_coda(hand_fit(), "~/fit"),
                    run = msa_write_coda(run, "~/run"),
                    matrix = msa_write_coda(matrix(1:6 / 10, 3), "~/matrix"))
    expect_identical(written$fit, file.path(home, paste0("fit_chain", c(1, 1, 2, 2),
                                                         c(".ind", ".out"))))
    expect_identical(written$run, file.path(home, c("run.ind", "run.out")))
    expect_identical(written$matrix, file.path(home, c("matrix.ind", "matrix.out")))
    expect_setequal(list.files(home), basename(unlist(written)))
    expect_true(all(file.size(unlist(written)) > 0))
  })
})

test_that("a base name in a missing directory is refused, writing nothing", {
  base <- file.path(tempfile("missing"), "fit")
  expect_error(msa_write_coda(hand_fit(), base),
               "the directory of 'base' does not exist",
               class = "brelmora_error_argument")
})
