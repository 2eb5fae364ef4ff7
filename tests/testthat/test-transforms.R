big <- 1.633123935319537e16  # the coordinate of the fraction 1

test_that("msa_prop_to_coord gives the tangents of the stick fractions", {
  # Fractions 0.2, 0.375, 0.2: tan(-0.3 pi) and tan(-pi / 8) in closed form.
  expect_equal(msa_prop_to_coord(c(0.2, 0.3, 0.1, 0.4)),
               c(-sqrt(1 + 2 / sqrt(5)), -(sqrt(2) - 1), -sqrt(1 + 2 / sqrt(5))),
               tolerance = 1e-14)
  expect_identical(msa_prop_to_coord(c(0.5, 0.5)), 0)
  expect_identical(msa_prop_to_coord(0.7), numeric(0))
})

test_that("the ends of the fraction range map to finite coordinates and back", {
  cases <- list(
    list(p = c(0, 1), q = -big),
    list(p = c(1, 0), q = big),
    list(p = c(0.5, 0.5, 0), q = c(0, big)),
    list(p = c(0.25, 0, 0.75), q = c(-1, -big))
  )
  for (case in cases) {
    expect_equal(msa_prop_to_coord(case$p), case$q, tolerance = 1e-15)
    expect_identical(msa_coord_to_prop(case$q), case$p)
  }
  expect_identical(msa_coord_to_prop(Inf), c(1, 0))
  expect_identical(msa_coord_to_prop(-Inf), c(0, 1))
  expect_identical(msa_coord_to_prop(c(-Inf, Inf)), c(0, 1, 0))
})

test_that("the .Call entry behind msa_prop_to_coord clamps fractions outside [0, 1] and passes NaN", {
  # msa_prop_to_coord refuses such vectors; the entry keeps its contract.
  to_coord <- function(p) .Call(brelmora:::C_prop_to_coord, p)[-length(p)]
  expect_identical(to_coord(c(1.5, -0.5)), big)
  expect_identical(to_coord(c(0.5, -0.1, 0.6)), c(0, -big))
  q <- to_coord(c(0.2, NaN, 0.3, 0.5))
  expect_equal(q[1], -sqrt(1 + 2 / sqrt(5)), tolerance = 1e-14)
  expect_true(all(is.nan(q[2:3])))
})

test_that("coordinates and proportions invert each other over random vectors", {
  set.seed(17)
  for (i in 1:40) {
    n <- sample(2:30, 1)
    g <- rgamma(n, shape = 0.7)
    p <- g / sum(g)
    expect_equal(msa_coord_to_prop(msa_prop_to_coord(p)), p, tolerance = 1e-12)
    q <- rnorm(n - 1, sd = 3)
    expect_equal(msa_prop_to_coord(msa_coord_to_prop(q)), q, tolerance = 1e-9)
    expect_equal(sum(msa_coord_to_prop(q)), 1, tolerance = 1e-14)
  }
})

test_that("long vectors convert as well as short ones", {
  set.seed(3)
  p <- rgamma(20500, 1)
  p <- p / sum(p)
  expect_equal(msa_coord_to_prop(msa_prop_to_coord(p)), p, tolerance = 1e-10)
})

test_that("msa_frac_to_prop breaks the stick by the fractions as given", {
  expect_identical(msa_frac_to_prop(c(0.5, 0.5)), c(0.5, 0.25, 0.25))
  expect_identical(msa_frac_to_prop(c(0, 1, 0.3)), c(0, 1, 0, 0))
  # The .Call entry does not clamp; msa_frac_to_prop refuses 1.5.
  expect_identical(.Call(brelmora:::C_coord_to_prop, c(1.5, 0), 0L), c(1.5, -0.5))
  expect_identical(msa_frac_to_prop(numeric(0)), 1)
  expect_identical(msa_coord_to_prop(numeric(0)), 1)
  expect_equal(msa_frac_to_prop(c(0.2, 0.5, 0.4)), c(0.2, 0.4, 0.16, 0.24))
})

test_that("msa_stick_remainders gives the stick left before each proportion", {
  p <- c(0.2, 0.3, 0.1, 0.4)
  expect_equal(msa_stick_remainders(p), c(1, 0.8, 0.5, 0.4))
  # The pieces broken off so far may leave some of the stick.
  expect_equal(msa_stick_remainders(p[1:3]), c(1, 0.8, 0.5))
  # The .Call entry takes any numbers; msa_stick_remainders refuses a sum
  # past 1.
  expect_equal(.Call(brelmora:::C_remainders, replace(p, 4, 99)), c(1, 0.8, 0.5, 0.4))
  set.seed(5)
  p <- runif(12)
  p <- p / sum(p)
  expect_equal(msa_stick_remainders(p), 1 - c(0, cumsum(p)[-12]))
  expect_identical(msa_stick_remainders(numeric(0)), numeric(0))
})

numerical_jacobian <- function(x, h = 1e-6) {
  sapply(seq_along(x), function(j) {
    up <- x
    down <- x
    up[j] <- up[j] + h
    down[j] <- down[j] - h
    (msa_frac_to_prop(up) - msa_frac_to_prop(down)) / (2 * h)
  })
}

