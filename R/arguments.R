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

as_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("'%s' must be TRUE or FALSE", name), call. = FALSE)
  }
  as.integer(x)
}

as_count_vector <- function(x, name) {
  if (!is.numeric(x) || anyNA(x) || any(x != trunc(x)) ||
      any(abs(x) > .Machine$integer.max)) {
    stop(sprintf("'%s' must be a vector of whole numbers", name), call. = FALSE)
  }
  as.integer(x)
}

# A matrix of counts with one column per rookery; its storage order is the
# one the compiled code reads.
as_count_matrix <- function(x, name) {
  if (!is.matrix(x)) {
    stop(sprintf("'%s' must be a matrix of whole numbers", name), call. = FALSE)
  }
  counts <- as_count_vector(x, name)
  dim(counts) <- dim(x)
  dimnames(counts) <- dimnames(x)
  counts
}

check_length <- function(x, expected, name) {
  if (length(x) != expected) {
    stop(sprintf("'%s' must have length %.0f, not %.0f", name, expected,
                 length(x)), call. = FALSE)
  }
}
