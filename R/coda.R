#' Write draws as CODA files
#'
#' Writes a matrix of draws as the two text files of the CODA format, which
#' \code{coda::read.coda} reads: the index file \code{base.ind} and the
#' output file \code{base.out}. It calls the library's CODA writer and
#' writes the same lines as the writer's form for C callers.
#'
#' @param draws A numeric matrix, one row per recorded iteration and
#'   \code{(H + 1) * R} columns, one per variable, in the layout of the
#'   sampler's matrix of draws: the \code{R} contributions, then the
#'   \code{R * H} haplotype frequencies of the rookeries.
#' @param H Number of haplotypes, a whole number at least 0.
#' @param R Number of rookeries, a whole number at least 0.
#' @param base Base name of the two files, a single string; its directory
#'   must exist.
#' @return The names of the index file and of the output file, invisibly.
#' @details The columns are named \code{var1}, \code{var2}, ... in order.
#'   Each line of the index file reads \code{var<v> <first> <last>}, the
#'   range of lines of variable \code{v} in the output file. The output file
#'   holds, variable after variable, one line \code{<j> <value>} per
#'   iteration \code{j = 1, 2, ...}, the value with six decimals. Existing
#'   files are replaced; without variables both files are empty. Values that
#'   are not finite are written as R spells them (\code{NA}, \code{NaN},
#'   \code{Inf}). A file that cannot be opened, or that cannot be written
#'   whole (a full disk), is an R error naming it; the files opened are
#'   closed in every case.
#' @examples
#' draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3, 0.1, 0.2, 0.3), nrow = 3)
#' base <- file.path(tempdir(), "draws")
#' write_coda(draws, H = 2, R = 1, base)
#' readLines(paste0(base, ".ind"))
#' @export
write_coda <- function(draws, H, R, base) {
  H <- as_whole_number(H, "H")
  R <- as_whole_number(R, "R")
  if (H < 0L || R < 0L) stop("'H' and 'R' must be at least 0", call. = FALSE)
  if (!is.matrix(draws) || !(is.numeric(draws) || is.logical(draws))) {
    stop("'draws' must be a numeric matrix", call. = FALSE)
  }
  nvar <- (H + 1) * R
  if (ncol(draws) != nvar) {
    stop(sprintf("'draws' must have (H + 1) * R = %.0f columns, not %d",
                 nvar, ncol(draws)), call. = FALSE)
  }
  if (!is.character(base) || length(base) != 1L || is.na(base) ||
      !nzchar(base)) {
    stop("'base' must be a single file name", call. = FALSE)
  }
  if (!dir.exists(dirname(base))) {
    stop(sprintf("the directory of '%s' does not exist", base), call. = FALSE)
  }
  niter <- nrow(draws)
  files <- paste0(base, c(".ind", ".out"))
  # The compiled writer gets the name as the C library opens it: with a
  # leading "~" expanded, as R's connections do, in the native encoding.
  .C("BUGSoutwrap", as.double(draws), H, R, niter,
     enc2native(path.expand(base)), length(draws), NAOK = TRUE,
     PACKAGE = "brelmora")
  invisible(files)
}
