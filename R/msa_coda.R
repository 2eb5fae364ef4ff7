#' Write draws as CODA files
#'
#' Writes draws as pairs of text files of the CODA format, which
#' \code{coda::read.coda} reads back: an index file (\code{.ind}) and an
#' output file (\code{.out}). A fit of \code{\link{msa_bayes}} gives one
#' pair per chain, \code{<base>_chain<k>.ind} and \code{<base>_chain<k>.out}
#' for chain \code{k}; a run of \code{\link{msa_gibbs}} or a numeric matrix
#' of draws gives the one pair \code{<base>.ind} and \code{<base>.out}.
#'
#' The variables of a fit or a run come in the layout of the sampler's
#' draws: first the contribution of every source, then the haplotype
#' frequencies of source 1, of source 2, and so on; those of a matrix are
#' its columns. The files name them \code{var1}, \code{var2}, ... in that
#' order. Each line of the index file reads \code{var<v> <first> <last>},
#' the range of lines of variable \code{v} in the output file; the output
#' file holds, variable after variable, one line \code{<j> <value>} per
#' draw, \code{j = 1, 2, ...} whatever the burn-in and thinning, the value
#' with six decimals. Values that are not finite are written as R spells
#' them (\code{NA}, \code{NaN}, \code{Inf}).
#'
#' Existing files of the same names are replaced. Everything is checked
#' before the first file is written. A file that cannot be opened, or that
#' cannot be written whole (a full disk), raises an error of class
#' \code{brelmora_error_file} naming it, with the files opened closed; bad
#' arguments raise \code{brelmora_error_argument}.
#'
#' @param x A fit of class \code{msa_bayes}, a run of class
#'   \code{msa_gibbs}, or a numeric matrix with one row per draw and one
#'   column per variable.
#' @param base Base name of the files, a single string; a leading
#'   \code{"~"} is expanded, and the directory must exist.
#' @return The names of the files written, invisibly, with \code{"~"}
#'   expanded: for each chain in turn its index file and its output file.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, chains = 2, burnin = 100, draws = 200, seed = 1,
#'                  progress = FALSE)
#' files <- msa_write_coda(fit, file.path(tempdir(), "fit"))
#' coda::read.coda(files[2], files[1], quiet = TRUE)
#' draws <- matrix(c(0.25, 0.5, 0.75, 1, 2, 3), nrow = 3)
#' files <- msa_write_coda(draws, file.path(tempdir(), "draws"))
#' readLines(files[1])
#' @export
msa_write_coda <- function(x, base) {
  base <- check_file_prefix(base, "base")
  parts <- coda_parts(x)
  files <- lapply(parts, function(part) {
    .Call(C_write_coda, as.double(part$matrix), part$H, part$R,
          nrow(part$matrix), paste0(base, part$suffix))
  })
  invisible(unlist(files))
}

# What each pair of files holds: the matrix in the sampler's layout, its
# numbers of haplotypes and sources, and the suffix of the base name. The
# writer counts (H + 1) * R variables, so a plain matrix of k columns is
# written as H = 0 and R = k.
coda_parts <- function(x) {
  if (inherits(x, "msa_bayes")) return(bayes_coda_parts(x))
  if (inherits(x, "msa_gibbs")) {
    if (!is.matrix(x$draws) || !is.numeric(x$draws) || !is.matrix(x$sources) ||
        ncol(x$draws) != ncol(x$sources) * (nrow(x$sources) + 1L)) {
      abort_argument("'x' must be a result of msa_gibbs() with its draws",
                     "x")
    }
    return(list(list(matrix = x$draws, H = nrow(x$sources),
                     R = ncol(x$sources), suffix = "")))
  }
  if (is.matrix(x) && (is.numeric(x) || is.logical(x)) && !is.object(x)) {
    return(list(list(matrix = x, H = 0L, R = ncol(x), suffix = "")))
  }
  abort_argument(paste("'x' must be a fit of msa_bayes(), a run of",
                       "msa_gibbs() or a numeric matrix of draws"), "x")
}

bayes_coda_parts <- function(fit) {
  contributions <- chain_matrices(fit$contributions, "contributions")
  frequencies <- chain_matrices(fit$frequencies, "frequencies")
  if (length(contributions) != length(frequencies)) {
    abort_argument(paste("the fit must have as many chains of frequencies as",
                         "of contributions"), "x")
  }
  Map(coda_chain_layout, contributions, frequencies, seq_along(contributions))
}

# The chains of an mcmc.list as plain numeric matrices.
chain_matrices <- function(chains, name) {
  if (!inherits(chains, "mcmc.list") || length(chains) == 0L) {
    abort_argument(sprintf("the fit's %s must be a coda::mcmc.list of at least one chain",
                           name), "x")
  }
  lapply(chains, function(chain) {
    m <- as.matrix(chain)
    if (!is.numeric(m)) {
      abort_argument(sprintf("the fit's %s must be numeric", name), "x")
    }
    m
  })
}

# One chain's matrix in the sampler's layout, with its numbers of
# haplotypes and sources.
coda_chain_layout <- function(contributions, frequencies, k) {
  R <- ncol(contributions)
  if (R == 0L || ncol(frequencies) %% R != 0L ||
      nrow(frequencies) != nrow(contributions)) {
    abort_argument(sprintf(paste("chain %d must hold, for each draw, one",
                                 "contribution per source and the same number",
                                 "of frequencies per source"), k), "x")
  }
  list(matrix = cbind(contributions, frequencies),
       H = ncol(frequencies) %/% R, R = R, suffix = sprintf("_chain%d", k))
}
