# Argument checks of the exported functions: one checker per concept, each
# with one message. A checker returns the value in the form the rest of the
# package uses, or raises an error of kind "argument" (see conditions.R)
# that names the argument. Checks the compiled code makes itself are not
# repeated here unless R can say better what is wrong.

# Whole numbers a 32-bit int can hold, elementwise; NA is not one.
is_whole <- function(x) {
  !is.na(x) & is.finite(x) & x == trunc(x) & abs(x) <= .Machine$integer.max
}

# " at least 0", " from 1 to 100", or "" for no bound.
range_text <- function(min, max) {
  shown <- function(v) format(v, scientific = FALSE, trim = TRUE)
  if (is.finite(min) && is.finite(max)) {
    sprintf(" from %s to %s", shown(min), shown(max))
  } else if (is.finite(min)) {
    sprintf(" at least %s", shown(min))
  } else if (is.finite(max)) {
    sprintf(" at most %s", shown(max))
  } else {
    ""
  }
}

# A single whole number in [min, max], as an integer.
check_whole <- function(x, arg, min = -Inf, max = Inf) {
  ok <- is.numeric(x) && length(x) == 1L && is_whole(x) && x >= min &&
    x <= max
  if (!ok) {
    abort_argument(sprintf("'%s' must be a single whole number%s", arg,
                           range_text(min, max)), arg)
  }
  as.integer(x)
}

# A single finite number in [min, max], or above `above` when it is given,
# as a double.
check_number <- function(x, arg, min = -Inf, max = Inf, above = NULL) {
  ok <- is.numeric(x) && length(x) == 1L && is.finite(x) && x >= min &&
    x <= max && (is.null(above) || x > above)
  if (!ok) {
    bound <- if (is.null(above)) range_text(min, max) else {
      sprintf(" greater than %s", format(above, trim = TRUE))
    }
    abort_argument(sprintf("'%s' must be a single number%s", arg, bound), arg)
  }
  as.double(x)
}

# The probability of an interval, strictly between 0 and 1.
check_level <- function(level, arg = "level") {
  ok <- is.numeric(level) && length(level) == 1L && is.finite(level) &&
    level > 0 && level < 1
  if (!ok) {
    abort_argument(sprintf("'%s' must be a number between 0 and 1", arg), arg)
  }
  as.double(level)
}

check_flag <- function(x, arg) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    abort_argument(sprintf("'%s' must be TRUE or FALSE", arg), arg)
  }
  x
}

# NULL, or a whole number that seeds a random stream.
check_seed <- function(seed, arg = "seed") {
  if (is.null(seed)) return(NULL)
  if (!is.numeric(seed) || length(seed) != 1L || !is_whole(seed)) {
    abort_argument(sprintf("'%s' must be NULL or a single whole number", arg),
                   arg)
  }
  as.integer(seed)
}

# The number of processes to run on.
check_cores <- function(cores, arg = "cores") {
  check_whole(cores, arg, min = 1)
}

# Counts: whole numbers from 0 that an int holds, none missing, as
# integers; names and dimensions are kept.
check_counts <- function(x, arg) {
  ok <- (is.numeric(x) || (is.logical(x) && length(x) == 0L)) &&
    !is.data.frame(x) && all(is_whole(x)) && all(x >= 0)
  if (!ok) {
    abort_argument(sprintf(paste("'%s' must hold counts: whole numbers from 0",
                                 "to %d, none missing"), arg,
                           .Machine$integer.max), arg)
  }
  storage.mode(x) <- "integer"
  x
}

# A numeric vector (logical NA counts as numeric), as doubles; with
# `length`, of exactly that length.
check_numeric <- function(x, arg, length = NULL) {
  if (!(is.numeric(x) || is.logical(x)) || is.object(x) || is.list(x)) {
    abort_argument(sprintf("'%s' must be a numeric vector", arg), arg)
  }
  if (!is.null(length) && base::length(x) != length) {
    abort_argument(sprintf("'%s' must have length %.0f, not %.0f", arg,
                           length, base::length(x)), arg)
  }
  storage.mode(x) <- "double"
  x
}

# A single string, neither missing nor empty.
check_string <- function(x, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x) || !nzchar(x)) {
    abort_argument(sprintf("'%s' must be a single non-empty string", arg), arg)
  }
  x
}

# One of `choices`; the whole vector of choices (a function's default)
# gives the first. Unique abbreviations are accepted, as by match.arg().
check_choice <- function(x, choices, arg) {
  if (identical(x, choices)) return(choices[1L])
  if (is.character(x) && length(x) == 1L && !is.na(x)) {
    hit <- pmatch(x, choices)
    if (!is.na(hit)) return(choices[hit])
  }
  abort_argument(sprintf("'%s' must be one of %s", arg,
                         paste0("\"", choices, "\"", collapse = ", ")), arg)
}

