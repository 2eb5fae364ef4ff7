# Runs draw() after set.seed(seed) and returns its value together with the
# next uniform number R gives, so that a test can compare both the values and
# where the stream stands afterwards.
with_seed <- function(seed, draw) {
  set.seed(seed)
  value <- draw()
  list(value = value, next_uniform = runif(1))
}

# The generator state as it stands, or NULL when no seed exists yet.
seed_state <- function() {
  if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
    get(".Random.seed", envir = globalenv())
  }
}
