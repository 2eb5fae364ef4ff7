#' @rdname msa_compare
#' @export
plot.msa_comparison <- function(x, truth = NULL, main = "Contributions",
                                xlab = "Contribution", ...) {
  x <- check_comparison(x)
  sources <- levels(x$source)
  fits <- levels(x$fit)
  marks <- if (!is.null(truth)) truth_by_source(truth, sources)
  # Sources from top to bottom, the fits of a source just below each other.
  offset <- (as.integer(x$fit) - (length(fits) + 1) / 2) * 0.6 / length(fits)
  y <- length(sources) + 1 - as.integer(x$source) - offset
  ends <- range(0, 1, x$lower, x$upper, x$estimate, marks, na.rm = TRUE)
  graphics::plot(x$estimate, y, xlim = ends, ylim = c(0.5, length(sources) + 0.5),
                 yaxt = "n", ylab = "", xlab = xlab, main = main,
                 pch = 15 + as.integer(x$fit) %% 5, col = as.integer(x$fit), ...)
  graphics::segments(x$lower, y, x$upper, y, col = as.integer(x$fit))
  graphics::axis(2, at = rev(seq_along(sources)), labels = sources, las = 1)
  if (!is.null(marks)) {
    graphics::points(marks, rev(seq_along(sources)), pch = 4, cex = 1.5)
  }
  key <- list(legend = fits, col = seq_along(fits),
              pch = 15 + seq_along(fits) %% 5, lty = 1)
  if (!is.null(marks)) {
    key <- Map(c, key, list("truth", 1, 4, NA))
  }
  graphics::legend("topright", legend = key$legend, col = key$col,
                   pch = key$pch, lty = key$lty, bty = "n")
  invisible(x)
}