# The prefix of files to write, as the C library will open it: "~"
# expanded, in the native encoding. Its directory must exist; with
# `max_bytes`, the name may be at most that long.
check_file_prefix <- function(prefix, arg, max_bytes = NULL) {
  prefix <- enc2native(path.expand(check_string(prefix, arg)))
  directory <- dirname(prefix)
  if (!dir.exists(directory)) {
    abort_argument(sprintf("the directory of '%s' does not exist: %s", arg,
                           directory), arg)
  }
  check_name_bytes(prefix, arg, max_bytes)
  prefix
}

# File names (or prefixes) made from an argument, at most max_bytes long.
check_name_bytes <- function(names, arg, max_bytes) {
  if (is.null(max_bytes)) return(invisible(names))
  long <- nchar(names, type = "bytes") > max_bytes
  if (any(long)) {
    abort_argument(sprintf("'%s' is too long: the file name %s has %d bytes, at most %d are allowed",
                           arg, names[long][1],
                           nchar(names[long][1], type = "bytes"), max_bytes),
                   arg)
  }
  invisible(names)
}

# The library's capacities: haplotypes and sources of the sampler,
# categories of the Dirichlet deviate, bytes of a trace file prefix,
# threads of the genotype likelihood tables.
library_capacity <- function(what) {
  capacities <- .Call(C_capacities)
  capacities[[what]]
}

# One number per category, 2 to the Dirichlet deviate's capacity of them,
# as a vector of doubles that keeps its names.
check_categories <- function(x, arg, what) {
  if (is.matrix(x)) abort_argument(sprintf("'%s' must be a numeric vector", arg), arg)
  x <- check_numeric(x, arg)
  max <- library_capacity("categories")
  if (length(x) < 2L || length(x) > max) {
    abort_argument(sprintf("'%s' must hold 2 to %d %s, not %d", arg, max, what,
                           length(x)), arg)
  }
  x
}

# Known contributions to mark in a plot, as a matrix of sources by pools.
# One pool takes a vector with one number per source; several take a
# matrix with one row per source and one column per pool, or the other way
# round when its dimnames say so. Named entries are matched by name.
check_truth <- function(truth, sources, pools, arg = "truth") {
  shape <- if (length(pools) == 1L) "one number per source" else {
    sprintf("a matrix with one row per source and one column per pool (%d x %d)",
            length(sources), length(pools))
  }
  if (!is.numeric(truth) || is.object(truth)) {
    abort_argument(sprintf("'%s' must hold %s", arg, shape), arg)
  }
  if (is.null(dim(truth)) && length(pools) == 1L) {
    truth <- matrix(truth, ncol = 1L, dimnames = list(names(truth), NULL))
  }
  if (is.matrix(truth) && setequal(rownames(truth), pools) &&
      setequal(colnames(truth), sources) && !setequal(rownames(truth), sources)) {
    truth <- t(truth)
  }
  if (!is.matrix(truth) || nrow(truth) != length(sources) ||
      ncol(truth) != length(pools)) {
    abort_argument(sprintf("'%s' must hold %s", arg, shape), arg)
  }
  rows <- matched_names(rownames(truth), sources, arg, "sources")
  columns <- matched_names(colnames(truth), pools, arg, "pools")
  out <- truth[rows, columns, drop = FALSE]
  storage.mode(out) <- "double"
  dimnames(out) <- list(source = sources, pool = pools)
  out
}

# Where the entries named `given` (or, unnamed, in their order) stand
# among `wanted`; the names must be exactly those wanted.
matched_names <- function(given, wanted, arg, what) {
  if (is.null(given)) return(seq_along(wanted))
  if (!setequal(given, wanted) || anyDuplicated(given)) {
    abort_argument(sprintf("the names of '%s' must be the names of the %s",
                           arg, what), arg)
  }
  match(wanted, given)
}

# Pools picked by name or number among `pools`; NULL picks all. Returns
# their names.
check_pool_choice <- function(x, pools, arg = "pools") {
  if (is.null(x)) return(pools)
  ok <- length(x) >= 1L && !anyDuplicated(x) &&
    ((is.character(x) && all(x %in% pools)) ||
       (is.numeric(x) && all(is_whole(x)) && all(x >= 1 & x <= length(pools))))
  if (!ok) {
    abort_argument(sprintf("'%s' must name pools of the fit (%s) or give their numbers",
                           arg, paste(pools, collapse = ", ")), arg)
  }
  if (is.character(x)) x else pools[x]
}

