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
  if (!is.numeric(x) || length(x) != 1L || !is_whole(x)) {
    stop(sprintf("'%s' must be a single whole number", name), call. = FALSE)
  }
  as.integer(x)
}

as_real_scalar <- function(x, name) {
  if (!is.numeric(x) || length(x) != 1L) {
    stop(sprintf("'%s' must be a single number", name), call. = FALSE)
  }
  as.double(x)
}

as_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop(sprintf("'%s' must be TRUE or FALSE", name), call. = FALSE)
  }
  as.integer(x)
}

is_whole <- function(x) {
  !is.na(x) & is.finite(x) & x == trunc(x) & abs(x) <= .Machine$integer.max
}

# Counts reach the compiled code as 32-bit ints, so they must be whole
# numbers an int can hold; missing counts are refused.
as_count_vector <- function(x, name) {
  if (!is.numeric(x) || is.matrix(x) || !all(is_whole(x))) {
    stop(sprintf("'%s' must be a vector of whole numbers", name), call. = FALSE)
  }
  stats::setNames(as.integer(x), names(x))
}

# A matrix of counts with one column per rookery; its storage order is the
# one the compiled code reads.
as_count_matrix <- function(x, name) {
  if (is.data.frame(x)) x <- as.matrix(x)
  if (!is.matrix(x) || !is.numeric(x) || !all(is_whole(x))) {
    stop(sprintf("'%s' must be a matrix of whole numbers", name), call. = FALSE)
  }
  matrix(as.integer(x), nrow(x), ncol(x), dimnames = dimnames(x))
}

# Counts, prior parameters and scales have no meaning below 0, and the
# compiled code reads a negative first prior value as "use the default".
check_at_least_zero <- function(x, name) {
  if (!all(is.finite(x) & x >= 0)) {
    stop(sprintf("'%s' must hold finite values at least 0", name), call. = FALSE)
  }
  invisible(x)
}

check_length <- function(x, expected, name) {
  if (length(x) != expected) {
    stop(sprintf("'%s' must have length %.0f, not %.0f", name, expected,
                 length(x)), call. = FALSE)
  }
}

# The probability of an interval.
checked_level <- function(level) {
  level <- as_real_scalar(level, "level")
  if (!is.finite(level) || level <= 0 || level >= 1) {
    stop("'level' must be a number between 0 and 1", call. = FALSE)
  }
  level
}

# A vector of one number per category, for 2 to 100 categories.
check_category_vector <- function(x, name, what) {
  if (!is.numeric(x) || is.matrix(x)) {
    stop(sprintf("'%s' must be a numeric vector", name), call. = FALSE)
  }
  if (length(x) < 2L || length(x) > 100L) {
    stop(sprintf("'%s' must hold 2 to 100 %s, not %d", name, what, length(x)),
         call. = FALSE)
  }
}
