# The app's plots as plain functions: which plots an analysis has, drawing
# one on the current device with the package's plot methods, and writing
# one to a PNG or PDF file.

# The plots an analysis can draw, named by their labels in the app.
app_plot_kinds <- function(analysis) {
  kinds <- character()
  if (!is.null(analysis$bayes$fit)) {
    kinds <- c("Contributions per pool" = "intervals",
               "Traces" = "trace", "Densities" = "density")
  }
  if (length(app_fits(analysis)) >= 2L) {
    kinds <- c(kinds, "Comparison of the fits" = "comparison")
  }
  kinds
}

# Draws a plot of the analysis on the current device. Traces and densities
# take a page per pool, so they draw the one pool named by `pool` (NULL:
# the first).
app_draw_plot <- function(analysis, kind, pool = NULL) {
  kind <- check_choice(kind, c("intervals", "trace", "density", "comparison"),
                       "kind")
  level <- analysis$level
  if (kind == "comparison") {
    graphics::plot(app_comparison(analysis))
    return(invisible(NULL))
  }
  fit <- analysis$bayes$fit
  if (is.null(fit)) abort_argument("run the Bayesian fit first", "kind")
  if (kind == "intervals") {
    graphics::plot(fit, level = level)
  } else {
    pools <- fit_pools(fit)
    chosen <- if (is.null(pool) || !pool %in% pools) pools[1L] else pool
    graphics::plot(fit, type = kind, pools = chosen, ask = FALSE)
  }
  invisible(NULL)
}

# Writes a plot to `file` as PNG or PDF, closing the device whatever
# happens while drawing.
app_save_plot <- function(file, format = c("png", "pdf"), analysis, kind,
                          pool = NULL, width = 9, height = 6) {
  format <- check_choice(format, c("png", "pdf"), "format")
  if (format == "png") {
    grDevices::png(file, width = width, height = height, units = "in",
                   res = 120)
  } else {
    grDevices::pdf(file, width = width, height = height)
  }
  device <- grDevices::dev.cur()
  on.exit(grDevices::dev.off(device))
  app_draw_plot(analysis, kind, pool)
  invisible(file)
}