# Checks of the options of the delimited-file reader (read_delimited.R).

# A column of a table of animals: a plain vector, one value per row (not a
# list or matrix column), refused naming the argument `arg` otherwise.
check_plain_column <- function(value, column, arg) {
  if (!is.atomic(value) || !is.null(dim(value))) {
    abort_argument(sprintf("column '%s' of 'x' must hold one value per row",
                           column), arg)
  }
  value
}

# "auto", or the single character that separates the fields of a file.
check_separator <- function(sep, arg = "sep") {
  ok <- is.character(sep) && length(sep) == 1L && !is.na(sep) &&
    (sep == "auto" || (nchar(sep, "chars") == 1L && !sep %in% c("\"", "\n", "\r")))
  if (!ok) {
    abort_argument(sprintf(paste("'%s' must be \"auto\" or one character",
                                 "such as \",\", \";\" or \"\\t\""), arg), arg)
  }
  sep
}

# "auto", or the name of an encoding that iconv() converts from; R's
# "UTF-8-BOM" is UTF-8 (the reader drops a byte order mark anyway).
check_encoding <- function(encoding, arg = "encoding") {
  if (identical(toupper(encoding), "UTF-8-BOM")) return("UTF-8")
  ok <- is.character(encoding) && length(encoding) == 1L && !is.na(encoding) &&
    (encoding == "auto" || toupper(encoding) %in% toupper(iconvlist()))
  if (!ok) {
    abort_argument(sprintf(paste("'%s' must be \"auto\" or an encoding that",
                                 "iconv() knows, such as \"UTF-8\" or \"latin1\""),
                           arg), arg)
  }
  encoding
}

# Checks that serve the Bayesian fits: their threads, the arguments that
# update() does not apply and the memory a request would need.

# The number of threads of a fit: a whole number from 1 to the most the
# library's likelihood tables use.
check_threads <- function(threads, arg = "threads") {
  check_whole(threads, arg, min = 1, max = library_capacity("threads"))
}

# Refuses the arguments `given` (their names, "" for an unnamed one) that a
# function `fun` taking only `takes` was called with; those in `fixed` are
# ones it cannot change, for the reason `why`.
check_no_other_arguments <- function(given, fun, takes, fixed = character(),
                                     why = "") {
  if (length(given) == 0L) return(invisible(NULL))
  first <- given[1L]
  takes <- sprintf("it takes only %s", quoted(takes))
  if (!nzchar(first)) {
    abort_argument(sprintf("%s was given an argument too many: %s", fun,
                           takes), "...")
  }
  message <- if (first %in% fixed) {
    sprintf("%s cannot change '%s': %s", fun, first, why)
  } else {
    sprintf("'%s' is not an argument of %s: %s", first, fun, takes)
  }
  abort_argument(message, first)
}

# The names of the arguments in `...`, "" for unnamed ones, without
# evaluating them.
dots_names <- function(...) {
  call <- substitute(list(...))
  given <- names(call)[-1L]
  if (is.null(given)) given <- rep("", length(call) - 1L)
  given
}

# The values the stick-breaking transforms take from users.

# Proportions broken off a stick of length 1, as a plain vector of
# doubles: finite numbers at least 0, none missing, that sum to at most 1
# (within 1e-8), so that no remainder is negative.
check_stick_proportions <- function(p, arg) {
  p <- as.vector(check_numeric(p, arg))
  if (!all(is.finite(p) & p >= 0)) {
    abort_argument(sprintf("'%s' must hold proportions: finite numbers at least 0, none missing",
                           arg), arg)
  }
  if (sum(p) > 1 + 1e-8) {
    abort_argument(sprintf("'%s' must hold proportions that sum to at most 1, not %.10g",
                           arg, sum(p)), arg)
  }
  p
}

# Stick fractions, as a plain vector of doubles: numbers from 0 to 1, none
# missing.
check_stick_fractions <- function(x, arg) {
  x <- as.vector(check_numeric(x, arg))
  if (!all(!is.na(x) & x >= 0 & x <= 1)) {
    abort_argument(sprintf("'%s' must hold stick fractions: numbers from 0 to 1, none missing",
                           arg), arg)
  }
  x
}

# Unbounded coordinates, as a plain vector of doubles: Inf and -Inf stand
# for the fractions 1 and 0; none may be missing.
check_stick_coordinates <- function(q, arg) {
  q <- as.vector(check_numeric(q, arg))
  if (anyNA(q)) {
    abort_argument(sprintf("'%s' must hold coordinates: numbers or Inf or -Inf, none missing",
                           arg), arg)
  }
  q
}

# Checks of genotype reading and simulation, and of the memory a request needs.

