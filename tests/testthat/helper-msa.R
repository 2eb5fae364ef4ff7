# Samples in the form msa_data() gives them, built by hand.
as_msa_data <- function(pool, sources) {
  structure(list(pool = pool, sources = sources,
                 dropped = list(absent = character(), pool_only = integer()),
                 pool_only = "drop"),
            class = "msa_data")
}

example_data <- function() {
  sources <- msa_example$sources
  names(dimnames(sources)) <- c("haplotype", "source")
  as_msa_data(msa_example$pool, sources)
}

# A small problem: three haplotypes, two sources.
small_data <- function() {
  as_msa_data(c(a = 4L, b = 3L, c = 2L),
              matrix(c(6L, 2L, 1L, 1L, 3L, 5L), 3, 2,
                     dimnames = list(haplotype = c("a", "b", "c"),
                                     source = c("north", "south"))))
}

# The state of chain k's random stream before its first sweep.
chain_stream <- function(seed, k) {
  old <- RNGkind()
  on.exit(RNGkind(old[1], old[2], old[3]))
  set.seed(seed, kind = "L'Ecuyer-CMRG", normal.kind = "Inversion",
           sample.kind = "Rejection")
  s <- .Random.seed
  for (i in seq_len(k)) s <- parallel::nextRNGStream(s)
  s
}

# Runs draw() with the generator set to stream `stream`, putting the
# session's generator back afterwards.
with_stream <- function(stream, draw) {
  old <- RNGkind()
  saved <- seed_state()
  on.exit({
    RNGkind(old[1], old[2], old[3])
    if (is.null(saved)) rm(".Random.seed", envir = globalenv())
    else assign(".Random.seed", saved, envir = globalenv())
  })
  RNGkind("L'Ecuyer-CMRG", "Inversion", "Rejection")
  assign(".Random.seed", stream, envir = globalenv())
  draw()
}

# Chain k of a fit that kept its frequencies, in the one-pool sampler's
# layout: contributions, then the frequencies source after source.
chain_matrix <- function(fit, k) {
  unname(cbind(unclass(fit$contributions[[k]]), unclass(fit$frequencies[[k]])))
}

# A fit with its means over the draws set aside (the assignment
# probabilities and the acceptance rates): they are sums over calls, so a
# run split into other calls agrees with them only up to rounding, while
# every draw is the same.
without_means <- function(fit) {
  fit$assignment <- NULL
  fit$acceptance <- NULL
  fit
}

expect_same_fit <- function(object, expected, ...) {
  expect_identical(without_means(object), without_means(expected), ...)
  expect_equal(object$assignment, expected$assignment, tolerance = 1e-12, ...)
  expect_equal(object$acceptance, expected$acceptance, tolerance = 1e-12, ...)
}

fast_fit <- function(data = example_data(), ...) {
  msa_bayes(data, ..., progress = FALSE)
}

# Runs code with HOME set to a new, empty directory, which it returns to
# the code as `home`; HOME is put back afterwards.
with_temporary_home <- function(code) {
  home <- tempfile("home")
  dir.create(home)
  old_home <- Sys.getenv("HOME")
  Sys.setenv(HOME = home)
  on.exit(Sys.setenv(HOME = old_home))
  code(home)
}
