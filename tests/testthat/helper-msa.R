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

chain_matrix <- function(fit, k) {
  cbind(as.matrix(fit$contributions[[k]]), as.matrix(fit$frequencies[[k]]))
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