# The ploidy of every locus as msa_genotypes() is told to read it: 1 or 2
# where it is given, NA where it is left to the data ("auto"). `ploidy` is
# "auto", one number for every locus, one per locus in their order, or
# numbers named by locus for those loci only.
check_ploidy <- function(ploidy, loci, arg = "ploidy") {
  fixed <- rep(NA_integer_, length(loci))
  if (identical(ploidy, "auto")) return(fixed)
  named <- !is.null(names(ploidy))
  ok <- is.numeric(ploidy) && length(ploidy) >= 1L && all(is_whole(ploidy)) &&
    all(ploidy %in% 1:2) &&
    (if (named) all(names(ploidy) %in% loci) && !anyDuplicated(names(ploidy))
     else length(ploidy) %in% c(1L, length(loci)))
  if (!ok) {
    abort_argument(sprintf(paste("'%s' must be \"auto\", or 1 or 2: one value,",
                                 "one per locus (%d), or values named by locus"),
                           arg, length(loci)), arg)
  }
  if (named) {
    fixed[match(names(ploidy), loci)] <- as.integer(ploidy)
    return(fixed)
  }
  rep_len(as.integer(ploidy), length(loci))
}

# Stops with an error naming `arg` when `what`, which needs `bytes` of
# memory, needs more than the machine has (MemTotal in /proc/meminfo), or
# more than the option brelmora.memory_limit (in bytes) allows where it is
# set. Where neither is known nothing is checked. `advice`, when given,
# ends the message: what to change. Returns `bytes` invisibly.
check_memory_need <- function(bytes, arg, what, advice = NULL) {
  limit <- memory_limit()
  if (is.null(limit) || bytes <= limit$bytes) return(invisible(bytes))
  abort_argument(sprintf("%s would need %s of memory, more than %s%s", what,
                         format_bytes(bytes), limit$text,
                         if (is.null(advice)) "" else paste0(": ", advice)),
                 arg, bytes = bytes)
}

# The memory a request may use: list(bytes, text), or NULL when unknown.
memory_limit <- function() {
  option <- getOption("brelmora.memory_limit")
  if (!is.null(option)) {
    if (!is.numeric(option) || length(option) != 1L || is.na(option) ||
        option <= 0) {
      abort_argument("the option brelmora.memory_limit must be a number of bytes above 0",
                     "brelmora.memory_limit")
    }
    return(list(bytes = option,
                text = sprintf("the %s that the option brelmora.memory_limit allows",
                               format_bytes(option))))
  }
  total <- machine_memory()
  if (is.na(total)) return(NULL)
  list(bytes = total, text = sprintf("the %s this machine has",
                                     format_bytes(total)))
}

# The machine's memory in bytes from the MemTotal line of `meminfo`, NA
# where there is no such file or line (as on macOS and Windows).
machine_memory <- function(meminfo = "/proc/meminfo") {
  lines <- tryCatch(suppressWarnings(readLines(meminfo, warn = FALSE)),
                    error = function(e) character())
  total <- grep("^MemTotal:[[:space:]]*[0-9]+[[:space:]]*kB", lines, value = TRUE)
  if (length(total) == 0L) return(NA_real_)
  1024 * as.numeric(sub("^MemTotal:[[:space:]]*([0-9]+).*$", "\\1", total[1]))
}

# A number of bytes for people: "74.5 GB" (powers of 1000).
format_bytes <- function(bytes) {
  units <- c("bytes", "kB", "MB", "GB", "TB", "PB", "EB")
  power <- 0
  while (bytes >= 1000^(power + 1) && power < length(units) - 1) power <- power + 1
  paste(trimws(formatC(bytes / 1000^power, digits = 3, format = "fg")),
        units[power + 1])
}

# Checks of the contribution priors of the samplers of several pools, within
# the bounds that the samplers' core keeps.

# The independent prior of a fit: NULL or one Dirichlet parameter per
# source. The core holds the parameters in single precision: it refuses any
# above 1e30 and a prior whose every entry rounds to 0 there (at most 2^-150,
# half the smallest positive single).
check_chain_alpha <- function(prior, sources) {
  alpha <- check_contrib_prior(prior, sources)
  if (!is.null(alpha) && (any(alpha > 1e30) || !any(alpha > 2^-150))) {
    abort_argument(paste("'contrib_prior' must hold numbers of at most 1e30, not all",
                         "of them 0 in single precision (at most 7e-46)"),
                   "contrib_prior")
  }
  alpha
}

