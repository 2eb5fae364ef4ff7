# Interval plots: one panel per pool, the sources from top to bottom, every
# series (a fit, or the one posterior) as a point estimate on a line that
# spans its interval, and the true values as black crosses.

# `rows`: a data frame with the factors `pool`, `series` and `source` and
# the columns `point`, `lower` and `upper`. `truth`: NULL or a matrix of
# sources by pools. `key`: the legend, a list of `legend`, `col`, `pch`,
# `lty` and `title`, to which the truth's entry is added here.
# `pool_titles`: whether every panel is titled by its pool, `main` then
# going over the page. `own_scales`: whether every panel shows only its
# own sources, on a scale that fits their values, rather than all sources
# on one scale that spans [0, 1]. `...` goes to plot() of every panel.
interval_page <- function(rows, truth, main, xlab, key, pool_titles,
                          own_scales = FALSE, ...) {
  pools <- levels(rows$pool)
  sources <- levels(rows$source)
  if (!is.null(truth)) key <- add_truth_key(key, pch = truth_symbol, lty = NA)
  # Panels of the same sources name them once, left of each row of panels.
  shared <- !own_scales
  old <- begin_page(length(pools), sources, c(key$legend, key$title),
                    title = pool_titles, shared_labels = shared)
  on.exit(graphics::par(old))
  label_margin <- graphics::par("mai")[2]
  # One scale for all panels, so that pools compare at a glance.
  ends <- range(0, 1, rows$lower, rows$upper, rows$point, truth, na.rm = TRUE)
  for (k in seq_along(pools)) {
    pool <- pools[[k]]
    labelled <- !shared || shared_label_panel(k, length(pools), label_margin)
    panel_main <- if (pool_titles) pool else main
    panel <- rows[rows$pool == pool, ]
    panel_sources <- sources
    # Named even for a truth of one row, which truth[, pool] is not.
    panel_truth <- if (!is.null(truth)) stats::setNames(truth[, pool], rownames(truth))
    if (own_scales) {
      panel$source <- droplevels(panel$source)
      panel_sources <- levels(panel$source)
      panel_truth <- panel_truth[panel_sources]
      ends <- range(panel$lower, panel$upper, panel$point, panel_truth,
                    na.rm = TRUE)
      # A little air, so that marks at the ends stay clear of the frame.
      ends <- ends + c(-1, 1) * 0.04 * diff(ends)
    }
    interval_panel(panel, panel_sources, panel_truth, ends, panel_main, xlab,
                   labelled, ...)
  }
  if (pool_titles) page_title(main)
  pt_lwd <- if (is.null(key$pt.lwd)) 1 else key$pt.lwd
  side_legend(legend = key$legend, col = key$col, pch = key$pch,
              lty = key$lty, lwd = 2, pt.lwd = pt_lwd, title = key$title)
}

# The sources (levels of `rows$source`) split over as many pages as keep
# every name at least min_row_cex high, every page with the panels of all
# pools; the pages are titled by the sources they show. `ask`: whether to
# ask before a new page. `row_word` names the rows in the titles.
interval_pages <- function(rows, truth, main, xlab, key, pool_titles, ask,
                           row_word = "sources", ...) {
  sources <- levels(rows$source)
  legend_labels <- c(key$legend, key$title, if (!is.null(truth)) "true value")
  per_page <- panel_row_capacity(nlevels(rows$pool), sources, legend_labels,
                                 pool_titles, shared_labels = TRUE)
  pages <- page_split(length(sources), per_page)
  with_page_asks(ask, length(pages), function() {
    for (page in pages) {
      shown <- rows[rows$source %in% sources[page], ]
      shown$source <- factor(shown$source, levels = sources[page])
      span <- page_span(page, length(sources), row_word)
      page_truth <- if (!is.null(truth)) truth[sources[page], , drop = FALSE]
      interval_page(shown, page_truth,
                    spanned_title(main, span), xlab, key, pool_titles, ...)
    }
  })
  invisible(length(pages))
}

# `labelled`: whether the sources are named left of the panel, else only
# their ticks are drawn.
interval_panel <- function(rows, sources, truth, ends, main, xlab,
                           labelled = TRUE, ...) {
  series <- nlevels(rows$series)
  at <- rev(seq_along(sources))
  # The series of a source just below each other, around its line.
  offset <- (as.integer(rows$series) - (series + 1) / 2) * 0.6 / series
  y <- at[as.integer(rows$source)] - offset
  graphics::plot(NA, xlim = ends, ylim = c(0.5, length(sources) + 0.5),
                 yaxt = "n", xlab = "", ylab = "", ...)
  panel_title(main)
  # Shrunk where it would reach into the next panel (narrow panels).
  graphics::title(xlab = xlab, cex.lab = fitting_cex(xlab, graphics::par("cex.lab"),
                                                     graphics::par("pin")[1],
                                                     graphics::par("font.lab")))
  graphics::abline(h = at, col = "grey90")
  colours <- series_colours(series)[rows$series]
  graphics::segments(rows$lower, y, rows$upper, y, col = colours, lwd = 2)
  graphics::points(rows$point, y, col = colours,
                   pch = series_symbols(series)[rows$series], cex = 1.2)
  if (!is.null(truth)) {
    graphics::points(truth, at, pch = truth_symbol, col = truth_colour,
                     cex = 1.5, lwd = 2)
  }
  # Every name is written: rows_cex() keeps neighbours apart, so the
  # gap that axis() would otherwise leave by dropping names is not needed.
  graphics::axis(2, at = at, labels = if (labelled) sources else FALSE,
                 las = 1, cex.axis = rows_cex(length(sources), sources),
                 gap.axis = 0)
}

# The size of the source names, shrunk where the rows of many sources are
# lower than the names are high, so that neighbours do not overlap, and
# where the widest name is wider than the margin that begin_page() could
# give it (long names beside narrow panels), so that no name is cut.
rows_cex <- function(rows, labels = character()) {
  cex <- graphics::par("cex.axis")
  high <- graphics::strheight("Mg", units = "inches", cex = cex)
  room <- row_label_share * graphics::par("pin")[2] / (rows + 0.5)
  if (high > room) cex <- cex * room / high
  if (length(labels) == 0L) return(cex)
  line <- graphics::par("csi") * graphics::par("mex")
  wide <- max(graphics::strwidth(labels, units = "inches", cex = cex))
  across <- graphics::par("mai")[2] - label_inches("", line)
  if (wide > across && across > 0) cex * across / wide else cex
}

# The legend's entry of the true values, drawn as they are drawn.
add_truth_key <- function(key, pch, lty) {
  if (is.null(key$pt.lwd)) key$pt.lwd <- rep(1, length(key$legend))
  key$legend <- c(key$legend, "true value")
  key$col <- c(key$col, truth_colour)
  key$pch <- c(key$pch, pch)
  key$lty <- c(key$lty, lty)
  key$pt.lwd <- c(key$pt.lwd, 2)
  key
}
