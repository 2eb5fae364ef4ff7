#' Plot the contributions of a Bayesian fit, or the parameters of its prior
#'
#' Draws the posterior of every source's contribution in base graphics:
#' its point estimate and central credible interval, or the chains' traces,
#' or the chains' densities. With \code{what = "groups"} draws those of the
#' reporting units' contributions, with \code{what = "hyper"} those of the
#' parameters of the prior.
#'
#' \describe{
#'   \item{\code{"intervals"}}{one panel per pool, the sources from top to
#'     bottom: the posterior mean (or median) as a point on a line that
#'     spans the credible interval of probability \code{level}. The panels
#'     of several pools share the sources' names, written left of the
#'     first column of panels.}
#'   \item{\code{"trace"}}{one panel per source: every chain's draws
#'     against the sweep they were recorded at, one colour per chain.
#'     Chains that have converged overlap as one band.}
#'   \item{\code{"density"}}{one panel per source: a kernel density
#'     estimate of every chain's draws, one colour per chain, cut at 0
#'     and 1. Chains that have converged give the same curve.}
#' }
#'
#' \strong{Many sources.} Every source's name is written whole and at a
#' readable size, whatever the number of sources: where they do not all
#' fit on one page, the plot takes several pages, each titled by the
#' sources it shows (\dQuote{sources 1-35 of 69}). Intervals put on a page
#' as many sources as their names fit beside at no less than 0.7 of the
#' device's point size (in a grid of 5 or more pools, the smaller size R
#' gives such a grid), each page showing the same sources in every pool's
#' panel; a name too long for the margin beside a narrow panel is written
#' smaller. Traces and densities put on a page as many panels as the
#' device holds at no less than about 1.5 by 1.6 inches each, and of
#' several pools every pool takes pages of its own. The number of pages
#' thus follows the device's size: on the 480 x 480 pixels of a default
#' \code{png()}, the 69 sources of one pool take 2 pages of intervals and
#' 8 of traces of 2 chains; a larger device, or a \code{pdf()} of larger
#' pages, takes fewer, and \code{pools} chooses the pools to draw. On a
#' screen the plot asks before a new page (\code{ask}); into a file every
#' page is a page of its own (use a file name such as
#' \code{"trace-\%03d.png"} for bitmaps, or one PDF file). On a device too small for even one panel at the size
#' of its characters, the characters and margins shrink until the panel
#' fits.
#'
#' \strong{Reporting units.} A fit of genotypes whose sources have
#' reporting units (the \code{group} column read by
#' \code{\link{msa_genotypes}}) draws with \code{what = "groups"} the
#' units' contributions, the sums of their sources' (the draws of
#' \code{coda::as.mcmc.list(x, "groups")}). Their intervals go from the
#' unit of the largest point estimate (the largest of all pools drawn) to
#' the smallest, so that the units that matter come first; traces and
#' densities take a panel per unit, in the order of the data. A fit without
#' reporting units is refused.
#'
#' True values, for data simulated from known contributions, are marked by
#' black crosses (intervals) or dashed black lines (traces and densities).
#' The margin left of the panels grows with the source names, and a legend
#' at the right explains every mark (its characters shrink on a narrow
#' device, to leave the panels room). The colours (from the Okabe-Ito
#' palette) stay apart for readers with colour-blindness, and the point
#' symbols differ in shape too.
#'
#' The prior \code{\link{msa_covariates}} draws the effects of the
#' covariates, \eqn{\beta}{beta} (columns \code{"beta:<covariate>"} of
#' \code{coda::as.mcmc.list(x, "hyper")}), and the concentration
#' \eqn{c}; \code{\link{msa_hierarchical}} the concentration and the mean
#' \eqn{\mu}{mu} (\code{"mean:<source>"}). \code{what = "hyper"} draws
#' these as the contributions are drawn, but the intervals take one panel
#' per kind of parameter (the effects, the concentration, the mean), each
#' on a scale that fits its values, all on one page, and the densities are
#' cut only where the parameter ends: at 0 for the concentration, at 0 and
#' 1 for the mean, nowhere for the effects. Traces and densities take a
#' panel per parameter, and as many pages as the device needs to keep
#' every panel readable (the mean of many sources). A fit with the
#' independent prior draws no such parameters and is refused.
#'
#' @param x A result of \code{\link{msa_bayes}}.
#' @param type \code{"intervals"}, \code{"trace"} or \code{"density"}.
#' @param level Probability of the credible intervals, between 0 and 1.
#' @param point Point estimate of the intervals: the posterior
#'   \code{"mean"} or \code{"median"}.
#' @param truth Known contributions to mark, for data simulated from them.
#'   One pool: a numeric vector with one number per source, by name when
#'   named, else in the order of the sources. Several pools: a matrix with
#'   one row per source and one column per pool, matched by its dimnames
#'   when it has them (a matrix of pools by sources is taken when its
#'   dimnames say so). \code{NULL} marks none. With \code{what = "groups"}
#'   the same with one number (or row) per reporting unit. With \code{what = "hyper"},
#'   a numeric vector named by parameter, as \code{"beta:size"} or
#'   \code{"concentration"}; it may give any of them.
#' @param pools Pools to draw, by name or number; \code{NULL} draws all.
#'   Not taken with \code{what = "hyper"}: the parameters of the prior are
#'   common to all pools.
#' @param main Title; \code{NULL} gives one that says what is drawn.
#' @param xlab Label of the horizontal axis; \code{NULL} gives one that
#'   fits the type.
#' @param ask Whether to ask before a new page, when the plot takes more
#'   than one.
#' @param what \code{"contributions"}; \code{"groups"} for the
#'   contributions of the reporting units, only for genotypes with a group
#'   column; or \code{"hyper"} for the parameters of the prior, only under
#'   \code{\link{msa_covariates}} and \code{\link{msa_hierarchical}} (as
#'   for \code{\link[=as.mcmc.list.msa_bayes]{as.mcmc.list}}).
#' @param ... Further graphical parameters for \code{graphics::plot} of
#'   every panel.
#' @return \code{x}, invisibly.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 200, seed = 1,
#'                  progress = FALSE)
#' plot(fit, truth = msa_example$contributions)
#' plot(fit, point = "median", level = 0.9)
#' plot(fit, type = "trace")
#' plot(fit, type = "density", truth = msa_example$contributions)
#'
#' # Reporting units of simulated genotypes: 12 sources in 4 units.
#' g <- msa_sim_genotypes(sources = 12, loci = 8, pool_size = 100,
#'                        groups = rep(c("north", "bay", "south", "east"), 3),
#'                        seed = 2)
#' units_data <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
#'                             id = "id", group = "group")
#' units_fit <- msa_bayes(units_data, chains = 2, burnin = 50, draws = 100,
#'                        seed = 2, progress = FALSE)
#' plot(units_fit, what = "groups")
#' plot(units_fit, type = "trace", what = "groups")
#'
#' # The effects of the rookeries' sizes and distances on the turtle grounds,
#' # with the values the data were simulated from.
#' turtles <- msa_read(system.file("extdata", "turtle_counts.csv",
#'                                 package = "brelmora"),
#'                     pool_column = c("Bahamas", "Brazil", "Cape Verde"))
#' sizes <- read.csv(system.file("extdata", "rookery_sizes.csv",
#'                               package = "brelmora"))
#' distances <- read.csv(system.file("extdata", "distances.csv",
#'                                   package = "brelmora"))
#' turtle_fit <- msa_bayes(turtles,
#'                         contrib_prior = msa_covariates(list(sizes, distances)),
#'                         burnin = 300, draws = 500, seed = 11,
#'                         progress = FALSE)
#' drawn_from <- c("beta:log_size" = 1, "beta:distance" = -0.8,
#'                 concentration = 30)
#' plot(turtle_fit, what = "hyper", truth = drawn_from)
#' plot(turtle_fit, type = "density", what = "hyper", truth = drawn_from)
#' @export
plot.msa_bayes <- function(x, type = c("intervals", "trace", "density"),
                           level = 0.95, point = c("mean", "median"),
                           truth = NULL, pools = NULL, main = NULL,
                           xlab = NULL,
                           ask = grDevices::dev.interactive(),
                           what = c("contributions", "hyper", "groups"), ...) {
  # Every argument is checked before anything is drawn, so that a refusal
  # leaves no half-drawn plot behind.
  check_bayes_fit(x, "x")
  what <- check_choice(what, c("contributions", "hyper", "groups"), "what")
  type <- check_choice(type, c("intervals", "trace", "density"), "type")
  level <- check_level(level)
  point <- check_choice(point, c("mean", "median"), "point")
  check_flag(ask, "ask")
  if (what == "hyper") {
    hyper_plot(x, type, level, point, truth, pools, main, xlab, ask, ...)
    return(invisible(x))
  }
  rows_of <- plotted_rows(x, what)
  chains <- rows_of$chains
  if (!is.null(truth)) truth <- check_truth(truth, rows_of$labels, names(chains))
  # A fit of several pools names the pool of every panel or page, also
  # when only one of them is drawn.
  pool_titles <- length(chains) > 1L
  chosen <- check_pool_choice(pools, names(chains))
  chains <- chains[chosen]
  truth <- truth[, chosen, drop = FALSE]
  if (is.null(main)) main <- default_bayes_title(type, what)
  if (type == "intervals") {
    draws <- if (what == "groups") lapply(chains, pooled_draws) else
      contribution_draws(x)[chosen]
    posterior_intervals(draws, level, point, truth, main,
                        if (is.null(xlab)) "Contribution" else xlab,
                        pool_titles, ask = ask, row_word = rows_of$word,
                        by_size = what == "groups", ...)
  } else {
    chain_pages(chains, type, truth, main, xlab, ask, pool_titles,
                row_word = rows_of$word, ...)
  }
  invisible(x)
}

