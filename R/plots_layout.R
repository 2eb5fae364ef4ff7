# The page of a plot: a grid of panels, margins measured on the open
# device so that long labels stay whole, a title over the whole page, and a
# legend at the right of the panels, where it cannot cover a mark.

# Sets up a page of `panels` panels. `left_labels` are the labels written
# horizontally left of every panel (source names); without them the left
# margin stays as it is, for a vertical axis of numbers and its label.
# With `shared_labels` the panels show the same rows, and the labels go
# left of the panels of the first column only: that column is wider by
# their margin, the others keep a narrow one (see shared_label_margin()).
# `legend_labels` are those of the legend, `title` whether a title goes
# over the whole page. Returns the graphical settings to restore with
# par() when the plot is done.
begin_page <- function(panels, left_labels = character(),
                       legend_labels = character(), title = FALSE,
                       shared_labels = FALSE) {
  columns <- grid_columns(panels)
  rows <- ceiling(panels / columns)
  shared_labels <- shared_labels && columns > 1L && length(left_labels) > 0L
  # Restored in this order: setting mfrow resets the size of characters
  # (and ends a layout()).
  # The margins are restored in lines, as R keeps them by default: restored
  # in inches they would stay fixed when the next grid shrinks the
  # characters, and every later page would get wider margins and smaller
  # panels than the first.
  old <- graphics::par(c("mfrow", "cex", "oma", "mar"))
  # mfrow first: it shrinks the characters of a grid, and the margins are
  # measured at the size the labels are drawn in.
  graphics::par(mfrow = c(rows, columns))
  cex <- graphics::par("cex")
  given <- graphics::par("mai")
  # A device too small for the panels at this size of characters gets
  # smaller characters and narrower margins, until the panels fit: R
  # refuses to draw into margins that leave no room for a plot.
  scale <- 1
  repeat {
    page <- page_layout(columns, rows, given * scale, left_labels,
                        legend_labels, title, shared_labels)
    if (page$fits || scale < 0.05) break
    scale <- 0.8 * scale
    graphics::par(cex = cex * scale)
  }
  if (!page$fits) page$outer[] <- page$margins[] <- 0
  if (shared_labels && page$fits) {
    # layout() resets the size of characters: the grid's, perhaps shrunk
    # above, is set again.
    shrunk <- graphics::par("cex")
    graphics::layout(matrix(seq_len(rows * columns), rows, byrow = TRUE),
                     widths = page$widths)
    graphics::par(cex = shrunk)
  }
  graphics::par(omi = page$outer, mai = page$margins)
  old
}

# The outer margins and the panels' margins, in inches, of a grid of
# `columns` by `rows` panels at the present size of characters, the
# relative widths of its columns, and whether every panel keeps a plot of
# at least `min_plot_inches` each way.
page_layout <- function(columns, rows, margins, left_labels, legend_labels,
                        title, shared_labels = FALSE) {
  line <- graphics::par("csi") * graphics::par("mex")
  legend_width <- legend_inches(legend_labels)
  outer <- c(0, 0, if (title) 2 * line else 0, legend_width)
  device <- graphics::par("din")
  inner <- device - outer[c(2, 1)] - outer[c(4, 3)]
  panel <- inner / c(columns, rows)
  if (length(left_labels) > 0L) {
    room <- if (shared_labels) 0.5 * inner[1] else 0.45 * panel[1]
    margins[2] <- min(label_inches(left_labels, line), room)
  }
  margins[4] <- 0.3 * line
  widths <- rep(1, columns)
  left <- rep(margins[2], columns)
  if (shared_labels) {
    left[-1] <- shared_label_margin()
    plot_width <- (inner[1] - sum(left)) / columns - margins[4]
    widths <- left + plot_width + margins[4]
  }
  plot_size <- c(min(panel[1] * widths / mean(widths) - left) - margins[4],
                 panel[2] - margins[1] - margins[3])
  list(outer = outer, margins = margins, widths = widths,
       fits = all(plot_size >= min_plot_inches))
}

# The number of columns of the grid of `panels` panels.
grid_columns <- function(panels) ceiling(sqrt(panels))

