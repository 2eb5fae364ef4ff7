# A small data set: two rookeries, three haplotypes.
pool <- c(5, 3, 2)
rook <- matrix(c(6, 3, 1, 1, 2, 7), 3, 2)
contrib <- c(0.6, 0.4)
freq <- matrix(c(0.6, 0.3, 0.1, 0.2, 0.2, 0.6), 3, 2)
plain <- c(contrib, freq)

# The mixed stock negative log-likelihood computed directly.
direct_nll <- function(contrib, freq, pool, rook) {
  -sum(pool * log(freq %*% contrib)) - sum(rook * log(freq))
}

test_that("the multinomial term with constants equals -dmultinom", {
  set.seed(8)
  for (i in 1:10) {
    H <- sample(1:8, 1)
    prob <- rgamma(H, 1)
    prob <- prob / sum(prob)
    count <- rpois(H, 4)
    # One rookery contributing everything makes the pool term the
    # multinomial term of the pool counts under prob.
    value <- mixstock_nll(c(1, prob), count, matrix(0, H, 1), full = TRUE,
                          pool_only = TRUE)
    expect_equal(value, -dmultinom(count, prob = prob, log = TRUE))
  }
  # A cell of probability zero and count zero is passed over.
  expect_equal(mixstock_nll(c(1, 0.5, 0, 0.5), c(2, 0, 1), matrix(0, 3, 1),
                            full = TRUE, pool_only = TRUE),
               -dmultinom(c(2, 0, 1), prob = c(0.5, 0, 0.5), log = TRUE))
})

test_that("both likelihood entries agree with the direct computation", {
  expected <- direct_nll(contrib, freq, pool, rook)
  expect_equal(mixstock_nll(plain, pool, rook), expected)
  expect_equal(mixstock_nll_plain(plain, pool, rook), expected)
  set.seed(12)
  for (i in 1:5) {
    R <- sample(1:6, 1)
    H <- sample(2:7, 1)
    f <- rgamma(R, 1)
    f <- f / sum(f)
    fr <- apply(matrix(rgamma(R * H, 1), H, R), 2, function(v) v / sum(v))
    fr <- matrix(fr, H, R)
    ps <- rpois(H, 10)
    rs <- matrix(rpois(R * H, 10), H, R)
    expect_equal(mixstock_nll(c(f, fr), ps, rs), direct_nll(f, fr, ps, rs))
    expect_equal(mixstock_nll_plain(c(f, fr), ps, rs), direct_nll(f, fr, ps, rs))
  }
})

test_that("an even split of two haplotypes gives 6 ln 2", {
  one <- matrix(1, 2, 2)
  expect_equal(mixstock_nll(rep(0.5, 6), c(1, 1), one), 6 * log(2))
  expect_equal(mixstock_nll_plain(rep(0.5, 6), c(1, 1), one), 6 * log(2))
})

test_that("the constants treat all rookery cells as one multinomial sample", {
  one <- matrix(1, 2, 2)
  difference <- mixstock_nll(rep(0.5, 6), c(1, 1), one, full = TRUE) -
    mixstock_nll(rep(0.5, 6), c(1, 1), one)
  # ln 1! + ln 1! - ln 2! for the pool, four ln 1! - ln 4! for the rookeries.
  expect_equal(difference, -log(2) - log(24))
  with_constants <- -dmultinom(pool, prob = freq %*% contrib, log = TRUE) -
    sum(rook * log(freq)) + sum(lfactorial(rook)) - lfactorial(sum(rook))
  expect_equal(mixstock_nll(plain, pool, rook, full = TRUE), with_constants)
})

test_that("the three layouts of par describe the same likelihood", {
  set.seed(30)
  q <- rnorm(1 + 2 * 2)
  as_plain <- c(coord_to_prop(q[1]), coord_to_prop(q[2:3]),
                coord_to_prop(q[4:5]))
  expect_equal(mixstock_nll(q, pool, rook, layout = "coordinates"),
               mixstock_nll(as_plain, pool, rook))
  x <- runif(5)
  as_plain <- c(frac_to_prop(x[1]), frac_to_prop(x[2:3]), frac_to_prop(x[4:5]))
  expect_equal(mixstock_nll(x, pool, rook, layout = "fractions"),
               mixstock_nll(as_plain, pool, rook))
  expect_equal(mixstock_nll(x, pool, rook, layout = "fractions", full = TRUE),
               mixstock_nll(as_plain, pool, rook, full = TRUE))
})

test_that("pool_only leaves the rookery term out", {
  expect_equal(mixstock_nll(plain, pool, rook, pool_only = TRUE),
               -sum(pool * log(freq %*% contrib)))
})

test_that("impossible data give an infinite negative log-likelihood", {
  zero_freq <- matrix(c(0.5, 0.5, 0, 0.2, 0.2, 0.6), 3, 2)
  expect_identical(mixstock_nll(c(1, 0, zero_freq), pool, rook), Inf)
  expect_identical(mixstock_nll_plain(c(0.5, 0.5, zero_freq), pool, rook), Inf)
})