# The hierarchical prior's chain starts at the concentration shape / rate
# and the mean 1/R, so that the shapes c mu_r of the contributions start at
# shape / rate / R; the core's chain stays where every such shape is at
# least 1e-300 and the concentration at most 1e100. R = NULL gives the
# bounds that hold for every number of sources, and an error names the
# argument that puts the start out of bounds ('shape' below, 'rate'
# above); for R sources it names `arg`.
check_concentration_start <- function(shape, rate, R = NULL, arg = "contrib_prior") {
  start <- shape / rate
  # As the core tests it, so that both refuse the same values.
  low <- !(start / (if (is.null(R)) 1 else R) >= 1e-300)
  least <- 1e-300 * if (is.null(R)) 1 else R
  if (!low && start <= 1e100) return(invisible(start))
  if (is.null(R)) {
    arg <- if (low) "shape" else "rate"
    abort_argument(sprintf(paste("'shape' / 'rate', the prior mean of the concentration",
                                 "where the chain starts, is %s; it must be from 1e-300",
                                 "to 1e100"), format(start, digits = 3)), arg)
  }
  abort_argument(sprintf(paste("'%s' has shape / rate = %s, the prior mean of the",
                               "concentration where the chain starts; with %d sources",
                               "it must be from %s to 1e100"),
                         arg, format(start, digits = 3), as.integer(R),
                         format(least, digits = 3)), arg)
}

# The covariate tables of msa_covariates().

# One table or a list of tables of covariates, each as list(pools (NULL
# for covariates of the sources), sources, values: a numeric matrix with a
# row per row of the table and a named column per covariate). Values may
# be NA, which the match against the data refuses where it needs them.
check_covariate_tables <- function(x, arg) {
  tables <- if (is.list(x) && !is.data.frame(x)) x else list(x)
  lapply(seq_along(tables), function(i) {
    check_covariate_table(tables[[i]],
                          if (length(tables) > 1L) sprintf("%s[[%d]]", arg, i) else arg,
                          arg)
  })
}

check_covariate_table <- function(table, what, arg) {
  refuse <- function(why) abort_argument(sprintf("'%s' %s", what, why), arg)
  if (is.matrix(table)) {
    if (!is.numeric(table)) refuse("must be a numeric matrix or a data frame")
    if (is.null(rownames(table))) refuse("must have its rows named by source")
    if (ncol(table) > 0L && is.null(colnames(table))) {
      refuse("must have its columns named by covariate")
    }
    keys <- list(source = rownames(table))
    values <- unname(table)
    colnames(values) <- colnames(table)
  } else if (is.data.frame(table)) {
    if (!"source" %in% names(table)) refuse("must have a column 'source'")
    key_columns <- intersect(c("pool", "source"), names(table))
    keys <- lapply(table[key_columns], function(column) {
      if (!(is.character(column) || is.factor(column)) || anyNA(column)) {
        refuse("must name its pools and sources by strings, none of them missing")
      }
      as.character(column)
    })
    covariates <- table[setdiff(names(table), key_columns)]
    numeric <- vapply(covariates, is.numeric, logical(1))
    if (!all(numeric)) {
      refuse(sprintf("must have numeric covariates: column '%s' is not",
                     names(covariates)[!numeric][1]))
    }
    values <- matrix(as.double(unlist(covariates, use.names = FALSE)), nrow(table),
                     ncol(covariates), dimnames = list(NULL, names(covariates)))
  } else {
    refuse("must be a numeric matrix, a data frame or a list of them")
  }
  if (any(!nzchar(colnames(values)) | is.na(colnames(values)))) {
    refuse("must name every covariate")
  }
  if (any(is.infinite(values) | is.nan(values))) refuse("must have finite covariates")
  pairs <- if (is.null(keys$pool)) keys$source else paste(keys$pool, keys$source, sep = "\r")
  if (anyDuplicated(pairs)) {
    twice <- which(duplicated(pairs))[1]
    refuse(sprintf("must have one row per %s: %s comes twice",
                   if (is.null(keys$pool)) "source" else "pool and source",
                   if (is.null(keys$pool)) sprintf("source '%s'", keys$source[twice]) else
                     sprintf("pool '%s' and source '%s'", keys$pool[twice], keys$source[twice])))
  }
  list(pools = keys$pool, sources = keys$source, values = values)
}

# The known values of the prior's parameters that the plots mark.