# The chains that a plot of `what` draws, by pool (see pool_chains()),
# the labels of their columns and the word that names them in titles.
plotted_rows <- function(fit, what) {
  if (what == "groups") {
    # Refuses a fit without reporting units.
    chains <- as.mcmc.list.msa_bayes(fit, "groups")
    units <- unique(fit$data$groups)
    chains <- pool_chains(fit, chains = chains, labels = units,
                          kind = "reporting units")
    return(list(chains = chains, labels = units, word = "units"))
  }
  list(chains = pool_chains(fit), labels = fit_sources(fit), word = "sources")
}

default_bayes_title <- function(type, what = "contributions") {
  if (what == "groups") {
    return(c(intervals = "Contributions of the reporting units",
             trace = "Traces of the reporting units",
             density = "Posterior densities of the reporting units")[[type]])
  }
  c(intervals = "Contributions", trace = "Traces of the contributions",
    density = "Posterior densities of the contributions")[[type]]
}

# The posterior's point estimates and credible intervals, pool by pool;
# `draws` holds the stacked draws of every pool.
# Every pool's panel shows the columns of its draws; with `own_scales` on a
# scale of its own (see interval_page()), all on one page; else the rows
# take as many pages as keep their labels readable (see interval_pages()),
# asking before a new one when `ask` is TRUE. With `by_size` the rows go
# from the largest point estimate (the largest of all pools) to the
# smallest, else in the order of the draws' columns.
posterior_intervals <- function(draws, level, point, truth, main, xlab,
                                pool_titles, own_scales = FALSE, ask = FALSE,
                                row_word = "sources", by_size = FALSE, ...) {
  rows <- do.call(rbind, lapply(names(draws), function(pool) {
    table <- draw_table(draws[[pool]], level)
    data.frame(pool = pool, series = "posterior", source = table$source,
               point = table[[if (point == "mean") "estimate" else "median"]],
               lower = table$lower, upper = table$upper,
               stringsAsFactors = FALSE)
  }))
  rows$pool <- factor(rows$pool, levels = names(draws))
  rows$series <- factor(rows$series)
  labels <- unique(unlist(lapply(draws, colnames)))
  if (by_size) {
    largest <- tapply(rows$point, factor(rows$source, levels = labels), max)
    labels <- labels[order(-largest)]
  }
  rows$source <- factor(rows$source, levels = labels)
  colour <- series_colours(1)
  key <- list(legend = c(paste("posterior", point),
                         sprintf("%g%% credible interval", 100 * level)),
              col = c(colour, colour), pch = c(series_symbols(1), NA),
              lty = c(NA, 1))
  if (own_scales) {
    interval_page(rows, truth, main, xlab, key, pool_titles, own_scales, ...)
  } else {
    interval_pages(rows, truth, main, xlab, key, pool_titles, ask, row_word, ...)
  }
}