test_that("numbers of rookeries or haplotypes outside 1 to 100 are refused", {
  too_many <- matrix(1, 1, 101)
  expect_error(mixstock_nll(rep(0.5, 202), 1, too_many),
               "number of rookeries \\(101\\) must lie between 1 and 100")
  expect_error(mixstock_nll_plain(rep(0.5, 202), 1, too_many),
               "number of rookeries \\(101\\) must lie between 1 and 100")
  expect_error(mixstock_nll(numeric(0), 1:2, matrix(0L, 2, 0)),
               "number of rookeries \\(0\\) must lie between 1 and 100")
  expect_error(mixstock_nll(numeric(0), 1:2, matrix(0L, 2, 0), layout = "coordinates"),
               "number of rookeries \\(0\\) must lie between 1 and 100")
  many_haplotypes <- matrix(1, 101, 1)
  expect_error(mixstock_nll(rep(0.01, 102), rep(1, 101), many_haplotypes),
               "number of haplotypes \\(101\\) must lie between 1 and 100")
  expect_error(mixstock_nll_plain(1, integer(0), matrix(0L, 0, 1)),
               "number of haplotypes \\(0\\) must lie between 1 and 100")
  # Sizes passed straight to the entries are refused before anything is
  # read from the short vectors.
  for (dims in list(c(1000L, 2L), c(2L, 1000L), c(-1L, 2L), c(2L, -5L))) {
    expect_error(.C("loglik2wrap", lik = double(1), double(1), dims[1],
                    dims[2], integer(1), integer(1), integer(0), 1L, 1L, 1L,
                    0L, 0L, PACKAGE = "brelmora"), "must lie between 1 and 100")
    expect_error(.C("loglik3wrap", lik = double(1), double(1), dims[1],
                    dims[2], integer(1), integer(1), integer(0), 0L,
                    PACKAGE = "brelmora"), "must lie between 1 and 100")
  }
})

test_that("likelihood functions check types and lengths before calling C", {
  expect_error(mixstock_nll(plain[-1], pool, rook), "'par' must have length 8, not 7")
  expect_error(mixstock_nll(plain, pool, rook, layout = "coordinates"),
               "'par' must have length 5, not 8")
  expect_error(mixstock_nll(plain, pool, c(rook)), "'rooksamp' must be a matrix")
  expect_error(mixstock_nll(plain, pool[-1], rook), "one row per haplotype")
  expect_error(mixstock_nll(plain, c(5, 3, 2.5), rook), "'poolsamp' must be a vector of whole numbers")
  expect_error(mixstock_nll(plain, c(5, NA, 2), rook), "'poolsamp' must be a vector of whole numbers")
  expect_error(mixstock_nll(plain, pool, rook, full = 1), "'full' must be TRUE or FALSE")
  expect_error(mixstock_nll_plain(plain, pool, rook, debug = "yes"), "'debug' must be TRUE or FALSE")
})

# Debug output: two rookeries, two haplotypes; rookery 0 has frequency 0 and
# count 0 for haplotype 0, a cell that the likelihood passes over.
dbg_par <- c(0.4, 0.6, 0, 1, 0.5, 0.5)
dbg_pool <- c(1, 3)
dbg_rook <- matrix(c(0, 4, 2, 2), 2, 2)
f6 <- function(x) sprintf("%f", x)
pool_lines <- c(
  paste("mlik: 0", f6(-log(0.3)), "1.000000", f6(log(0.3))),
  paste("mlik: 1", f6(-log(0.3) - 3 * log(0.7)), "3.000000", f6(log(0.7))),
  paste("full mlik:", f6(-log(0.3) - 3 * log(0.7))))
pool_term <- -log(0.3) - 3 * log(0.7)
# The listing of the parameter and count cells that precedes the terms.
cell_lines <- c("LL2W: 0.000000 0.000000", "LL2W: 1.000000 4.000000",
                "LL2W: 0.500000 2.000000", "LL2W: 0.500000 2.000000",
                "LL2W: 0.300000 1.000000", "LL2W: 0.700000 3.000000")

test_that("mixstock_nll prints the listing and every term under debug", {
  out <- capture.output(value <- mixstock_nll(dbg_par, dbg_pool, dbg_rook,
                                              debug = TRUE))
  expect_equal(out, c(
    "loglik2wrap: contin=0, transf=0",
    cell_lines,
    pool_lines,
    "mlik: 1 0.000000 4.000000 0.000000",
    "mlik: 2 1.386294 2.000000 -0.693147",
    "mlik: 3 2.772589 2.000000 -0.693147",
    "full mlik: 2.772589",
    paste("LL2W:", f6(pool_term), "2.772589")))
  expect_equal(value, pool_term + 4 * log(2))
})