# A numeric vector named by some of `parameters`, each at most once, as a
# vector over all of them with NA for those not given.
check_parameter_truth <- function(truth, parameters, arg = "truth") {
  known <- parameter_list(parameters)
  given <- names(truth)
  if (!is.numeric(truth) || is.object(truth) || !is.null(dim(truth)) ||
      length(truth) == 0L || is.null(given) || anyNA(given) || !all(nzchar(given))) {
    abort_argument(sprintf("'%s' must be a numeric vector named by parameters of the prior (%s)",
                           arg, known), arg)
  }
  unknown <- setdiff(given, parameters)
  if (length(unknown) > 0L) {
    abort_argument(sprintf("'%s' names %s, not a parameter of the prior (%s)",
                           arg, quoted(unknown[1]), known), arg)
  }
  if (anyDuplicated(given)) {
    abort_argument(sprintf("'%s' names '%s' more than once", arg,
                           given[duplicated(given)][1]), arg)
  }
  if (!all(is.finite(truth))) {
    abort_argument(sprintf("'%s' must hold finite numbers", arg), arg)
  }
  out <- stats::setNames(rep(NA_real_, length(parameters)), parameters)
  out[given] <- as.double(truth)
  out
}

# The parameters for a message: the first few, quoted.
parameter_list <- function(parameters, shown = 6L) {
  out <- quoted(utils::head(parameters, shown))
  if (length(parameters) > shown) out <- paste0(out, ", ...")
  out
}

# Pool animals of known origin (msa_data(), msa_data_long(), msa_genotypes()).

# The counts of pool animals of known origin that msa_data() takes as
# `known`, as an integer array haplotype x source x pool: NULL (none); for
# one pool a matrix or data frame of haplotypes by sources; for any number
# of pools a list of such matrices named by pool (pools left out have
# none) or an array haplotype x source x pool. Named rows and columns are
# matched to the haplotypes and sources (rows left out count 0); unnamed
# ones must be all of them, in their order.
check_known_counts <- function(known, haplotypes, sources, pools,
                               arg = "known") {
  if (is.null(known)) return(NULL)
  H <- length(haplotypes)
  R <- length(sources)
  M <- length(pools)
  several <- paste("a list of matrices (haplotypes by sources) named by pool,",
                   "or an array haplotype x source x pool")
  if (is.list(known) && !is.data.frame(known)) {
    given <- names(known)
    if (length(known) == 0L || is.null(given) || anyNA(given) ||
        !all(nzchar(given)) || anyDuplicated(given)) {
      abort_argument(sprintf("'%s' must be %s", arg, several), arg)
    }
    unknown <- setdiff(given, pools)
    if (length(unknown) > 0L) {
      abort_data(sprintf("'%s' names %s, which is not a pool (%s)", arg,
                         quoted(unknown[1]), parameter_list(pools)), arg)
    }
    parts <- lapply(pools, function(p) {
      if (is.null(known[[p]])) return(matrix(0, H, R))
      known_pool_matrix(known[[p]], haplotypes, sources, p, arg)
    })
  } else if (is.array(known) && length(dim(known)) == 3L) {
    if (dim(known)[3] != M) {
      abort_argument(sprintf("'%s' has %d pools (its third dimension), the data %d",
                             arg, dim(known)[3], M), arg)
    }
    order <- seq_len(M)
    if (!is.null(dimnames(known)[[3]])) {
      order <- match(pools, dimnames(known)[[3]])
      if (anyNA(order)) {
        abort_data(sprintf("'%s' has no pool %s (its third dimension names the pools)",
                           arg, quoted(pools[is.na(order)][1])), arg)
      }
    }
    parts <- lapply(seq_len(M), function(j) {
      known_pool_matrix(known[, , order[j]], haplotypes, sources, pools[j], arg)
    })
  } else if (M == 1L && (is.matrix(known) || is.data.frame(known))) {
    parts <- list(known_pool_matrix(known, haplotypes, sources, pools, arg))
  } else {
    abort_argument(sprintf("'%s' must be %s%s", arg, several,
                           if (M == 1L) ", or for one pool a matrix" else ""),
                   arg)
  }
  out <- array(as.integer(unlist(parts)), c(H, R, M),
               dimnames = list(haplotype = haplotypes, source = sources,
                               pool = pools))
  out
}

# One pool's known animals, haplotypes by sources, checked and matched to
# the data's haplotypes and sources.
known_pool_matrix <- function(x, haplotypes, sources, pool, arg) {
  x <- source_counts(x, arg)
  line <- function(given, wanted, what, extent) {
    if (is.null(given)) {
      if (extent != length(wanted)) {
        abort_argument(sprintf("'%s' for pool '%s' has %d %s, the data %d; name them to give some only",
                               arg, pool, extent, what, length(wanted)), arg)
      }
      return(seq_along(wanted))
    }
    at <- match(given, wanted)
    if (anyNA(at) || anyDuplicated(given)) {
      k <- which(is.na(at) | duplicated(given))[1]
      abort_data(sprintf("'%s' for pool '%s' names %s '%s', %s", arg, pool,
                         sub("s$", "", what), given[k],
                         if (is.na(at[k])) sprintf("which is not among the %s of the data", what)
                         else "twice"), arg)
    }
    at
  }
  rows <- line(rownames(x), haplotypes, "haplotypes", nrow(x))
  columns <- line(colnames(x), sources, "sources", ncol(x))
  check_count_values(x, arg, function(i) {
    at <- arrayInd(i, dim(x))
    sprintf("haplotype '%s' and source '%s' of pool '%s'", haplotypes[rows[at[1]]],
            sources[columns[at[2]]], pool)
  })
  out <- matrix(0, length(haplotypes), length(sources))
  out[rows, columns] <- x
  out
}