# The left margin, in inches, of the panels beside the first column of a
# page whose row labels are shared: room for the ticks alone.
shared_label_margin <- function() {
  0.5 * graphics::par("csi") * graphics::par("mex")
}

# Sets the left margin of panel `k` of a page of `panels` panels laid out
# by begin_page() with shared labels: the labels' margin `label_margin` in
# the first column, shared_label_margin() in the others. Gives whether the
# panel writes the labels.
shared_label_panel <- function(k, panels, label_margin) {
  first <- (k - 1L) %% grid_columns(panels) == 0L
  margins <- graphics::par("mai")
  margins[2] <- if (first) label_margin else shared_label_margin()
  graphics::par(mai = margins)
  first
}

# The smallest plot that a panel keeps, in inches each way.
min_plot_inches <- 0.3

# The most panels that a page of the open device holds, each at least
# `width` by `height` inches, in the grid that begin_page() lays them in.
page_capacity <- function(width = 1.5, height = 1.6,
                          legend_labels = character()) {
  device <- graphics::par("din")
  columns <- max(1, floor((device[1] - legend_inches(legend_labels)) / width))
  rows <- max(1, floor(device[2] / height))
  fits <- function(n) {
    grid_columns <- ceiling(sqrt(n))
    grid_columns <= columns && ceiling(n / grid_columns) <= rows
  }
  n <- columns * rows
  while (n > 1 && !fits(n)) n <- n - 1
  n
}

# Room left of a panel for horizontal axis labels: the widest label, the
# tick and the gap that axis() leaves before the label, and a little air.
label_inches <- function(labels, line) {
  widest <- max(graphics::strwidth(labels, units = "inches",
                                   cex = graphics::par("cex.axis")))
  widest + (graphics::par("mgp")[2] + 0.8) * line
}

# Inches between the panels and their legend.
legend_gap <- 0.1

# Width of a legend of these labels: the widest label, and the symbol, the
# line and the gaps that legend() draws before it, at legend_cex().
legend_inches <- function(labels) {
  if (length(labels) == 0L) return(0)
  natural_legend_inches(labels) * legend_cex(labels) + legend_gap
}

natural_legend_inches <- function(labels) {
  em <- graphics::strwidth("M", units = "inches")
  max(graphics::strwidth(labels, units = "inches")) + 6 * em
}

# The most of the device's width that a legend takes: on a narrow device
# its characters shrink rather than leave the panels no room.
legend_share <- 0.3

# The size of a legend's characters, relative to the page's.
legend_cex <- function(labels) {
  room <- legend_share * graphics::par("din")[1]
  min(1, room / natural_legend_inches(labels))
}

# The title over all panels of a page. A title too long for the page's
# width at a readable size is broken after its first ": " into two lines.
page_title <- function(main) {
  if (is.null(main) || !nzchar(main)) return(invisible())
  outer <- graphics::par("omi")
  inches <- graphics::par("din")[1] - outer[2] - outer[4]
  # The size of mtext() is absolute, that of strwidth() relative to the
  # characters that a grid has shrunk.
  shrunk <- graphics::par("cex")
  cex <- fitting_cex(main, 1.2 / shrunk, inches) * shrunk
  parts <- regmatches(main, regexpr(": ", main), invert = TRUE)[[1]]
  if (cex < min_row_cex && length(parts) == 2L) {
    # Two lines in the two lines that begin_page() keeps for the title.
    cex <- fitting_cex(parts, 1, inches) * shrunk
    graphics::mtext(parts, side = 3, outer = TRUE, line = c(1, 0.1), font = 2,
                    cex = cex)
    return(invisible())
  }
  graphics::mtext(main, side = 3, outer = TRUE, line = 0.5, font = 2, cex = cex)
}

