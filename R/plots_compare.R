#' @rdname msa_compare
#' @export
plot.msa_comparison <- function(x, truth = NULL, point = c("mean", "median"),
                                main = "Contributions",
                                xlab = "Contribution", ...) {
  # Every argument is checked before anything is drawn.
  x <- check_comparison(x)
  point <- check_choice(point, c("mean", "median"), "point")
  pools <- if (is.null(x$pool)) "pool" else levels(x$pool)
  sources <- levels(x$source)
  if (!is.null(truth)) truth <- check_truth(truth, sources, pools)
  rows <- data.frame(pool = if (is.null(x$pool)) "pool" else x$pool,
                     series = x$fit, source = x$source,
                     point = comparison_points(x, point),
                     lower = x$lower, upper = x$upper)
  rows$pool <- factor(rows$pool, levels = pools)
  fits <- levels(x$fit)
  key <- list(legend = fits, col = series_colours(length(fits)),
              pch = series_symbols(length(fits)), lty = rep(1, length(fits)),
              title = sprintf("%s and %g%% interval",
                              if (point == "mean") "estimate" else "median",
                              100 * attr(x, "level")))
  interval_page(rows, truth, main, xlab, key, length(pools) > 1L, ...)
  invisible(x)
}

# The medians where a fit has them, else its estimates.
comparison_points <- function(x, point) {
  if (point == "mean" || is.null(x$median)) return(x$estimate)
  ifelse(is.na(x$median), x$estimate, x$median)
}
