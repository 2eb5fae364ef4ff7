#' Source of the pool individuals, by haplotype
#'
#' For every pool and every haplotype seen in it, the posterior probability
#' that an individual of that pool carrying the haplotype comes from each
#' source. In one draw of the contributions \eqn{\theta_j} of pool
#' \eqn{j} and the source frequencies \eqn{q}, an individual of pool
#' \eqn{j} with haplotype \eqn{h} comes from source \eqn{r} with
#' probability \eqn{\theta_{jr} q_{rh} / \sum_s \theta_{js} q_{sh}}{theta[j,r] q[r,h] / sum_s theta[j,s] q[s,h]}; the
#' result is the mean of that probability over all kept draws of all
#' chains, which the sampler gathers during the run (the fit need not keep
#' the frequencies' draws).
#'
#' @param fit A fit of class \code{msa_bayes}.
#' @return A data frame with one row per pool, haplotype of positive count
#'   in that pool, and source (sources varying fastest): \code{pool},
#'   \code{haplotype}, \code{source} and \code{probability}; the
#'   probabilities of a pool's haplotype sum to 1 over the sources.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 500, seed = 1,
#'                  progress = FALSE)
#' head(msa_assign(fit))
#' @export
msa_assign <- function(fit) {
  check_derived_fit(fit)
  if (inherits(fit$data, "msa_genotypes")) {
    abort_argument(paste("msa_assign() gives the probabilities by haplotype",
                         "of a fit of haplotype counts; msa_animals() gives",
                         "those of every animal of a fit of genotypes"), "fit")
  }
  pools <- pool_matrix(fit$data)
  probability <- fit$assignment
  sources <- colnames(fit$data$sources)
  haplotypes <- rownames(fit$data$sources)
  expected <- c(length(haplotypes), length(sources), ncol(pools))
  if (!is.numeric(probability) || !identical(as.integer(dim(probability)), expected) ||
      anyNA(probability)) {
    abort_argument("the assignment probabilities of 'fit' do not match its data",
                   "fit")
  }
  pool_names <- fit_pools(fit)
  rows <- lapply(seq_len(ncol(pools)), function(j) {
    seen <- which(pools[, j] > 0L)
    data.frame(pool = pool_names[j],
               haplotype = rep(haplotypes[seen], each = length(sources)),
               source = rep(sources, length(seen)),
               probability = as.vector(t(probability[seen, , j, drop = TRUE])),
               stringsAsFactors = FALSE)
  })
  do.call(rbind, rows)
}

#' Contributions of groups of sources
#'
#' Adds up the contributions of the sources in each group, draw by draw and
#' pool by pool, and summarises the posterior of the group sums.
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
#'   the fit, its columns named by group for one pool and
#'   \code{"<pool>:<group>"}, pool after pool, for several; \code{summary},
#'   a data frame with one row per group (and pool): \code{pool} (only with
#'   several pools), \code{group}, the posterior mean (\code{estimate}),
#'   \code{sd}, \code{median} and the credible interval (\code{lower},
#'   \code{upper}) of its contribution; and \code{level}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 500, seed = 1,
#'                  progress = FALSE)
#' msa_groups(fit, list(northern = c("north", "east"),
#'                      southern = c("south", "west")))
#' @export
msa_groups <- function(fit, groups, level = 0.95) {
  check_derived_fit(fit)
  stacked <- stacked_contributions(fit)
  level <- check_level(level)
  sources <- fit_sources(fit)
  pools <- fit_pools(fit)
  groups <- group_list(groups, sources)
  chains <- group_chains(fit$contributions, pools, sources, groups)
  sums <- stacked %*% group_sums_matrix(pools, sources, groups)
  colnames(sums) <- contribution_names(pools, names(groups))
  table <- draw_table(sums, level, "group")
  table$group <- rep(names(groups), length(pools))
  if (length(pools) > 1L) {
    table <- cbind(pool = rep(pools, each = length(groups)), table,
                   stringsAsFactors = FALSE)
  }
  out <- list(groups = groups, draws = chains, summary = table, level = level)
  class(out) <- "msa_groups"
  out
}

# The matrix that turns a draw of the contributions, pool after pool, into
# the sums of every group, pool after pool: one block of the membership
# per pool, so that the group sums of pool j come from pool j's columns
# only.
group_sums_matrix <- function(pools, sources, groups) {
  membership <- vapply(groups, function(members) {
    as.double(sources %in% members)
  }, numeric(length(sources)))
  membership <- matrix(membership, ncol = length(groups),
                       dimnames = list(NULL, names(groups)))
  kronecker(diag(length(pools)), membership)
}

# Chains of the group sums of chains of contributions, with the columns
# named by group for one pool and "<pool>:<group>" for several.
group_chains <- function(contributions, pools, sources, groups) {
  by_pool <- group_sums_matrix(pools, sources, groups)
  names <- contribution_names(pools, names(groups))
  coda::mcmc.list(lapply(contributions, function(chain) {
    sums <- unclass(chain) %*% by_pool
    dimnames(sums) <- list(NULL, names)
    coda::mcmc(sums, start = stats::start(chain), thin = coda::thin(chain))
  }))
}

#' @export
print.msa_groups <- function(x, digits = 3, ...) {
  cat(sprintf("Contributions of %d groups of sources: posterior summary, %g%% credible intervals\n",
              length(x$groups), 100 * x$level))
  print_summary_table(x$summary, digits, ...)
  for (group in names(x$groups)) {
    cat(sprintf("  %s: %s\n", group, paste(x$groups[[group]], collapse = ", ")))
  }
  invisible(x)
}

check_derived_fit <- function(fit) {
  if (!inherits(fit, "msa_bayes")) {
    abort_argument("'fit' must be a fit of class \"msa_bayes\"", "fit")
  }
  check_bayes_fit(fit, "fit")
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
