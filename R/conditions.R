# The conditions the package raises. Every error has the class
# c("brelmora_error_<kind>", "brelmora_error", "error", "condition") and
# every warning c("brelmora_warning_<kind>", "brelmora_warning", "warning",
# "condition"), so that callers can tell them apart with tryCatch() or
# testthat's expect_error(class = ). The field `argument` names the argument
# at fault, where there is one. The compiled code builds the same errors.
#
# Kinds of error: "argument" (a value the function cannot take), "data" (the
# samples do not allow what was asked), "sampler" (the sampler refused or
# ended a run), "file" (a file cannot be opened or written), "parallel" (a
# worker process ended without a result), "dependency" (a suggested package
# that a function needs is not installed). Kinds of warning: "convergence",
# "data", "parallel".

brelmora_condition <- function(type, kind, message, argument = NULL,
                               fields = list()) {
  structure(c(list(message = message, call = NULL, argument = argument),
              fields),
            class = c(sprintf("brelmora_%s_%s", type, kind),
                      sprintf("brelmora_%s", type), type, "condition"))
}

# Raises an error of the given kind; `...` adds fields to the condition.
brelmora_abort <- function(kind, message, argument = NULL, ...) {
  stop(brelmora_condition("error", kind, message, argument, list(...)))
}

# Signals a warning of the given kind and returns NULL invisibly.
brelmora_warn <- function(kind, message, ...) {
  warning(brelmora_condition("warning", kind, message, NULL, list(...)))
  invisible(NULL)
}

# Raises a condition caught elsewhere again (an error handed back by a
# parallel worker), its message led by `lead`; class and fields stay.
reraise <- function(condition, lead) {
  condition$message <- paste0(lead, conditionMessage(condition))
  condition$call <- NULL
  stop(condition)
}

abort_argument <- function(message, argument, ...) {
  brelmora_abort("argument", message, argument, ...)
}

abort_data <- function(message, argument = NULL, ...) {
  brelmora_abort("data", message, argument, ...)
}

abort_sampler <- function(message, ...) {
  brelmora_abort("sampler", message, NULL, ...)
}

abort_file <- function(message, argument = NULL, ...) {
  brelmora_abort("file", message, argument, ...)
}

# Stops unless every package in `packages` can be loaded, saying how to
# install those that cannot; `what` says what needs them.
require_packages <- function(packages, what) {
  absent <- packages[!vapply(packages, requireNamespace, logical(1),
                             quietly = TRUE)]
  if (length(absent) == 0L) return(invisible(TRUE))
  brelmora_abort("dependency", sprintf(paste(
    "%s needs the R package%s %s; install %s with",
    "install.packages(c(%s)) (on Debian: apt-get install %s)"),
    what, if (length(absent) > 1L) "s" else "", quoted(absent),
    if (length(absent) > 1L) "them" else "it",
    paste0("\"", absent, "\"", collapse = ", "),
    paste0("r-cran-", tolower(absent), collapse = " ")),
    packages = absent)
}

warn_convergence <- function(message, ...) {
  brelmora_warn("convergence", message, ...)
}

warn_data <- function(message, ...) {
  brelmora_warn("data", message, ...)
}
