# A small data set: two sources, three haplotypes.
pool <- c(5, 3, 2)
rook <- matrix(c(6, 3, 1, 1, 2, 7), 3, 2)
nll_data <- as_msa_data(pool, rook)
contrib <- c(0.6, 0.4)
freq <- matrix(c(0.6, 0.3, 0.1, 0.2, 0.2, 0.6), 3, 2)
plain <- c(contrib, freq)

# The mixed stock negative log-likelihood computed directly.
direct_nll <- function(contrib, freq, pool, rook) {
  -sum(pool * log(freq %*% contrib)) - sum(rook * log(freq))
}

# The library's .C entries, called directly, as references: the general one
# (all layouts and switches) and the plain one.
packed_entry <- function(par, data, contin = 0L, transf = 0L, full = 0L,
                         poolonly = 0L, debug = 0L) {
  .C("loglik2wrap", lik = double(1), as.double(par), ncol(data$sources),
     nrow(data$sources), as.integer(data$pool), as.integer(data$sources),
     integer(0), as.integer(contin), as.integer(transf), as.integer(full),
     as.integer(poolonly), as.integer(debug), NAOK = TRUE,
     PACKAGE = "brelmora")$lik
}
plain_entry <- function(par, data, debug = 0L) {
  .C("loglik3wrap", lik = double(1), as.double(par), ncol(data$sources),
     nrow(data$sources), as.integer(data$pool), as.integer(data$sources),
     integer(0), as.integer(debug), NAOK = TRUE, PACKAGE = "brelmora")$lik
}

test_that("the multinomial term with constants equals -dmultinom", {
  set.seed(8)
  for (i in 1:10) {
    H <- sample(1:8, 1)
    prob <- rgamma(H, 1)
    prob <- prob / sum(prob)
    count <- rpois(H, 4)
    # A first source contributing everything makes the pool term the
    # multinomial term of the pool counts under its frequencies.
    data <- as_msa_data(count, matrix(1, H, 2))
    value <- msa_nll(c(1, 0, prob, rep(1 / H, H)), data, full = TRUE,
                     pool_only = TRUE)
    expect_equal(value, -dmultinom(count, prob = prob, log = TRUE))
  }
  # A cell of probability zero and count zero is passed over.
  data <- as_msa_data(c(2, 0, 1), matrix(1, 3, 2))
  expect_equal(msa_nll(c(1, 0, 0.5, 0, 0.5, rep(1 / 3, 3)), data, full = TRUE,
                       pool_only = TRUE),
               -dmultinom(c(2, 0, 1), prob = c(0.5, 0, 0.5), log = TRUE))
})

test_that("msa_nll agrees with the direct computation", {
  expected <- direct_nll(contrib, freq, pool, rook)
  expect_equal(msa_nll(plain, nll_data), expected)
  set.seed(12)
  for (i in 1:5) {
    R <- sample(2:6, 1)
    H <- sample(2:7, 1)
    f <- rgamma(R, 1)
    f <- f / sum(f)
    fr <- matrix(rgamma(R * H, 1), H, R)
    fr <- sweep(fr, 2, colSums(fr), "/")
    ps <- rpois(H, 10)
    rs <- matrix(rpois(R * H, 10) + 1, H, R)
    data <- as_msa_data(ps, rs)
    expect_equal(msa_nll(c(f, fr), data), direct_nll(f, fr, ps, rs))
    expect_equal(msa_nll(c(f, fr), data, pool_only = TRUE),
                 -sum(ps * log(fr %*% f)))
  }
})

