# The runner of the tables of bad arguments (test-bad-inputs-*.R). A case
# gives the function, its arguments, the class of the error it must raise
# (the kind, "argument", "data", "sampler" or "file"; the full class is
# brelmora_error_<kind>), the name of the argument the error must carry in
# its field `argument` (NA for an error that names none), and the message,
# a regular expression, where its wording matters (NULL otherwise).
# draws_first: the refusal comes after random draws, by design of the
# sampler, which draws the source frequencies before it looks at the start.
# fixed: the message is matched as it stands, not as a regular expression.
bad <- function(fun, args, kind, argument, error = NULL, draws_first = FALSE,
                fixed = FALSE) {
  list(fun = fun, args = args, kind = kind, argument = argument,
       error = error, draws_first = draws_first, fixed = fixed)
}

# Runs every case. The error is caught here rather than by expect_error(),
# so that a case raising the wrong error is reported and the cases after it
# still run. Whatever the compiled code prints on the way is captured, so
# only the error decides.
expect_bad_cases <- function(cases) {
  for (i in seq_along(cases)) {
    case <- cases[[i]]
    label <- sprintf("case %d, %s -> %s '%s'", i,
                     deparse(case$args, width.cutoff = 60L, nlines = 1L),
                     case$kind, paste(case$error, collapse = ""))
    error <- tryCatch({
      utils::capture.output(do.call(case$fun, case$args))
      NULL
    }, error = function(e) e)
    if (is.null(error)) {
      fail(paste("no error:", label))
      next
    }
    expect_s3_class(error, c(paste0("brelmora_error_", case$kind),
                             "brelmora_error", "error", "condition"),
                    exact = TRUE)
    expected_argument <- if (is.na(case$argument)) NULL else case$argument
    expect_identical(error$argument, expected_argument,
                     info = paste(label, "- argument"))
    if (!is.null(case$error)) {
      expect_match(conditionMessage(error), case$error, fixed = case$fixed,
                   info = label)
    }
  }
}

# Refusals come before the first random number, except where a case says
# that its refusal follows draws.
expect_generator_untouched <- function(cases) {
  set.seed(3)
  before <- .Random.seed
  for (case in cases) {
    if (case$draws_first) next
    try(utils::capture.output(do.call(case$fun, case$args)), silent = TRUE)
  }
  expect_identical(.Random.seed, before)
}
