#' Plot the contributions of a Bayesian fit
#'
#' Draws, for every source, the posterior mean of its contribution and its
#' central credible interval, in base graphics.
#'
#' @param x A result of \code{\link{msa_bayes}}.
#' @param level Probability of the credible intervals.
#' @param main,xlab Title and axis label.
#' @param truth Known contributions to mark with crosses, for data
#'   simulated from them: a numeric vector named by source, or one value
#'   per source in their order; \code{NULL} marks none.
#' @param ... Further graphical parameters for \code{graphics::plot}.
#' @return \code{x}, invisibly.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 200, seed = 1,
#'                  progress = FALSE)
#' plot(fit, truth = msa_example$contributions)
#' @export
plot.msa_bayes <- function(x, level = 0.95, main = "Contributions",
                           xlab = "contribution", truth = NULL, ...) {
  check_bayes_fit(x, "x")
  s <- contribution_table(x$contributions, level)
  # Checked before anything is drawn, so that a refusal leaves no half-drawn
  # plot behind.
  if (!is.null(truth)) truth <- truth_by_source(truth, s$source)
  at <- rev(seq_len(nrow(s)))
  graphics::plot(s$estimate, at, xlim = range(0, 1, s$lower, s$upper),
                 ylim = c(0.5, nrow(s) + 0.5), pch = 19, yaxt = "n",
                 xlab = xlab, ylab = "", main = main, ...)
  graphics::segments(s$lower, at, s$upper, at)
  if (!is.null(truth)) {
    graphics::points(truth, at, pch = 4, col = "red")
  }
  graphics::axis(2, at = at, labels = s$source, las = 1)
  graphics::mtext(sprintf("posterior means and %g%% credible intervals",
                          100 * level), side = 3, line = 0.25, cex = 0.8)
  invisible(x)
}