test_that("msa_nll gives what the library's entries give, for every layout and switch", {
  set.seed(41)
  data <- as_msa_data(c(4, 0, 7, 2), matrix(c(3, 1, 0, 5, 2, 2, 6, 1, 0, 4, 1, 3), 4))
  R <- 3
  H <- 4
  by_layout <- list(
    plain = list(par = c(0.2, 0.5, 0.3, t(random_proportions(3, 4))),
                 contin = 0L, transf = 0L),
    fractions = list(par = runif((R - 1) + R * (H - 1)), contin = 0L, transf = 1L),
    coordinates = list(par = rnorm((R - 1) + R * (H - 1), sd = 2), contin = 1L,
                       transf = 1L))
  # The entry's constants treat all source cells as one multinomial sample;
  # msa_nll's give every source sample its own coefficient.
  per_sample <- sum(lfactorial(colSums(data$sources))) - lfactorial(sum(data$sources))
  for (layout in names(by_layout)) {
    case <- by_layout[[layout]]
    for (pool_only in c(FALSE, TRUE)) {
      label <- paste(layout, pool_only)
      expected <- packed_entry(case$par, data, case$contin, case$transf, 0L,
                               pool_only)
      expect_identical(msa_nll(case$par, data, layout = layout,
                               pool_only = pool_only), expected, label = label)
      entry_full <- packed_entry(case$par, data, case$contin, case$transf, 1L,
                                 pool_only)
      expect_equal(msa_nll(case$par, data, layout = layout, full = TRUE,
                           pool_only = pool_only),
                   entry_full - if (pool_only) 0 else per_sample,
                   tolerance = 1e-13, label = label)
    }
  }
  # The plain layout without switches goes through the plain entry; the
  # general entry gives the same value up to the order of the sums.
  par <- by_layout$plain$par
  expect_identical(msa_nll(par, data), plain_entry(par, data))
  expect_equal(msa_nll(par, data), packed_entry(par, data), tolerance = 1e-14)
})

test_that("an even split of two haplotypes gives 6 ln 2", {
  even <- as_msa_data(c(1, 1), matrix(1, 2, 2))
  expect_equal(msa_nll(rep(0.5, 6), even), 6 * log(2))
  expect_equal(msa_nll(c(0, 0.5, 0.5), even, layout = "fractions"), 6 * log(2))
  expect_equal(msa_nll(c(0, 0, 0), even, layout = "coordinates"), 6 * log(2))
})

test_that("the constants are one multinomial coefficient per sample", {
  even <- as_msa_data(c(1, 1), matrix(1, 2, 2))
  difference <- msa_nll(rep(0.5, 6), even, full = TRUE) - msa_nll(rep(0.5, 6), even)
  # ln 1! + ln 1! - ln 2! for the pool and for each source sample.
  expect_equal(difference, -3 * log(2))
  with_constants <- -dmultinom(pool, prob = freq %*% contrib, log = TRUE) -
    dmultinom(rook[, 1], prob = freq[, 1], log = TRUE) -
    dmultinom(rook[, 2], prob = freq[, 2], log = TRUE)
  expect_equal(msa_nll(plain, nll_data, full = TRUE), with_constants)
  # The .C entry keeps its constants: all source cells as one multinomial
  # sample, ln 1! + ln 1! - ln 2! for the pool, four ln 1! - ln 4! for the
  # sources.
  expect_equal(packed_entry(rep(0.5, 6), even, full = 1L) -
                 packed_entry(rep(0.5, 6), even), -log(2) - log(24))
})

# Data of one pool and of two, fitted under both models: the complete
# negative log-likelihood at a fit's estimates is -logLik() of the fit.
two_pool_data <- msa_sim(cbind(bay = msa_example$contributions,
                               reef = rev(msa_example$contributions)),
                         msa_example$frequencies, pool_size = c(100, 60),
                         source_sizes = 50, seed = 1)
one_pool_data <- msa_data(msa_example$pool, msa_example$sources, quiet = TRUE)

# The plain parameters of a fit in another layout, block by block.
in_layout <- function(contributions, frequencies, layout) {
  R <- nrow(frequencies)
  blocks <- c(split(contributions, rep(seq_len(length(contributions) / ncol(frequencies)),
                                       each = ncol(frequencies))),
              lapply(seq_len(ncol(frequencies)), function(r) frequencies[, r]))
  if (layout == "plain") return(unlist(blocks, use.names = FALSE))
  q <- unlist(lapply(blocks, msa_prop_to_coord), use.names = FALSE)
  if (layout == "coordinates") q else atan(q) / pi + 0.5
}

test_that("msa_nll with constants is -logLik() of a fit at its estimates", {
  cases <- list(
    list(data = one_pool_data, model = "full"),
    list(data = one_pool_data, model = "conditional"),
    list(data = two_pool_data, model = "full"),
    list(data = two_pool_data, model = "conditional"))
  for (case in cases) {
    fit <- msa_ml(case$data, model = case$model, se = FALSE)
    # The conditional model does not model the source samples.
    pool_only <- case$model == "conditional"
    for (layout in c("plain", "fractions", "coordinates")) {
      label <- paste(ncol(brelmora:::pool_matrix(case$data)), "pools,",
                     case$model, layout)
      par <- in_layout(coef(fit), fit$frequencies, layout)
      expect_equal(msa_nll(par, case$data, layout = layout, full = TRUE,
                           pool_only = pool_only),
                   -as.numeric(logLik(fit)), tolerance = 1e-10, label = label)
    }
  }
})