# Draws a legend of the labels `legend` (and its `title`) into the right
# outer margin that begin_page() kept for it, its top level with the top
# of the first row of panels; `...` goes to legend().
side_legend <- function(legend, title = NULL, ...) {
  device <- graphics::par("din")
  outer <- graphics::par("omi")
  x <- graphics::grconvertX(1 - (outer[4] - legend_gap) / device[1], "ndc",
                            "user")
  y <- graphics::grconvertY(1 - (outer[3] + graphics::par("mai")[3]) /
                              device[2], "ndc", "user")
  graphics::legend(x, y, legend = legend, title = title,
                   cex = legend_cex(c(legend, title)), xjust = 0, yjust = 1,
                   xpd = NA, bty = "n", title.adj = 0, ...)
}

# The title of the current panel, its characters shrunk where it would
# reach out of the panel's figure (long pool or source names in a grid).
# The title is centred over the plot, so it has the plot's width and
# twice the narrower of the margins beside it.
panel_title <- function(main) {
  if (is.null(main) || !nzchar(main)) return(invisible())
  margins <- graphics::par("mai")
  room <- graphics::par("pin")[1] + 2 * min(margins[2], margins[4])
  cex <- fitting_cex(main, graphics::par("cex.main"), room)
  graphics::title(main = main, cex.main = cex)
}

# The character expansion, at most `cex`, at which `text` (bold by
# default; the widest of several) fits into `inches` with a little room at
# both ends.
fitting_cex <- function(text, cex, inches, font = 2) {
  width <- max(graphics::strwidth(text, units = "inches", cex = cex, font = font))
  if (width <= 0.95 * inches) cex else cex * 0.95 * inches / width
}

# Pages of many panels or rows: the sizes that keep them readable, the
# split of the items over the pages, and the words that name a page.

# The smallest size, relative to the device's point size, that the labels
# of the rows of a panel (source names) are drawn at: more rows than fit
# at this size go to further pages rather than into smaller letters. A
# grid of many panels, whose characters R shrinks further, keeps the
# size of its grid.
min_row_cex <- 0.7

# A row label's letters take at most this share of the row's height, so
# that neighbours stay apart.
row_label_share <- 0.8

# The rows of labels at most that a panel of a page of `panels` panels
# holds with its labels at least min_row_cex: the page is laid out as
# begin_page() lays it out, measured, and put back.
panel_row_capacity <- function(panels, left_labels, legend_labels, title,
                               shared_labels = FALSE) {
  old <- begin_page(panels, left_labels, legend_labels, title, shared_labels)
  on.exit(graphics::par(old))
  high <- graphics::strheight("Mg", units = "inches", cex = smallest_row_cex())
  max(1L, floor(row_label_share * graphics::par("pin")[2] / high - 0.5))
}

# The smallest character expansion of row labels on the present page,
# relative to its characters (as strwidth() and axis() take it).
smallest_row_cex <- function() {
  cex <- graphics::par("cex")
  min(min_row_cex / cex, graphics::par("cex.axis"))
}

# The items 1..n split over as few pages of at most `per_page` items as
# can be, the pages as even as can be: a list of the items' numbers, one
# element per page.
page_split <- function(n, per_page) {
  pages <- max(1L, ceiling(n / per_page))
  each <- ceiling(n / pages)
  unname(split(seq_len(n), ceiling(seq_len(n) / each)))
}

# What a page of a plot split over pages shows: "sources 10-18 of 69",
# "source 7 of 69" (`word` in the plural, the singular without its final
# "s"); the empty string when the plot has one page.
page_span <- function(items, n, word) {
  if (length(items) == n) return("")
  if (length(items) == 1L) {
    return(sprintf("%s %d of %d", sub("s$", "", word), items, n))
  }
  sprintf("%s %d-%d of %d", word, min(items), max(items), n)
}

# `title` followed by `span`, when there is a span.
spanned_title <- function(title, span, sep = ": ") {
  if (!nzchar(span)) return(title)
  if (is.null(title) || !nzchar(title)) return(span)
  paste0(title, sep, span)
}

# Runs `draw()`, asking before every new page when `ask` is TRUE and the
# plot takes more than one page; the device's setting is put back.
with_page_asks <- function(ask, pages, draw) {
  if (ask && pages > 1L) {
    old <- grDevices::devAskNewPage(TRUE)
    on.exit(grDevices::devAskNewPage(old))
  }
  draw()
}
