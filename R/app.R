#' A point-and-click app for the whole analysis
#'
#' Opens a local web app in the browser in which a mixed stock analysis is
#' made without writing code: load the data, run the Bayesian and the
#' maximum-likelihood fits, read the results and download them with an R
#' script that repeats the analysis. The app runs the package's own
#' functions (\code{\link{msa_read}}, \code{\link{msa_data_long}},
#' \code{\link{msa_bayes}}, \code{\link{msa_ml}}, \code{\link{msa_boot}},
#' \code{\link{msa_compare}}, \code{\link{msa_assign}},
#' \code{\link{msa_groups}}, \code{\link{msa_destinations}},
#' \code{\link{msa_write_coda}}) and shows their messages, warnings and
#' errors as they give them.
#'
#' From a shell, after installing the package:
#' \preformatted{Rscript -e 'brelmora::msa_app(launch.browser = TRUE)'}
#' starts the app and opens it in the browser; the shell shows its address
#' (\code{http://127.0.0.1:<port>}, to open by hand where no browser
#' opens) and Ctrl-C stops it. In an interactive R session
#' \code{msa_app()} does the same. The app serves this machine only.
#'
#' The tabs:
#' \describe{
#'   \item{Data}{loads the bundled example (three feeding grounds and four
#'     rookeries, one row per animal) with one click, or a CSV file in
#'     either layout: counts with one row per haplotype, a column per
#'     source and one or more pool columns (\code{\link{msa_read}}), or one
#'     row per animal with the columns \code{haplotype}, \code{sample} and
#'     \code{type} (\code{\link{msa_data_long}}), with its separator and
#'     encoding detected or chosen. An upload shows its first rows; a file
#'     of counts is read only once its pool columns are chosen (a column
#'     named \code{pool} is chosen at first, no other column is taken for
#'     a pool unless you choose it), and no fit starts before. It shows
#'     the summary of the data and what was dropped and why, and lets you
#'     choose the pools and sources to analyse, the reporting groups (one a
#'     line, \code{name: source, source}), the sizes of the pools for the
#'     source-centric estimates (one a line, \code{pool: size}) and the
#'     level of the intervals. A file the package refuses shows the
#'     package's message.}
#'   \item{Bayesian fit}{the model (full or conditional), the prior of the
#'     contributions (independent or hierarchical; or covariates, once one
#'     or two CSV files of covariates are uploaded there: a table of the
#'     sources with a \code{source} column, such as rookery sizes, and a
#'     table of every pool and source with \code{pool} and \code{source}
#'     columns, such as distances, read by \code{read.csv()} and fitted
#'     with \code{\link{msa_covariates}}), the chains (blank: one
#'     per source), burn-in, draws, thinning and seed. The fit runs in a
#'     background R process with a progress bar and can be cancelled; its
#'     summary gives the posterior means, intervals, R-hat and effective
#'     sample sizes, with the package's warnings, and under the covariate
#'     prior the same of its coefficients and concentration. The
#'     reproducing script reads the covariate files from its folder, as it
#'     reads the data file.}
#'   \item{Maximum likelihood}{the ML fit of the same data, full or
#'     conditional model, with profile-likelihood intervals, and the
#'     bootstrap (replicates and seed), also in the background.}
#'   \item{Results}{the plots (contributions per pool, traces, densities,
#'     the comparison of the fits) and the tables: the fits side by side,
#'     assignment probabilities, reporting groups and where each source's
#'     animals go; groups or pool sizes that cannot be used leave their
#'     table out and say why in its place.}
#'   \item{Downloads}{every table as CSV (a text cell that begins with
#'     \code{=}, \code{+}, \code{-}, \code{@@}, a tab or a carriage return,
#'     and is not a plain number, is led by a single quote, so that a
#'     spreadsheet shows it as text), the plot shown as PNG or PDF, the
#'     CODA files of the Bayesian fit as a zip archive, and an R script
#'     that repeats the analysis: run with \code{Rscript} in the folder of
#'     the data file, it prints the same tables and writes the same CSV
#'     files.}
#' }
#'
#' The app needs the packages shiny and callr (on Debian
#' \code{r-cran-shiny} and \code{r-cran-callr}), and the zip program for
#' the CODA archive. Without them it stops with an error of class
#' \code{brelmora_error_dependency} that says how to install them.
#'
#' @param data Data to start with, an \code{msa_data} object; \code{NULL}
#'   starts with none.
#' @param launch.browser Open the app in the browser, as for
#'   \code{shiny::runApp}.
#' @param port The port to serve on; \code{NULL} lets shiny choose.
#' @param ... Passed on to \code{shiny::runApp}, for instance \code{host}.
#' @return What \code{shiny::runApp} returns, once the app is stopped.
#' @examples
#' if (interactive()) msa_app()
#' @export
msa_app <- function(data = NULL, launch.browser = interactive(), port = NULL,
                    ...) {
  require_packages(c("shiny", "callr"), "msa_app()")
  if (!is.null(data)) check_msa_data(data)
  launch.browser <- check_flag(launch.browser, "launch.browser")
  if (!is.null(port)) port <- check_whole(port, "port", min = 1, max = 65535)
  shiny::runApp(app_object(data), launch.browser = launch.browser,
                port = port, ...)
}

# The app as a shiny app object, started with `data` when it is given.
app_object <- function(data = NULL) {
  require_packages(c("shiny", "callr"), "The app")
  shiny::shinyApp(ui = app_ui(), server = app_server(data))
}
