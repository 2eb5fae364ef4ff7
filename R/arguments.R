# Argument checks shared by the R functions. They make sure that what reaches
# the compiled code has the type and length it reads; the checks of values
# (negative shapes, probabilities above one) belong to the compiled code.

as_real_vector <- function(x, name) {
  if (!is.numeric(x) && !is.logical(x)) {
    stop(sprintf("'%s' must be a numeric vector", name), call. = FALSE)
  }
  as.double(x)
}

as_whole_number <- function(x, name) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x != trunc(x) ||
      abs(x) > .Machine$integer.max) {
    stop(sprintf("'%s' must be a single whole number", name), call. = FALSE)
  }
  as.integer(x)
}