# Checks of the stock-specific catch, its strata and the bias correction.

# A Bayesian fit for a function that works on its posterior draws; a
# maximum-likelihood fit gets a message saying which fit it needs.
check_posterior_fit <- function(fit, what) {
  if (inherits(fit, c("msa_ml", "msa_boot"))) {
    abort_argument(sprintf(paste("%s works on the posterior draws of a fit of",
                                 "msa_bayes(); 'fit' is a maximum-likelihood",
                                 "fit"), what), "fit")
  }
  check_derived_fit(fit)
  fit
}

# Numbers from 0, one for every pool in `needed`: a vector in the order of
# `pools` (all of the fit's pools), or named by pool (at least those
# needed). Gives them named by the pools needed, as doubles.
check_catch <- function(catch, pools, needed = pools, arg = "catch") {
  bad <- function(why) abort_argument(sprintf("'%s' %s", arg, why), arg)
  if (!is.numeric(catch) || is.object(catch) || !is.null(dim(catch)) ||
      length(catch) == 0L) {
    bad("must be a numeric vector of the number of animals in each pool")
  }
  given <- names(catch)
  if (is.null(given)) {
    if (length(catch) != length(pools)) {
      bad(sprintf("must give one number per pool of the fit (%d: %s), or be named by pool",
                  length(pools), paste(pools, collapse = ", ")))
    }
    given <- pools
  }
  unknown <- setdiff(given, pools)
  if (length(unknown) > 0L) bad(sprintf("names %s, not a pool of the fit", quoted(unknown[1])))
  if (anyDuplicated(given)) bad(sprintf("names pool '%s' twice", given[anyDuplicated(given)]))
  absent <- setdiff(needed, given)
  if (length(absent) > 0L) bad(sprintf("gives no number for pool %s", quoted(absent[1])))
  catch <- stats::setNames(as.double(catch), given)[needed]
  if (!all(is.finite(catch)) || any(catch < 0)) {
    bad("must hold finite numbers from 0")
  }
  catch
}

# Coefficients of variation from 0: one unnamed for all pools, one per
# pool of the fit in order, or named by pool (at least those in
# `needed`); named by the pools needed.
check_catch_cv <- function(cv, pools, needed = pools, arg = "cv") {
  named <- !is.null(names(cv))
  if (!is.numeric(cv) || is.object(cv) || !is.null(dim(cv)) ||
      !(length(cv) %in% c(1L, length(pools)) || named) || !all(is.finite(cv)) ||
      any(cv < 0)) {
    abort_argument(sprintf(paste("'%s' must be one finite number from 0, or one",
                                 "per pool (%d)"), arg, length(pools)), arg)
  }
  if (named) return(check_catch(cv, pools, needed, arg))
  stats::setNames(rep_len(as.double(cv), length(pools)), pools)[needed]
}

# The fisheries as a named list of the pools (strata) of each: from such a
# list, each pool in at most one fishery, or from a vector giving the
# fishery of every pool (in order, or named by pool). NULL makes all pools
# one fishery, "total".
check_strata <- function(strata, pools, arg = "strata") {
  bad <- function(why) abort_argument(sprintf("'%s' %s", arg, why), arg)
  if (is.null(strata)) return(list(total = pools))
  if (is.character(strata) || is.factor(strata)) {
    labels <- as.character(strata)
    owner <- names(strata)
    if (is.null(owner)) {
      if (length(labels) != length(pools)) {
        bad(sprintf("gives %d fisheries for %d pools", length(labels), length(pools)))
      }
      owner <- pools
    }
    if (anyNA(labels) || any(labels == "")) bad("must give a fishery for every pool it names")
    # Fisheries and their strata in the order of the fit's pools.
    in_order <- order(match(owner, pools))
    labels <- labels[in_order]
    owner <- owner[in_order]
    strata <- split(owner, factor(labels, unique(labels)))
  }
  if (!is.list(strata) || length(strata) == 0L || is.null(names(strata)) ||
      anyNA(names(strata)) || any(names(strata) == "")) {
    bad(paste("must be a named list of the pools of each fishery, or a",
              "vector giving the fishery of each pool"))
  }
  if (anyDuplicated(names(strata))) {
    bad(sprintf("names fishery '%s' twice", names(strata)[anyDuplicated(names(strata))]))
  }
  strata <- lapply(strata, as.character)
  members <- unlist(strata, use.names = FALSE)
  if (any(lengths(strata) == 0L)) {
    bad(sprintf("gives fishery '%s' no pools", names(strata)[lengths(strata) == 0L][1]))
  }
  unknown <- setdiff(members, pools)
  if (length(unknown) > 0L) bad(sprintf("names %s, not a pool of the fit", quoted(unknown[1])))
  twice <- members[duplicated(members)]
  if (length(twice) > 0L) bad(sprintf("puts pool '%s' in more than one fishery", twice[1]))
  strata
}

