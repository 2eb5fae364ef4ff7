# The Dirichlet deviate, through msa_rdirichlet() and, for what that
# refuses (zero or missing shapes, a single category), through its entry.

# The draws are summed in double precision in index order; R's sum() adds in
# extended precision, so the sum is formed the same way here.
sequential_sum <- function(x) Reduce(`+`, x, 0)

# n draws of the deviate's .Call entry, one per column.
dirichlet_draws <- function(n, alpha) {
  .Call(brelmora:::C_dirichlet_draws, as.integer(n), as.double(alpha))
}

test_that("msa_rdirichlet gives exactly R's gamma draws divided by their sum", {
  for (alpha in list(c(1, 2, 3.5), c(0.3, 12, 0.7, 4, 1), rep(2, 100))) {
    ours <- with_seed(42, function() msa_rdirichlet(3, alpha))
    r <- with_seed(42, function() {
      t(replicate(3, {
        g <- rgamma(length(alpha), shape = alpha)
        g / sequential_sum(g)
      }))
    })
    expect_identical(ours, r)
  }
})

test_that("the .C entry writes only its output vector", {
  alpha <- c(2, 3)
  set.seed(1)
  res <- .C("rdirichwrap", alpha, 2L, out = double(2), PACKAGE = "brelmora")
  expect_identical(res[[1]], alpha)
  expect_identical(res[[2]], 2L)
  expect_equal(sum(res$out), 1)
})

test_that("a single category is exactly 1", {
  expect_identical(dirichlet_draws(1, 2), matrix(1, 1, 1))
})

test_that("tiny proportions are floored at 1e-200", {
  set.seed(7)
  p <- msa_rdirichlet(1, rep(1e-3, 100))
  expect_true(all(p >= 1e-200))
  expect_true(any(p == 1e-200))
})

test_that("zero categories draw nothing but fetch and save the state", {
  rm(".Random.seed", envir = globalenv())
  expect_identical(dirichlet_draws(1, numeric(0)), matrix(0, 0, 1))
  # Fetching creates a seed when none existed; nothing was drawn from it.
  state <- seed_state()
  expect_false(is.null(state))
  expect_identical(runif(1), {
    assign(".Random.seed", state, envir = globalenv())
    runif(1)
  })
})

test_that("the deviate takes a zero shape and lets a NaN shape pass its check", {
  set.seed(3)
  p <- dirichlet_draws(1, c(0, 1, 1))
  expect_identical(p[1], 1e-200)
  expect_no_error(dirichlet_draws(1, c(NaN, 1)))
})

test_that("errors of the .C entry carry the exact message and leave the stream untouched", {
  cases <- list(
    list(alpha = c(1, 2, -0.5, 3), message = "shape parameter <0: 2, -0.5"),
    list(alpha = c(-1, -2), message = "shape parameter <0: 0, -1"),
    list(alpha = rep(1, 101),
         message = "ERROR: number of categories (101) > max (100) in rdirich")
  )
  for (case in cases) {
    set.seed(5)
    before <- seed_state()
    out <- rep(-1, length(case$alpha))
    err <- tryCatch(
      .C("rdirichwrap", case$alpha, length(case$alpha), out = out,
         PACKAGE = "brelmora"),
      error = function(e) e
    )
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(conditionMessage(err), case$message)
    expect_identical(seed_state(), before)
    expect_identical(out, rep(-1, length(case$alpha)))
  }
})

test_that("more than 100 categories is an R error, and R goes on", {
  expect_error(dirichlet_draws(1, rep(1, 101)), "number of categories \\(101\\) > max",
               class = "brelmora_error_argument")
  expect_error(msa_rdirichlet(1, rep(1, 101)), "2 to 100 shape parameters",
               class = "brelmora_error_argument")
  expect_length(msa_rdirichlet(1, rep(1, 100)), 100)
})

test_that("a broken generator state becomes R's own error", {
  assign(".Random.seed", c(10403L, 1L), envir = globalenv())
  expect_error(msa_rdirichlet(1, c(1, 1)), "Random.seed")
  set.seed(1)
  expect_length(msa_rdirichlet(1, c(1, 1)), 2)
})

test_that("successive calls continue one stream; a reseed repeats it", {
  set.seed(10)
  a <- msa_rdirichlet(1, c(1, 1, 1))
  b <- msa_rdirichlet(1, c(1, 1, 1))
  set.seed(10)
  expect_identical(msa_rdirichlet(1, c(1, 1, 1)), a)
  expect_false(identical(a, b))
  set.seed(10)
  expect_identical(msa_rdirichlet(2, c(1, 1, 1)), rbind(a, b))
})
