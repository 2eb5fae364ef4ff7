# Progress of a long run on a stream. A terminal gets a text bar that
# redraws itself with carriage returns; a file or a pipe would keep every
# redraw, so it gets one short line at each of a few milestones instead.

# The shares of the work at which a stream that is not a terminal gets a
# line.
progress_milestones <- c(0, 0.25, 0.5, 0.75, 1)

# A meter of `total` units of work (named by `unit`, such as "sweeps") of
# the run called `label`, on `file`, a connection or "" for the standard
# output: tick(n) counts n more units done, close() ends it.
progress_meter <- function(total, label, unit, file = stderr()) {
  total <- max(total, 1)
  if (progress_on_terminal(file)) progress_bar(total, file) else
    progress_lines(total, label, unit, file)
}

# Whether `file` shows a redrawn bar as a bar. The option
# brelmora.progress_bar (TRUE or FALSE) decides where it is set; otherwise
# a stream diverted by sink() is not a terminal, and RStudio's console,
# which is no tty but handles carriage returns, is one.
progress_on_terminal <- function(file) {
  forced <- getOption("brelmora.progress_bar")
  if (!is.null(forced)) return(isTRUE(forced))
  connection <- if (identical(file, "")) stdout() else file
  if (progress_sunk(connection)) return(FALSE)
  identical(Sys.getenv("RSTUDIO"), "1") || isatty(connection)
}

# Whether what R writes on the standard output or error stream goes to a
# sink instead.
progress_sunk <- function(connection) {
  what <- summary(connection)$description
  if (identical(what, "stdout")) return(sink.number() > 0L)
  if (identical(what, "stderr")) return(sink.number(type = "message") != 2L)
  FALSE
}

progress_bar <- function(total, file) {
  bar <- utils::txtProgressBar(min = 0, max = total, style = 3, file = file)
  done <- 0
  list(tick = function(n) {
    done <<- done + n
    utils::setTxtProgressBar(bar, done)
  }, close = function() close(bar))
}

# One line when the run starts and one whenever it passes a further
# milestone; several milestones passed at once give one line.
progress_lines <- function(total, label, unit, file) {
  done <- 0
  passed <- 0L
  report <- function() {
    cat(sprintf("%s: %d%% (%s of %s %s)\n", label,
                floor(100 * done / total + 1e-9),
                format(done, big.mark = ",", scientific = FALSE),
                format(total, big.mark = ",", scientific = FALSE), unit),
        file = file)
  }
  report()
  list(tick = function(n) {
    done <<- min(done + n, total)
    reached <- sum(progress_milestones <= done / total + 1e-9) - 1L
    if (reached > passed) {
      passed <<- reached
      report()
    }
  }, close = function() invisible(NULL))
}