# Simulated mixtures of msa_assess() and duplicate samples of msa_duplicates()

# The true proportions of msa_assess(): NULL (drawn), one vector of the
# reporting units (named by unit, or in their order) or of the sources
# (named by source), or a list of such vectors, one per scenario. Returns
# the checked vectors, each named in the order of the units or sources.
check_assess_proportions <- function(p, units, sources) {
  if (is.list(p) && !is.data.frame(p)) {
    if (length(p) == 0L || any(vapply(p, is.null, logical(1)))) {
      abort_argument("'proportions' as a list must give one vector per scenario",
                     "proportions")
    }
    return(lapply(p, check_assess_proportions, units = units,
                  sources = sources))
  }
  by_source <- !is.null(p) && !is.null(names(p)) &&
    setequal(names(p), sources) && !setequal(names(p), names(units))
  if (!by_source) return(check_unit_proportions(p, names(units)))
  ok <- is.numeric(p) && length(p) == length(sources) && all(is.finite(p)) &&
    all(p >= 0) && abs(sum(p) - 1) < 1e-8
  if (!ok) {
    abort_argument(sprintf(paste("'proportions' by source must give the %d",
                                 "sources numbers from 0 that sum to 1"),
                           length(sources)), "proportions")
  }
  stats::setNames(as.double(p[sources]), sources)
}

# How msa_assess() keeps a mixture's animals out of its fit: "mixture"
# (they leave the baseline) or a fraction strictly between 0 and 1 that
# every source holds out.
check_holdout <- function(holdout, arg = "holdout") {
  if (identical(holdout, "mixture")) return(holdout)
  ok <- is.numeric(holdout) && length(holdout) == 1L && is.finite(holdout) &&
    holdout > 0 && holdout < 1
  if (!ok) {
    abort_argument(sprintf(paste("'%s' must be \"mixture\" or a fraction",
                                 "strictly between 0 and 1"), arg), arg)
  }
  as.double(holdout)
}

# The source frequencies of a Bayesian fit of several pools.

# "shared" or "separate". Separate frequencies are those of the full model
# (the conditional one holds them fixed, the same in every pool), with a
# prior of the contributions that leaves the pools apart (one with
# parameters of its own links them) and without trace files (a chain of
# each pool would write the same files).
check_frequencies_choice <- function(frequencies, model, contrib_prior,
                                     sources, trace_prefix) {
  frequencies <- check_choice(frequencies, c("shared", "separate"),
                              "frequencies")
  if (frequencies == "shared") return(frequencies)
  if (identical(model, "conditional")) {
    abort_argument(paste("frequencies = \"separate\" applies to the full",
                         "model: the conditional model holds the source",
                         "frequencies fixed, the same for every pool, and",
                         "so fits every pool apart already"), "frequencies")
  }
  if (!is.null(prior_hyper_names(contrib_prior, sources))) {
    abort_argument(sprintf(paste("frequencies = \"separate\" fits every pool",
                                 "on its own, but the prior of %s links the",
                                 "pools: give an independent prior",
                                 "(contrib_prior = NULL or one parameter per",
                                 "source), or keep the frequencies shared"),
                           prior_description(contrib_prior)), "frequencies")
  }
  if (!is.null(trace_prefix)) {
    abort_argument(paste("trace files are written for shared source",
                         "frequencies only: a chain of every pool would",
                         "write the same files"), "trace_prefix")
  }
  frequencies
}

# The moves of the contributions in msa_bayes().
check_contribution_moves <- function(moves, data) {
  moves <- check_flag(moves, "moves")
  if (moves && !inherits(data, "msa_data")) {
    abort_argument(paste("'moves' must be FALSE for genotypes: the moves work",
                         "on haplotype counts"), "moves")
  }
  moves
}
