# The page of a plot: a grid of panels, margins measured on the open
# device so that long labels stay whole, a title over the whole page, and a
# legend at the right of the panels, where it cannot cover a mark.

# Sets up a page of `panels` panels. `left_labels` are the labels written
# horizontally left of every panel (source names); without them the left
# margin stays as it is, for a vertical axis of numbers and its label.
# `legend_labels` are those of the legend, `title` whether a title goes
# over the whole page. Returns the graphical settings to restore with
# par() when the plot is done.
begin_page <- function(panels, left_labels = character(),
                       legend_labels = character(), title = FALSE) {
  columns <- ceiling(sqrt(panels))
  rows <- ceiling(panels / columns)
  # Restored in this order: setting mfrow resets the size of characters.
  # The margins are restored in lines, as R keeps them by default: restored
  # in inches they would stay fixed when the next grid shrinks the
  # characters, and every later page would get wider margins and smaller
  # panels than the first.
  old <- graphics::par(c("mfrow", "cex", "oma", "mar"))
  # mfrow first: it shrinks the characters of a grid, and the margins are
  # measured at the size the labels are drawn in.
  graphics::par(mfrow = c(rows, columns))
  line <- graphics::par("csi") * graphics::par("mex")
  legend_width <- legend_inches(legend_labels)
  graphics::par(omi = c(0, 0, if (title) 2 * line else 0, legend_width))
  panel_width <- (graphics::par("din")[1] - legend_width) / columns
  margins <- graphics::par("mai")
  if (length(left_labels) > 0L) {
    margins[2] <- min(label_inches(left_labels, line), 0.45 * panel_width)
  }
  margins[4] <- 0.3 * line
  graphics::par(mai = margins)
  old
}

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
# line and the gaps that legend() draws before it.
legend_inches <- function(labels) {
  if (length(labels) == 0L) return(0)
  em <- graphics::strwidth("M", units = "inches")
  max(graphics::strwidth(labels, units = "inches")) + 6 * em + legend_gap
}

# The title over all panels of a page.
page_title <- function(main) {
  if (is.null(main) || !nzchar(main)) return(invisible())
  outer <- graphics::par("omi")
  inches <- graphics::par("din")[1] - outer[2] - outer[4]
  # The size of mtext() is absolute, that of strwidth() relative to the
  # characters that a grid has shrunk.
  shrunk <- graphics::par("cex")
  cex <- fitting_cex(main, 1.2 / shrunk, inches) * shrunk
  graphics::mtext(main, side = 3, outer = TRUE, line = 0.5, font = 2, cex = cex)
}

# Draws a legend into the right outer margin that begin_page() kept for
# it, its top level with the top of the first row of panels; `...` goes
# to legend().
side_legend <- function(...) {
  device <- graphics::par("din")
  outer <- graphics::par("omi")
  x <- graphics::grconvertX(1 - (outer[4] - legend_gap) / device[1], "ndc",
                            "user")
  y <- graphics::grconvertY(1 - (outer[3] + graphics::par("mai")[3]) /
                              device[2], "ndc", "user")
  graphics::legend(x, y, xjust = 0, yjust = 1, xpd = NA, bty = "n",
                   title.adj = 0, ...)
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

# The character expansion, at most `cex`, at which bold `text` fits into
# `inches` with a little room at both ends.
fitting_cex <- function(text, cex, inches) {
  width <- graphics::strwidth(text, units = "inches", cex = cex, font = 2)
  if (width <= 0.95 * inches) cex else cex * 0.95 * inches / width
}