test_that("several pools add their terms and share the source term", {
  fit <- msa_ml(two_pool_data, se = FALSE)
  P <- fit$frequencies
  theta <- matrix(coef(fit), ncol = 2)
  pools <- two_pool_data$pool
  expected <- -sum(vapply(1:2, function(j) {
    dmultinom(pools[, j], prob = P %*% theta[, j], log = TRUE)
  }, 0)) - sum(vapply(seq_len(ncol(P)), function(r) {
    dmultinom(two_pool_data$sources[, r], prob = P[, r], log = TRUE)
  }, 0))
  par <- c(coef(fit), P)
  expect_equal(msa_nll(par, two_pool_data, full = TRUE), expected, tolerance = 1e-12)
  counted <- function(x, p) sum(x[x > 0] * log(p[x > 0]))
  kernel <- -counted(pools, P %*% theta) - counted(two_pool_data$sources, P)
  expect_equal(msa_nll(par, two_pool_data), kernel, tolerance = 1e-12)
  expect_equal(msa_nll(par, two_pool_data, pool_only = TRUE),
               -counted(pools, P %*% theta), tolerance = 1e-12)
  # One pool's contributions too few: the length counts every pool.
  err <- expect_error(msa_nll(par[-1], two_pool_data), class = "brelmora_error_argument")
  expect_identical(err$argument, "par")
  expect_match(conditionMessage(err), sprintf("'par' must have length %d, not %d",
                                              length(par), length(par) - 1L))
})

test_that("the three layouts of par describe the same likelihood", {
  set.seed(30)
  q <- rnorm(1 + 2 * 2)
  as_plain <- c(msa_coord_to_prop(q[1]), msa_coord_to_prop(q[2:3]),
                msa_coord_to_prop(q[4:5]))
  expect_equal(msa_nll(q, nll_data, layout = "coordinates"),
               msa_nll(as_plain, nll_data))
  x <- runif(5)
  as_plain <- c(msa_frac_to_prop(x[1]), msa_frac_to_prop(x[2:3]),
                msa_frac_to_prop(x[4:5]))
  expect_equal(msa_nll(x, nll_data, layout = "fractions"),
               msa_nll(as_plain, nll_data))
  expect_equal(msa_nll(x, nll_data, layout = "fractions", full = TRUE),
               msa_nll(as_plain, nll_data, full = TRUE))
  # Abbreviated layouts are taken.
  expect_identical(msa_nll(x, nll_data, layout = "frac"),
                   msa_nll(x, nll_data, layout = "fractions"))
})

test_that("impossible data give an infinite negative log-likelihood", {
  zero_freq <- matrix(c(0.5, 0.5, 0, 0.2, 0.2, 0.6), 3, 2)
  expect_identical(msa_nll(c(1, 0, zero_freq), nll_data), Inf)
  expect_identical(msa_nll(c(1, 0, zero_freq), nll_data, pool_only = TRUE), Inf)
  expect_identical(msa_nll(c(0.5, 0.5, zero_freq), nll_data), Inf)
})

test_that("the entries refuse numbers of sources or haplotypes outside 1 to 100", {
  # Sizes passed straight to the entries are refused before anything is
  # read from the short vectors.
  for (dims in list(c(1000L, 2L), c(2L, 1000L), c(-1L, 2L), c(2L, -5L),
                    c(0L, 2L), c(101L, 1L))) {
    expect_error(.C("loglik2wrap", lik = double(1), double(1), dims[1],
                    dims[2], integer(1), integer(1), integer(0), 1L, 1L, 1L,
                    0L, 0L, PACKAGE = "brelmora"), "must lie between 1 and 100")
    expect_error(.C("loglik3wrap", lik = double(1), double(1), dims[1],
                    dims[2], integer(1), integer(1), integer(0), 0L,
                    PACKAGE = "brelmora"), "must lie between 1 and 100")
  }
})

# Debug output: two sources, two haplotypes; source 1 has frequency 0 and
# count 0 for haplotype 1, a cell that the likelihood passes over.
dbg_par <- c(0.4, 0.6, 0, 1, 0.5, 0.5)
dbg_data <- as_msa_data(c(1, 3), matrix(c(0, 4, 2, 2), 2, 2))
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

