# A fit built by hand: chains of 25 draws for 3 sources and 4 haplotypes,
# recorded after a burn-in of 100 with thinning 2, with its frequencies.
hand_fit <- function(chains = 2L, draws = 25L, R = 3L, H = 4L) {
  set.seed(chains * 100 + draws)
  sources <- matrix(1L, H, R, dimnames = list(haplotype = paste0("H", seq_len(H)),
                                              source = paste0("S", seq_len(R))))
  fit <- random_fit(as_msa_data(stats::setNames(rep(1L, H), rownames(sources)),
                                sources),
                    chains = chains, draws = draws, burnin = 100, thin = 2,
                    frequencies = TRUE)
  fit
}

# The single-precision numbers nearest to x, as doubles.
as_single <- function(x) {
  rounded <- readBin(writeBin(as.double(x), raw(), size = 4), "double",
                     size = 4, n = length(x))
  attributes(rounded) <- attributes(x)
  rounded
}

# Values read back from CODA files are those written: the same float for a
# float (as the sampler's draws are), the same double for any other.
expect_reads_back <- function(read, values) {
  single <- as_single(values) == values
  expect_identical(ifelse(single, as_single(read), read), values)
}

read_back <- function(files, k) {
  coda::read.coda(files[2 * k], files[2 * k - 1], quiet = TRUE)
}

test_that("each chain is written as its own pair of CODA files, its variables named", {
  fit <- hand_fit()
  base <- tempfile("fit")
  files <- msa_write_coda(fit, base)
  expect_identical(files, paste0(base, rep(c("_chain1", "_chain2"), each = 2),
                                 c(".ind", ".out")))
  names <- c(sprintf("contribution[S%d]", 1:3),
             sprintf("frequency[S%d,H%d]", rep(1:3, each = 4), 1:4))
  for (k in 1:2) {
    x <- read_back(files, k)
    expected <- cbind(unclass(fit$contributions[[k]]), unclass(fit$frequencies[[k]]))
    expect_identical(coda::varnames(x), names)
    expect_equal(coda::niter(x), 25)
    # Contributions first, then the frequencies source after source.
    expect_identical(unname(unclass(x))[, ], unname(expected))
  }
})

test_that("the names carry pools and sources, made safe, and what the fit holds", {
  sources <- matrix(c(3L, 1L, 0L, 2L, 2L, 1L), 3,
                    dimnames = list(haplotype = c("h 1", "h-2", "h.3"),
                                    source = c("NW Florida", "Brazil (Bahia)")))
  pools <- cbind(`pool A` = c(1L, 2L, 0L), `pool,B` = c(0L, 1L, 4L))
  d <- pools_data(pools, sources)
  cases <- list(
    list(fit = random_fit(d, chains = 1, draws = 3),
         names = c("contribution[pool_A,NW_Florida]",
                   "contribution[pool_A,Brazil__Bahia_]",
                   "contribution[pool_B,NW_Florida]",
                   "contribution[pool_B,Brazil__Bahia_]")),
    list(fit = fast_fit(d, chains = 1, burnin = 2, draws = 3, seed = 1,
                        contrib_prior = msa_hierarchical(),
                        keep_frequencies = TRUE),
         names = c("contribution[pool_A,NW_Florida]",
                   "contribution[pool_A,Brazil__Bahia_]",
                   "contribution[pool_B,NW_Florida]",
                   "contribution[pool_B,Brazil__Bahia_]",
                   "frequency[NW_Florida,h_1]", "frequency[NW_Florida,h_2]",
                   "frequency[NW_Florida,h.3]", "frequency[Brazil__Bahia_,h_1]",
                   "frequency[Brazil__Bahia_,h_2]", "frequency[Brazil__Bahia_,h.3]",
                   "concentration", "mean[NW_Florida]", "mean[Brazil__Bahia_]")),
    list(fit = fast_fit(as_msa_data(stats::setNames(pools[, 1], rownames(sources)),
                                    sources), chains = 1, burnin = 2, draws = 3, seed = 1),
         names = c("contribution[NW_Florida]", "contribution[Brazil__Bahia_]")))
  for (case in cases) {
    files <- msa_write_coda(case$fit, tempfile("named"))
    x <- read_back(files, 1)
    expect_identical(coda::varnames(x), case$names)
    values <- cbind(unclass(case$fit$contributions[[1]]),
                    if (!is.null(case$fit$frequencies)) unclass(case$fit$frequencies[[1]]),
                    if (!is.null(case$fit$hyper)) unclass(case$fit$hyper[[1]]))
    expect_reads_back(unname(unclass(x))[, ], unname(values))
  }
})

