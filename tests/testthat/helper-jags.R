# The R code of the JAGS models in bench/jags/, sourced into one
# environment: mixture_jags.R, then any further files. The tests that use
# it skip without rjags or without the bench directory in the tree.
jags_helpers <- function(extra = character()) {
  skip_if_not_installed("rjags")
  dir <- test_path("..", "..", "bench", "jags")
  files <- c("mixture_jags.R", extra)
  skip_if_not(all(file.exists(file.path(dir, files))),
              "the JAGS models are not in this source tree")
  helpers <- new.env()
  helpers$jags_dir <- dir
  for (file in files) sys.source(file.path(dir, file), envir = helpers)
  helpers
}
