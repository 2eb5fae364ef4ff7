# Printing the tables of summaries. Summaries are data frames, or lists of
# them, and a user may keep any of their rows and columns: the print
# methods format whatever columns a table holds, and a subset keeps what
# the methods read beside the table.

# Prints `table` as the summaries show theirs: without row names, doubles
# with `digits` decimals, the columns named in `whole` (counts held as
# doubles, such as effective sample sizes) rounded, the rest as it is.
print_summary_table <- function(table, digits, whole = character(), ...) {
  shown <- table
  class(shown) <- "data.frame"
  counts <- names(shown) %in% whole & vapply(shown, is.double, logical(1))
  shown[counts] <- lapply(shown[counts], round)
  shown[!counts] <- fixed_decimals(shown[!counts], digits)
  print(shown, row.names = FALSE, ...)
}

# A summary table for printing: every double column with the same number
# of decimals, so that a column lines up and keeps its trailing zeros;
# whole numbers (integer columns) stay as they are.
fixed_decimals <- function(table, digits) {
  double_column <- vapply(table, is.double, logical(1))
  table[double_column] <- lapply(table[double_column], formatC,
                                 format = "f", digits = digits)
  table
}

# R keeps the attributes of a data frame when rows are picked but drops
# them when columns are; the print methods read them (the level of the
# intervals, the model, whether the fit converged), so a subset of a
# summary keeps them either way. The `[` method of every classed summary.
subset_summary <- function(x, ...) {
  subset <- NextMethod()
  if (!is.data.frame(subset)) return(subset)
  kept <- setdiff(names(attributes(x)), c("names", "row.names", "class"))
  for (name in kept) attr(subset, name) <- attr(x, name)
  subset
}

#' @export
`[.summary.msa_bayes` <- subset_summary

#' @export
`[.summary.msa_gibbs` <- subset_summary

#' @export
`[.summary.msa_ml` <- subset_summary

#' @export
`[.summary.msa_boot` <- subset_summary

#' @export
`[.msa_comparison` <- subset_summary
