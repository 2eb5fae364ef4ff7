# Known contributions in the order of the sources, by name when named.
truth_by_source <- function(truth, sources) {
  if (!is.numeric(truth) || length(truth) != length(sources)) {
    abort_argument("'truth' must hold one number per source", "truth")
  }
  if (is.null(names(truth))) return(as.double(truth))
  if (!setequal(names(truth), sources)) {
    abort_argument("the names of 'truth' must be the names of the sources",
                   "truth")
  }
  as.double(truth[sources])
}