test_that("msa_stick_jacobian matches a numerical derivative of the map", {
  set.seed(23)
  for (n in c(1:6, 30L, 130L)) {
    x <- runif(n, 0.05, 0.95)
    D <- msa_stick_jacobian(x)
    expect_identical(dim(D), c(n + 1L, n))
    expect_equal(D, matrix(numerical_jacobian(x), n + 1, n), tolerance = 1e-7)
    expect_equal(colSums(D), rep(0, n), tolerance = 1e-12)
  }
})

test_that("msa_stick_jacobian gives the exact matrices of small cases", {
  expect_identical(msa_stick_jacobian(0.3), matrix(c(1, -1), 2, 1))
  expect_equal(msa_stick_jacobian(c(0.5, 0.25)),
               rbind(c(1, 0), c(-0.25, 0.5), c(-0.75, -0.5)))
  # A fraction of 1 uses up the stick: nothing depends on the later one.
  expect_equal(msa_stick_jacobian(c(1, 0.3)), rbind(c(1, 0), c(-0.3, 0), c(-0.7, 0)))
})

test_that("entries above the diagonal are kept and enter the last row", {
  out <- .C("dcmat", c(0.2, 0.5, 0.4), D = matrix(9, 4, 3), 3L, 0L,
            PACKAGE = "brelmora")$D
  expect_equal(out[4, ], c(-0.3, -9.48, -18.4))
  expect_equal(out[1:3, ][upper.tri(diag(3))], rep(9, 3))
  expect_equal(out[2, 1], -0.5)
})

test_that("the transforms refuse an empty vector and a debug switch that is not a flag", {
  expect_error(msa_prop_to_coord(numeric(0)), "at least one proportion",
               class = "brelmora_error_argument")
  expect_error(msa_stick_jacobian(numeric(0)), "at least one fraction",
               class = "brelmora_error_argument")
  expect_error(msa_stick_jacobian(0.5, debug = NA), "'debug' must be TRUE or FALSE",
               class = "brelmora_error_argument")
})

test_that("the transforms refuse values that are not proportions, fractions or coordinates", {
  proportions <- "must hold proportions: finite numbers at least 0, none missing"
  fractions <- "must hold stick fractions: numbers from 0 to 1, none missing"
  coordinates <- "must hold coordinates: numbers or Inf or -Inf, none missing"
  cases <- list(
    bad(msa_prop_to_coord, list(c(0.5, NA)), "argument", "p", proportions),
    bad(msa_prop_to_coord, list(NA), "argument", "p", proportions),
    bad(msa_prop_to_coord, list(c(0.5, NaN, 0.5)), "argument", "p", proportions),
    bad(msa_prop_to_coord, list(c(1.1, -0.1)), "argument", "p", proportions),
    bad(msa_prop_to_coord, list(c(Inf, 0)), "argument", "p", proportions),
    bad(msa_prop_to_coord, list(c(0.7, 0.7)), "argument", "p",
        "'p' must hold proportions that sum to at most 1, not 1.4"),
    bad(msa_prop_to_coord, list(c(0.2, 0.3, 0.6)), "argument", "p",
        "sum to at most 1"),
    bad(msa_coord_to_prop, list(c(0, NA)), "argument", "q", coordinates),
    bad(msa_coord_to_prop, list(NaN), "argument", "q", coordinates),
    bad(msa_frac_to_prop, list(c(0.5, NA)), "argument", "x", fractions),
    bad(msa_frac_to_prop, list(NaN), "argument", "x", fractions),
    bad(msa_frac_to_prop, list(-0.1), "argument", "x", fractions),
    bad(msa_frac_to_prop, list(c(0.5, 1.5)), "argument", "x", fractions),
    bad(msa_frac_to_prop, list(Inf), "argument", "x", fractions),
    bad(msa_stick_remainders, list(c(0.2, NA)), "argument", "p", proportions),
    bad(msa_stick_remainders, list(NaN), "argument", "p", proportions),
    bad(msa_stick_remainders, list(c(0.5, -0.1)), "argument", "p", proportions),
    bad(msa_stick_remainders, list(c(0.7, 0.7)), "argument", "p",
        "'p' must hold proportions that sum to at most 1, not 1.4"),
    bad(msa_stick_remainders, list(c(0.2, 0.3, 0.1, 99)), "argument", "p",
        "sum to at most 1"),
    bad(msa_stick_jacobian, list(c(0.5, NA)), "argument", "x", fractions),
    bad(msa_stick_jacobian, list(NaN), "argument", "x", fractions),
    bad(msa_stick_jacobian, list(-0.1), "argument", "x", fractions),
    bad(msa_stick_jacobian, list(c(0.2, 1.5)), "argument", "x", fractions))
  expect_bad_cases(cases)
})

test_that("sums within rounding of 1 and the ends of the ranges are taken", {
  # Proportions made by dividing by their total sum to 1 only up to
  # rounding; fractions and coordinates at their ends are valid too.
  third <- rep(1 / 3, 3)
  expect_identical(msa_prop_to_coord(third + c(0, 0, 1e-12)),
                   msa_prop_to_coord(third))
  expect_equal(msa_coord_to_prop(msa_prop_to_coord(third)), third, tolerance = 1e-15)
  expect_identical(msa_stick_remainders(c(0.5, 0.5 + 1e-12)), c(1, 0.5))
  expect_identical(msa_coord_to_prop(c(Inf, -Inf)), c(1, 0, 0))
  expect_identical(msa_stick_jacobian(c(0, 1)), rbind(c(1, 0), c(-1, 1), c(0, -1)))
})
