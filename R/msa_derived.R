#' Source of the pool individuals, by haplotype
#'
#' For every haplotype seen in the pool, the posterior probability that a
#' pool individual carrying it comes from each source. In one draw of the
#' contributions \eqn{f} and the source frequencies \eqn{q}, an individual
#' with haplotype \eqn{h} comes from source \eqn{r} with probability
#' \eqn{f_r q_{rh} / \sum_s f_s q_{sh}}; the result is the mean of that
#' probability over all draws of all chains.
#'
#' @param fit A fit of class \code{msa_bayes}.
#' @return A matrix with one row per haplotype of positive pool count and
#'   one column per source, each row summing to 1; its dimnames are named
#'   \code{haplotype} and \code{source}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 500, seed = 1,
#'                  progress = FALSE)
#' round(msa_assign(fit), 2)
#' @export
msa_assign <- function(fit) {
  draws <- fit_draws(fit)
  pool <- fit$data$pool
  H <- length(pool)
  seen <- which(pool > 0L)
  out <- vapply(seen, function(h) {
    # Source-major frequencies: haplotype h of source r is column (r-1)H + h.
    joint <- draws$f * draws$q[, (seq_len(ncol(draws$f)) - 1L) * H + h,
                               drop = FALSE]
    total <- rowSums(joint)
    if (any(!(total > 0))) {
      abort_argument(sprintf("haplotype '%s' has zero pool frequency in some draws of 'fit'",
                             names(pool)[h]), "fit")
    }
    colMeans(joint / total)
  }, numeric(ncol(draws$f)))
  dimnames(out) <- list(source = colnames(draws$f),
                        haplotype = names(pool)[seen])
  t(out)
}

#' Contributions of groups of sources
#'
#' Adds up the contributions of the sources in each group, draw by draw,
#' and summarises the posterior of the group sums.
#'
#' @param fit A fit of class \code{msa_bayes}.
#' @param groups The groups: a named list of vectors of source names, or a
#'   character vector giving the group of every source (in the order of the
#'   sources, or named by source). Every source must be in exactly one
#'   group, and every group must have at least one source.
#' @param level Probability of the central credible intervals.
#' @return An object of class \code{msa_groups}: a list with \code{groups},
#'   the named list of the sources of each group; \code{draws}, a
#'   \code{coda::mcmc.list} of the group sums with one chain per chain of
#'   the fit; \code{summary}, a data frame with one row per group:
#'   \code{group}, the posterior mean (\code{estimate}), \code{sd},
#'   \code{median} and the credible interval (\code{lower}, \code{upper})
#'   of its contribution; and \code{level}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 500, seed = 1,
#'                  progress = FALSE)
#' msa_groups(fit, list(northern = c("north", "east"),
#'                      southern = c("south", "west")))
#' @export
msa_groups <- function(fit, groups, level = 0.95) {
  draws <- fit_draws(fit)
  level <- check_level(level)
  groups <- group_list(groups, colnames(draws$f))
  membership <- vapply(groups, function(members) {
    as.double(colnames(draws$f) %in% members)
  }, numeric(ncol(draws$f)))
  membership <- matrix(membership, ncol = length(groups),
                       dimnames = list(NULL, names(groups)))
  chains <- coda::mcmc.list(lapply(fit$contributions, function(chain) {
    coda::mcmc(as.matrix(chain) %*% membership, start = stats::start(chain),
               thin = coda::thin(chain))
  }))
  out <- list(groups = groups, draws = chains,
              summary = draw_table(draws$f %*% membership, level, "group"),
              level = level)
  class(out) <- "msa_groups"
  out
}

#' @export
print.msa_groups <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions of %d groups of sources: posterior summary, %g%% credible intervals\n",
              length(x$groups), 100 * x$level))
  print(fixed_decimals(x$summary, digits), row.names = FALSE, ...)
  for (group in names(x$groups)) {
    cat(sprintf("  %s: %s\n", group, paste(x$groups[[group]], collapse = ", ")))
  }
  invisible(x)
}

# The draws of all chains stacked: f, draws x R, and q, draws x (R*H)
# source-major; checked against the data of the fit.
fit_draws <- function(fit) {
  if (!inherits(fit, "msa_bayes")) {
    abort_argument("'fit' must be a fit of class \"msa_bayes\"", "fit")
  }
  f <- do.call(rbind, lapply(fit$contributions, as.matrix))
  q <- do.call(rbind, lapply(fit$frequencies, as.matrix))
  sources <- colnames(fit$data$sources)
  H <- length(fit$data$pool)
  if (is.null(f) || is.null(q) || nrow(f) == 0L || nrow(f) != nrow(q) ||
      ncol(f) != length(sources) || ncol(q) != length(sources) * H) {
    abort_argument("the draws of 'fit' do not match its data", "fit")
  }
  if (!is.numeric(f) || !is.numeric(q) || anyNA(f) || anyNA(q)) {
    abort_argument("the draws of 'fit' must be numbers, none of them missing",
                   "fit")
  }
  colnames(f) <- sources
  list(f = f, q = q)
}

# A named list of the sources of each group, every source in exactly one.
group_list <- function(groups, sources) {
  if (is.character(groups) || is.factor(groups)) {
    groups <- groups_from_labels(as.character(groups), names(groups), sources)
  }
  if (!is.list(groups) || length(groups) == 0L || is.null(names(groups)) ||
      any(is.na(names(groups)) | names(groups) == "")) {
    bad_groups(paste("'groups' must be a named list of source names or a",
                     "character vector with the group of every source"))
  }
  if (anyDuplicated(names(groups))) {
    bad_groups(sprintf("duplicated group name '%s'",
                       names(groups)[anyDuplicated(names(groups))]))
  }
  groups <- lapply(groups, as.character)
  empty <- names(groups)[lengths(groups) == 0L]
  if (length(empty) > 0L) bad_groups(sprintf("group '%s' has no sources", empty[1]))
  check_membership(groups, sources)
  groups
}

bad_groups <- function(message) abort_argument(message, "groups")

groups_from_labels <- function(labels, label_names, sources) {
  if (length(labels) != length(sources)) {
    bad_groups(sprintf("'groups' gives %d labels for %d sources",
                       length(labels), length(sources)))
  }
  if (!is.null(label_names)) {
    unknown <- setdiff(label_names, sources)
    if (length(unknown) > 0L) {
      bad_groups(sprintf("'%s' in 'groups' is not a source", unknown[1]))
    }
    labels <- labels[match(sources, label_names)]
  }
  missing <- which(is.na(labels) | labels == "")
  if (length(missing) > 0L) {
    bad_groups(sprintf("source '%s' has no group", sources[missing[1]]))
  }
  split(sources, factor(labels, levels = unique(labels)))
}

check_membership <- function(groups, sources) {
  members <- unlist(groups, use.names = FALSE)
  owner <- rep(names(groups), lengths(groups))
  unknown <- setdiff(members, sources)
  if (length(unknown) > 0L) {
    bad_groups(sprintf("'%s' in group '%s' is not a source", unknown[1],
                       owner[match(unknown[1], members)]))
  }
  twice <- unique(members[duplicated(members)])
  if (length(twice) > 0L) {
    bad_groups(sprintf("source '%s' is in more than one group (%s)", twice[1],
                       paste(unique(owner[members == twice[1]]),
                             collapse = ", ")))
  }
  left_out <- setdiff(sources, members)
  if (length(left_out) > 0L) {
    bad_groups(sprintf("source '%s' is in no group", left_out[1]))
  }
}