test_that("a fit of one chain and one draw is written", {
  fit <- hand_fit(chains = 1L, draws = 1L, R = 2L, H = 1L)
  base <- tempfile("fit")
  files <- msa_write_coda(fit, base)
  expect_identical(files, paste0(base, "_chain1", c(".ind", ".out")))
  expect_identical(readLines(files[1]),
                   c("contribution[S1] 1 1", "contribution[S2] 2 2",
                     "frequency[S1,H1] 3 3", "frequency[S2,H1] 4 4"))
  lines <- readLines(files[2])
  expect_true(all(startsWith(lines, "1 ")))
  expect_identical(as.numeric(substring(lines, 3)),
                   c(fit$contributions[[1]], fit$frequencies[[1]]))
})

test_that("a matrix is written with its column names, or the writer's var<v>", {
  plain <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3), nrow = 3)
  files <- msa_write_coda(plain, tempfile("plain"))
  expect_identical(readLines(files[1]), c("var1 1 3", "var2 4 6"))
  named <- plain
  colnames(named) <- c("a b", "a_b")
  files <- msa_write_coda(named, tempfile("named"))
  expect_identical(coda::varnames(read_back(files, 1)), c("a_b", "a_b_1"))
})

test_that("a run of msa_gibbs is written as one pair of files in the sampler's layout", {
  set.seed(4)
  run <- msa_gibbs(c(a = 4, b = 3, c = 2), matrix(c(6, 2, 1, 1, 3, 5), 3, 2),
                   total = 7, burnin = 2, thin = 2)
  base <- tempfile("run")
  files <- msa_write_coda(run, base)
  expect_identical(files, paste0(base, c(".ind", ".out")))
  x <- coda::read.coda(files[2], files[1], quiet = TRUE)
  expect_identical(coda::varnames(x),
                   c("contribution[S1]", "contribution[S2]",
                     sprintf("frequency[S%d,%s]", rep(1:2, each = 3), c("a", "b", "c"))))
  expect_equal(coda::niter(x), 3)
  expect_identical(as_single(unname(as.matrix(x))), unname(run$draws))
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

test_that("the sampler's draws are written with nine digits and read back as the same floats", {
  # The sampler draws in single precision: its draws, tiny ones included,
  # are floats held as doubles.
  d <- as_msa_data(c(a = 3000L, b = 0L, c = 0L),
                   matrix(c(30L, 0L, 0L, 0L, 30L, 30L), 3, 2))
  fit <- fast_fit(d, chains = 2, burnin = 0, draws = 50, seed = 3,
                  keep_frequencies = TRUE)
  files <- msa_write_coda(fit, tempfile("floats"))
  for (k in 1:2) {
    values <- unname(cbind(unclass(fit$contributions[[k]]),
                           unclass(fit$frequencies[[k]])))
    expect_identical(as_single(values), values)
    if (k == 1) expect_lt(min(values), 5e-7)
    x <- read_back(files, k)
    expect_identical(as_single(unname(unclass(x))[, ]), values)
  }
  values <- sub("^[0-9]+ ", "", readLines(files[2]))
  significant <- sub("^0+", "", gsub("[.]", "", sub("e.*$", "", values)))
  expect_lte(max(nchar(significant)), 9)
})

test_that("a fit's chains are replaced together: one that cannot be written keeps every old file", {
  base <- tempfile("together")
  old <- msa_write_coda(hand_fit(), base)
  before <- lapply(old[1:3], readBin, what = "raw", n = 1e5)
  # The second chain's output file cannot be opened: a directory is there.
  unlink(old[4])
  dir.create(old[4])
  error <- expect_error(msa_write_coda(hand_fit(draws = 30L), base),
                        class = "brelmora_error_file")
  expect_identical(error$argument, "base")
  expect_identical(conditionMessage(error), paste0("Can't open output file ", old[4]))
  expect_identical(lapply(old[1:3], readBin, what = "raw", n = 1e5), before)
  expect_setequal(list.files(dirname(base), basename(base)), basename(old))
})
