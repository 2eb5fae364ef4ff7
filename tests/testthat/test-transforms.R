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

test_that("msa_prop_to_coord clamps fractions outside [0, 1] and passes NaN", {
  expect_identical(msa_prop_to_coord(c(1.5, -0.5)), big)
  expect_identical(msa_prop_to_coord(c(0.5, -0.1, 0.6)), c(0, -big))
  q <- msa_prop_to_coord(c(0.2, NaN, 0.3, 0.5))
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
  expect_identical(msa_frac_to_prop(1.5), c(1.5, -0.5))
  expect_identical(msa_frac_to_prop(numeric(0)), 1)
  expect_identical(msa_coord_to_prop(numeric(0)), 1)
  expect_equal(msa_frac_to_prop(c(0.2, 0.5, 0.4)), c(0.2, 0.4, 0.16, 0.24))
})

test_that("msa_stick_remainders gives the stick left before each proportion", {
  p <- c(0.2, 0.3, 0.1, 0.4)
  expect_equal(msa_stick_remainders(p), c(1, 0.8, 0.5, 0.4))
  expect_equal(msa_stick_remainders(replace(p, 4, 99)), c(1, 0.8, 0.5, 0.4))
  set.seed(5)
  p <- runif(12)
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