test_that("the general entry prints the listing and every term under debug", {
  general_lines <- function(header) c(
    header,
    cell_lines,
    pool_lines,
    "mlik: 1 0.000000 4.000000 0.000000",
    "mlik: 2 1.386294 2.000000 -0.693147",
    "mlik: 3 2.772589 2.000000 -0.693147",
    "full mlik: 2.772589",
    paste("LL2W:", f6(pool_term), "2.772589"))
  out <- capture.output(value <- packed_entry(dbg_par, dbg_data, debug = 1L))
  expect_equal(out, general_lines("loglik2wrap: contin=0, transf=0"))
  expect_equal(value, pool_term + 4 * log(2))
  # The same parameters as stick fractions.
  out <- capture.output(value <- msa_nll(c(0.4, 0, 0.5), dbg_data,
                                         layout = "fractions", debug = TRUE))
  expect_equal(out, general_lines("loglik2wrap: contin=0, transf=1"))
  expect_equal(value, pool_term + 4 * log(2))
})

test_that("pool_only still lists the source cells but prints no source term", {
  out <- capture.output(value <- msa_nll(dbg_par, dbg_data, pool_only = TRUE,
                                         debug = TRUE))
  expect_equal(out, c(
    "loglik2wrap: contin=0, transf=0",
    cell_lines,
    pool_lines,
    paste("LL2W:", f6(pool_term), "0.000000")))
  expect_equal(value, pool_term)
})

test_that("the header shows the flags of the transformed layouts", {
  even <- as_msa_data(c(1, 1), matrix(1, 2, 2))
  out <- capture.output(v <- packed_entry(c(0, 0, 0), even, contin = 1L,
                                          transf = 1L, full = 1L, debug = 1L))
  expect_equal(out[1], "loglik2wrap: contin=1, transf=1")
  expect_equal(out[2:7], rep("LL2W: 0.500000 1.000000", 6))
  # The entry's closing lines carry its constants: ln 2 for the pool,
  # 4 ln 2 - ln 24 for the sources.
  expect_equal(out[10], paste("full mlik:", f6(log(2))))
  expect_equal(out[15], paste("full mlik:", f6(4 * log(2) - log(24))))
  expect_equal(out[16], paste("LL2W:", f6(log(2)), f6(4 * log(2) - log(24))))
  expect_length(out, 16)
  # msa_nll prints the terms without constants and adds one coefficient
  # per sample after them: ln 2 for the pool and for each source.
  out <- capture.output(v <- msa_nll(c(0, 0, 0), even, layout = "coordinates",
                                     full = TRUE, debug = TRUE))
  expect_equal(out[1], "loglik2wrap: contin=1, transf=1")
  expect_equal(out[16], paste("LL2W:", f6(2 * log(2)), f6(4 * log(2))))
  expect_length(out, 16)
  expect_equal(v, 6 * log(2) - 3 * log(2))
})

test_that("the plain layout prints one block of lines per source", {
  out <- capture.output(value <- msa_nll(dbg_par, dbg_data, debug = TRUE))
  expect_equal(out, c(
    pool_lines,
    "mlik: 1 0.000000 4.000000 0.000000",
    "full mlik: 0.000000",
    "mlik: 0 1.386294 2.000000 -0.693147",
    "mlik: 1 2.772589 2.000000 -0.693147",
    "full mlik: 2.772589",
    paste("LL2W:", f6(pool_term), "2.772589")))
  expect_equal(value, pool_term + 4 * log(2))
  expect_silent(msa_nll(dbg_par, dbg_data, debug = FALSE))
})

test_that("debug values other than 1 print nothing", {
  for (debug in c(0L, 2L, -1L)) {
    out <- capture.output(a <- packed_entry(dbg_par, dbg_data, debug = debug),
                          b <- plain_entry(dbg_par, dbg_data, debug = debug))
    expect_identical(out, character(0))
    expect_equal(a, pool_term + 4 * log(2))
    expect_equal(b, a)
  }
})

test_that("the entry's switches are on only when exactly 1, full when non-zero", {
  entry <- function(par, ...) packed_entry(par, dbg_data, ...)
  both <- pool_term + 4 * log(2)
  dbg_pool <- dbg_data$pool
  dbg_rook <- dbg_data$sources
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
