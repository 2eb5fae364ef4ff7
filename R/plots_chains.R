# Traces and densities of a fit's chains: a page per pool, a panel per
# source, a colour per chain.

# `chains`: for every pool (named) a list of coda::mcmc chains, draws x
# sources. `truth`: NULL or a matrix of sources by pools.
# `pool_titles`: whether the titles name the pool. `scale_of`: see
# chain_page().
chain_pages <- function(chains, type, truth, main, xlab, ask, pool_titles,
                        scale_of = contribution_scale, row_word = "sources",
                        ...) {
  # As many panels on a page as keep them readable on this device, the
  # sources of a pool over as many pages as that takes.
  columns <- colnames(chains[[1]][[1]])
  per_page <- page_capacity(legend_labels = chain_key(chains[[1]], truth)$legend)
  pages <- page_split(length(columns), per_page)
  with_page_asks(ask, length(chains) * length(pages), function() {
    for (pool in names(chains)) {
      title <- if (pool_titles) sprintf("%s: %s", main, pool) else main
      # Named even when the page has one panel, which truth[, pool] is not.
      pool_truth <- if (!is.null(truth)) stats::setNames(truth[, pool], rownames(truth))
      for (page in pages) {
        shown <- lapply(chains[[pool]], function(chain) chain[, page, drop = FALSE])
        span <- page_span(page, length(columns), row_word)
        chain_page(shown, type, pool_truth,
                   spanned_title(title, span, if (pool_titles) ", " else ": "),
                   xlab, scale_of, ...)
      }
    }
  })
  invisible(length(chains) * length(pages))
}

# The legend of the chains, and of the true values when there are any.
chain_key <- function(chains, truth) {
  n <- length(chains)
  key <- list(legend = paste("chain", seq_len(n)), col = series_colours(n),
              pch = rep(NA, n), lty = chain_lines(n))
  if (!is.null(truth)) key <- add_truth_key(key, pch = NA, lty = 2)
  key
}

# `scale_of(column)` gives the axis label and the bounds of a column's
# values, list(axis, lower, upper).
chain_page <- function(chains, type, truth, main, xlab,
                       scale_of = contribution_scale, ...) {
  sources <- colnames(chains[[1]])
  key <- chain_key(chains, truth)
  old <- begin_page(length(sources), legend_labels = key$legend, title = TRUE)
  on.exit(graphics::par(old))
  draw <- if (type == "trace") trace_panel else density_panel
  for (source in sources) {
    draws <- lapply(chains, function(chain) chain[, source])
    draw(draws, source, if (!is.null(truth)) truth[[source]], xlab,
         scale_of(source), ...)
  }
  page_title(main)
  side_legend(legend = key$legend, col = key$col, lty = key$lty, lwd = 2)
}

# Contributions lie in [0, 1].
contribution_scale <- function(column) {
  list(axis = "Contribution", lower = 0, upper = 1)
}

# Solid lines for as many chains as the palette has colours, then dashes
# and dots, so that recycled colours still differ. Dashes of long lines
# are kept for the true values.
chain_lines <- function(n) {
  c(1L, 3L, 4L)[pmin((seq_len(n) - 1L) %/% length(series_palette) + 1L, 3L)]
}

# Every chain's draws against the sweeps they were recorded at.
trace_panel <- function(draws, source, truth, xlab, scale, ...) {
  sweeps <- lapply(draws, function(d) as.vector(stats::time(d)))
  colours <- chain_colours(length(draws))
  graphics::plot(NA, xlim = range(sweeps), ylim = range(draws, truth, na.rm = TRUE),
                 xlab = if (is.null(xlab)) "Sweep" else xlab,
                 ylab = scale$axis, ...)
  panel_title(source)
  for (k in seq_along(draws)) {
    graphics::lines(sweeps[[k]], as.vector(draws[[k]]), col = colours[k],
                    lty = chain_lines(length(draws))[k])
  }
  if (!is.null(truth)) graphics::abline(h = truth, col = truth_colour, lty = 2, lwd = 2)
}

# A kernel density estimate of every chain's draws, cut where it leaves
# the bounds of `scale`. A chain of fewer than two draws, which has no
# density estimate, shows as a line at its draw.
density_panel <- function(draws, source, truth, xlab, scale, ...) {
  curves <- lapply(draws, chain_density, lower = scale$lower, upper = scale$upper)
  drawn <- Filter(Negate(is.null), curves)
  ends <- range(lapply(drawn, `[[`, "x"), unlist(draws), truth, na.rm = TRUE)
  top <- max(vapply(drawn, function(curve) max(curve$y), numeric(1)), 0)
  colours <- chain_colours(length(draws))
  graphics::plot(NA, xlim = ends, ylim = c(0, if (top > 0) top else 1),
                 xlab = if (is.null(xlab)) scale$axis else xlab,
                 ylab = "Density", ...)
  panel_title(source)
  for (k in seq_along(draws)) {
    lty <- chain_lines(length(draws))[k]
    if (is.null(curves[[k]])) {
      graphics::abline(v = as.vector(draws[[k]]), col = colours[k], lty = lty)
    } else {
      graphics::lines(curves[[k]], col = colours[k], lty = lty, lwd = 1.5)
    }
  }
  if (!is.null(truth)) graphics::abline(v = truth, col = truth_colour, lty = 2, lwd = 2)
}

chain_density <- function(draws, lower = 0, upper = 1) {
  draws <- as.vector(draws)
  if (length(draws) < 2L) return(NULL)
  bw <- stats::bw.nrd0(draws)
  stats::density(draws, bw = bw, from = max(lower, min(draws) - 3 * bw),
                 to = min(upper, max(draws) + 3 * bw))
}

# The chains' colours, a little transparent, so that chains drawn later do
# not hide those drawn before.
chain_colours <- function(n) grDevices::adjustcolor(series_colours(n), alpha.f = 0.8)
