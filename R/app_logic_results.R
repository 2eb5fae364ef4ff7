# The app's result tables as plain functions. An analysis is a list that
# the app fills as the user goes: `input` (what was read, see
# app_read_input()), `pools` and `sources` (the choice, NULL for all),
# `data` (the chosen data), `level`, and for every fit run so far
# `bayes`, `ml` and `boot`, each a list of its `settings` and its `fit`;
# and `groups` and `pool_sizes`, the reporting groups and the pool sizes
# the user gave (NULL for none), with `groups_check` and `sizes_check`,
# what app_capture() gave when they were read from the user's text (an
# error there leaves the table out and says why). Every table comes from
# the package's exported functions, the same calls the reproducing script
# makes.

# The tables an analysis has so far, in the order the app shows them:
# a named list of what app_capture() gives, so that a table's warnings
# (chains that have not converged) and errors (groups that do not match
# the sources) show beside it.
app_tables <- function(analysis) {
  level <- analysis$level
  bayes <- analysis$bayes$fit
  tables <- list()
  if (!is.null(bayes)) {
    tables$bayes_summary <- app_capture(summary(bayes, level = level))
    hyper <- attr(tables$bayes_summary$value, "hyper")
    if (!is.null(hyper)) tables$hyper_summary <- app_capture(hyper)
    tables$assignment <- app_capture(msa_assign(bayes))
    if (!is.null(analysis$groups_check$error)) {
      tables$groups <- app_left_out("reporting groups",
                                    analysis$groups_check$error)
    } else if (!is.null(analysis$groups)) {
      tables$groups <- app_capture(
        msa_groups(bayes, analysis$groups, level = level)$summary)
    }
    if (!is.null(analysis$sizes_check$error)) {
      tables$destinations <- app_left_out("pool sizes",
                                          analysis$sizes_check$error)
    } else if (!is.null(analysis$pool_sizes)) {
      tables$destinations <- app_capture(
        msa_destinations(bayes, analysis$pool_sizes, level = level)$summary)
    }
  }
  if (!is.null(analysis$ml$fit)) {
    tables$ml_summary <- app_capture(summary(analysis$ml$fit, level = level))
  }
  if (!is.null(analysis$boot$fit)) {
    tables$boot_summary <- app_capture(summary(analysis$boot$fit, level = level))
  }
  if (length(app_fits(analysis)) >= 2L) {
    tables$comparison <- app_capture(app_comparison(analysis))
  }
  tables
}

# A table that the user's text on the Data tab (`what`) does not allow,
# with the reason, in the form app_capture() gives, so that the reason
# shows where the table would be.
app_left_out <- function(what, reason) {
  list(value = NULL,
       error = sprintf("this table needs the %s given on the Data tab, which cannot be used: %s",
                       what, reason),
       messages = character(), warnings = character())
}

# The titles of the tables, by name.
app_table_titles <- c(
  bayes_summary = "Bayesian fit: posterior summary",
  hyper_summary = "Bayesian fit: parameters of the prior",
  assignment = "Assignment probabilities of the pool haplotypes",
  groups = "Contributions of the reporting groups",
  destinations = "Where each source's animals go (given the pool sizes)",
  ml_summary = "Maximum likelihood",
  boot_summary = "Bootstrap percentile intervals",
  comparison = "Bayesian and maximum-likelihood estimates side by side")

# The fits of an analysis, named as the comparison names them.
app_fits <- function(analysis) {
  fits <- list(Bayes = analysis$bayes$fit, ML = analysis$ml$fit,
               Bootstrap = analysis$boot$fit)
  fits[!vapply(fits, is.null, logical(1))]
}

app_comparison <- function(analysis) {
  do.call(msa_compare, c(app_fits(analysis), list(level = analysis$level)))
}

# Reporting groups from text, one group a line: "name: source, source".
# Empty text gives NULL (no groups); the groups are checked against the
# sources as msa_groups() checks them.
app_parse_groups <- function(text, sources) {
  lines <- app_lines(text)
  if (length(lines) == 0L) return(NULL)
  parts <- regmatches(lines, regexec("^([^:]+):(.*)$", lines))
  bad <- lengths(parts) == 0L
  if (any(bad)) {
    abort_argument(sprintf(paste("a group is written as 'name: source,",
                                 "source', not '%s'"), lines[bad][1]),
                   "groups")
  }
  groups <- lapply(parts, function(p) trimws(strsplit(p[3], ",")[[1L]]))
  names(groups) <- trimws(vapply(parts, `[`, "", 2L))
  groups <- lapply(groups, function(members) members[nzchar(members)])
  group_list(groups, sources)
}

# Pool sizes from text, one pool a line: "name: size" (or "name = size").
# Empty text gives NULL; msa_destinations() checks the pools and sizes.
app_parse_pool_sizes <- function(text) {
  lines <- app_lines(text)
  if (length(lines) == 0L) return(NULL)
  parts <- regmatches(lines, regexec("^(.+?)\\s*[:=]\\s*([^:=]+)$", lines))
  sizes <- suppressWarnings(as.numeric(vapply(parts, function(p) {
    if (length(p) == 3L) p[3] else NA_character_
  }, "")))
  bad <- is.na(sizes)
  if (any(bad)) {
    abort_argument(sprintf(paste("a pool size is written as 'pool: number',",
                                 "not '%s'"), lines[bad][1]), "pool_sizes")
  }
  stats::setNames(sizes, trimws(vapply(parts, `[`, "", 2L)))
}

# The lines of a text that hold something, trimmed.
app_lines <- function(text) {
  if (is.null(text) || length(text) == 0L) return(character())
  lines <- trimws(unlist(strsplit(as.character(text), "\n", fixed = TRUE)))
  lines[nzchar(lines)]
}

# The assignment table of msa_assign() as the app shows it: one row per
# pool and haplotype, one column of probabilities per source.
app_assignment_wide <- function(assignment) {
  keys <- unique(assignment[c("pool", "haplotype")])
  sources <- unique(assignment$source)
  cell <- match(paste(assignment$pool, assignment$haplotype, sep = "\r"),
                paste(keys$pool, keys$haplotype, sep = "\r"))
  wide <- matrix(NA_real_, nrow(keys), length(sources),
                 dimnames = list(NULL, sources))
  wide[cbind(cell, match(assignment$source, sources))] <- assignment$probability
  cbind(keys, as.data.frame(wide, check.names = FALSE), row.names = NULL)
}