test_that("pool_only still lists the rookery cells but prints no rookery term", {
  out <- capture.output(value <- mixstock_nll(dbg_par, dbg_pool, dbg_rook,
                                              pool_only = TRUE, debug = TRUE))
  expect_equal(out, c(
    "loglik2wrap: contin=0, transf=0",
    cell_lines,
    pool_lines,
    paste("LL2W:", f6(pool_term), "0.000000")))
  expect_equal(value, pool_term)
})

test_that("the header shows the flags of the transformed layouts", {
  out <- capture.output(v <- mixstock_nll(c(0, 0, 0), c(1, 1), matrix(1, 2, 2),
                                     layout = "coordinates", full = TRUE,
                                     debug = TRUE))
  expect_equal(out[1], "loglik2wrap: contin=1, transf=1")
  expect_equal(out[2:7], rep("LL2W: 0.500000 1.000000", 6))
  # Closing lines carry the constants: ln 2 for the pool, 4 ln 2 - ln 24 for
  # the rookeries.
  expect_equal(out[10], paste("full mlik:", f6(log(2))))
  expect_equal(out[15], paste("full mlik:", f6(4 * log(2) - log(24))))
  expect_equal(out[16], paste("LL2W:", f6(log(2)), f6(4 * log(2) - log(24))))
  expect_length(out, 16)
  out <- capture.output(v <- mixstock_nll(c(0.5, 0.5, 0.5), c(1, 1), matrix(1, 2, 2),
                                     layout = "fractions", debug = TRUE))
  expect_equal(out[1], "loglik2wrap: contin=0, transf=1")
})

test_that("mixstock_nll_plain prints one block of lines per rookery", {
  out <- capture.output(value <- mixstock_nll_plain(dbg_par, dbg_pool, dbg_rook,
                                                    debug = TRUE))
  expect_equal(out, c(
    pool_lines,
    "mlik: 1 0.000000 4.000000 0.000000",
    "full mlik: 0.000000",
    "mlik: 0 1.386294 2.000000 -0.693147",
    "mlik: 1 2.772589 2.000000 -0.693147",
    "full mlik: 2.772589",
    paste("LL2W:", f6(pool_term), "2.772589")))
  expect_equal(value, pool_term + 4 * log(2))
})

test_that("debug values other than 1 print nothing", {
  for (debug in c(0L, 2L, -1L)) {
    out <- capture.output(
      a <- .C("loglik2wrap", lik = double(1), dbg_par, 2L, 2L,
              as.integer(dbg_pool), as.integer(dbg_rook), integer(0), 0L, 0L,
              0L, 0L, debug, PACKAGE = "brelmora")$lik,
      b <- .C("loglik3wrap", lik = double(1), dbg_par, 2L, 2L,
              as.integer(dbg_pool), as.integer(dbg_rook), integer(0), debug,
              PACKAGE = "brelmora")$lik)
    expect_identical(out, character(0))
    expect_equal(a, pool_term + 4 * log(2))
    expect_equal(b, a)
  }
})

test_that("the entry's switches are on only when exactly 1, full when non-zero", {
  entry <- function(par, contin = 0L, transf = 0L, full = 0L, poolonly = 0L) {
    .C("loglik2wrap", lik = double(1), par, 2L, 2L, as.integer(dbg_pool),
       as.integer(dbg_rook), integer(0), contin, transf, full, poolonly, 0L,
       PACKAGE = "brelmora")$lik
  }
  both <- pool_term + 4 * log(2)
  constants <- sum(lfactorial(dbg_pool)) - lfactorial(sum(dbg_pool)) +
    sum(lfactorial(dbg_rook)) - lfactorial(sum(dbg_rook))
  cases <- list(
    list(args = list(poolonly = 1L), value = pool_term),
    list(args = list(poolonly = 2L), value = both),
    list(args = list(poolonly = -1L), value = both),
    list(args = list(transf = 2L), value = both),
    list(args = list(transf = -1L, contin = 1L), value = both),
    list(args = list(full = 1L), value = both + constants),
    list(args = list(full = 2L), value = both + constants),
    list(args = list(full = -3L, poolonly = 1L),
         value = pool_term + sum(lfactorial(dbg_pool)) -
           lfactorial(sum(dbg_pool))))
  for (case in cases) {
    expect_equal(do.call(entry, c(list(dbg_par), case$args)), case$value,
                 info = deparse(case$args))
  }
  # The same parameters as stick fractions: contin other than 1 leaves them
  # fractions; contin 1 would read them as coordinates.
  fractions <- c(0.4, 0, 0.5)
  expect_equal(entry(fractions, contin = 2L, transf = 1L), both)
  expect_equal(entry(fractions, contin = 0L, transf = 1L), both)
  expect_false(isTRUE(all.equal(entry(fractions, contin = 1L, transf = 1L),
                                both)))
})
