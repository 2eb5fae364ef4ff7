# The multinomial deviate through its .Call entry (probabilities as given,
# as the sampler uses it) and its .C entry.

# n draws of the deviate's .Call entry, one per column.
multinomial_draws <- function(n, size, prob) {
  .Call(brelmora:::C_multinomial_draws, as.integer(n), as.integer(size),
        as.double(prob))
}

# One draw, as a vector of counts.
one_draw <- function(size, prob) multinomial_draws(1, size, prob)[, 1]

# The conditional binomial sequence drawn by R's own rbinom.
binomial_sequence <- function(n, prob) {
  counts <- integer(length(prob))
  left <- n
  mass <- 1
  for (i in seq_len(length(prob) - 1)) {
    counts[i] <- rbinom(1, left, prob[i] / mass)
    left <- left - counts[i]
    if (left <= 0) return(counts)
    mass <- mass - prob[i]
  }
  counts[length(prob)] <- left
  counts
}

test_that("the deviate gives exactly the conditional binomial counts of rbinom", {
  cases <- list(
    list(n = 50L, prob = c(0.2, 0.3, 0.5)),
    list(n = 1000L, prob = c(0.1, 0.1, 0.1, 0.2, 0.5)),
    list(n = 3L, prob = c(0.9, 0.05, 0.05)),
    list(n = 0L, prob = c(0.5, 0.5))
  )
  for (case in cases) {
    ours <- with_seed(8, function() one_draw(case$n, case$prob))
    r <- with_seed(8, function() binomial_sequence(case$n, case$prob))
    expect_identical(ours, r)
    expect_identical(sum(ours$value), case$n)
  }
})

test_that("msa_rmultinom draws the most probable category last, by the same sequence", {
  prob <- c(a = 0.5, b = 0.2, c = 0.3)
  ours <- with_seed(9, function() msa_rmultinom(2, 40, prob))
  r <- with_seed(9, function() {
    replicate(2, as.integer(binomial_sequence(40, c(0.2, 0.3, 0.5))[c(3, 1, 2)]))
  })
  expect_identical(unname(t(ours$value)), r$value)
  expect_identical(ours$next_uniform, r$next_uniform)
})

test_that("the last stored probability is never read", {
  for (last in c(-3, 2, NaN)) {
    ours <- with_seed(4, function() one_draw(20, c(0.3, last)))
    r <- with_seed(4, function() {
      first <- rbinom(1, 20, 0.3)
      c(first, 20L - first)
    })
    expect_identical(ours, r)
  }
})

test_that("trials that run out early leave later counts at zero", {
  ours <- with_seed(2, function() one_draw(1, c(0.999, 0.0005, 0.0005)))
  r <- with_seed(2, function() binomial_sequence(1, c(0.999, 0.0005, 0.0005)))
  expect_identical(ours, r)
  expect_identical(ours$value, c(1L, 0L, 0L))
})

test_that("a sum of exactly 0.99999999 is accepted", {
  expect_identical(sum(one_draw(10, c(0.99999999, 0))), 10L)
})

test_that("errors of the .C entry carry the exact message, print what they should, and draw nothing", {
  cases <- list(
    list(n = -1L, prob = c(0.5, 0.5), message = "n < 0", output = ""),
    list(n = 1L, prob = 0.5, message = "ncat <= 1", output = ""),
    list(n = 1L, prob = numeric(0), message = "ncat <= 1", output = ""),
    list(n = 5L, prob = c(-0.1, 1.5, 0.2), message = "some P(i) < 0",
         output = ""),
    list(n = 5L, prob = c(1.5, -0.1, 0.2), message = "some P(i) > 1",
         output = "1.500000 -0.100000 0.200000 "),
    list(n = 5L, prob = c(0.5, 0.5, 0), message = "sum of P(i) > 1",
         output = c("Sum of P(i)=1.000000 (1-sum(P(i))=0)",
                    "0.500000 0.500000 0.000000 "))
  )
  for (case in cases) {
    set.seed(6)
    before <- seed_state()
    counts <- rep(-9L, length(case$prob))
    err <- NULL
    printed <- capture.output(
      err <- tryCatch(
        .C("rmnom", case$n, case$prob, length(case$prob), counts = counts,
           PACKAGE = "brelmora"),
        error = function(e) e
      )
    )
    expect_s3_class(err, "brelmora_error_argument")
    expect_identical(conditionMessage(err), case$message)
    expect_identical(printed, if (identical(case$output, "")) character(0) else case$output)
    expect_identical(seed_state(), before)
    expect_identical(counts, rep(-9L, length(case$prob)))
  }
})

test_that("the strict mode refuses a sum just above the limit", {
  expect_error(capture.output(one_draw(5, c(0.5, 0.50000001, 0))),
               "sum of P\\(i\\) > 1", class = "brelmora_error_argument")
})

test_that("probabilities that are not numbers give the most negative count", {
  set.seed(1)
  counts <- one_draw(5, c(NaN, 0.5, 0.5))
  expect_identical(counts, c(NA_integer_, 0L, 0L))
})

test_that("the .C entry never changes R's probability vector", {
  prob <- c(0.6, 0.3, 0.1)
  res <- .C("rmnom", 10L, prob, 3L, counts = integer(3), PACKAGE = "brelmora")
  expect_identical(res[[2]], prob)
})
