#' Write the draws of a Bayesian fit as CODA files
#'
#' Writes each chain of a fit made by \code{msa_bayes()} as a pair of CODA
#' files with \code{\link{write_coda}}: \code{<base>_chain<k>.ind} and
#' \code{<base>_chain<k>.out} for chain \code{k}, which
#' \code{coda::read.coda} reads back.
#'
#' Each chain's variables come in the layout of the sampler's matrix of
#' draws: first the contribution of every source, then the haplotype
#' frequencies of source 1, of source 2, and so on. The files name them
#' \code{var1}, \code{var2}, ... in that order and number the iterations of
#' a chain 1, 2, ..., one per recorded draw, whatever the burn-in and
#' thinning of the run; values have six decimals.
#'
#' @param fit A fit of class \code{msa_bayes}.
#' @param base Base name of the files, a single string; its directory must
#'   exist. Existing files of the same names are replaced.
#' @return The names of the files written, invisibly: for each chain in
#'   turn its index file and its output file.
#' @seealso \code{\link{write_coda}} for a single matrix of draws.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, chains = 2, burnin = 100, draws = 200, seed = 1,
#'                  progress = FALSE)
#' files <- msa_write_coda(fit, file.path(tempdir(), "fit"))
#' coda::read.coda(files[2], files[1], quiet = TRUE)
#' @export
msa_write_coda <- function(fit, base) {
  if (!inherits(fit, "msa_bayes")) {
    stop("'fit' must be a fit of class \"msa_bayes\"", call. = FALSE)
  }
  if (!is.character(base) || length(base) != 1L || is.na(base) ||
      !nzchar(base)) {
    stop("'base' must be a single file name", call. = FALSE)
  }
  contributions <- chain_matrices(fit$contributions, "contributions")
  frequencies <- chain_matrices(fit$frequencies, "frequencies")
  if (length(contributions) != length(frequencies)) {
    stop("the fit must have as many chains of frequencies as of contributions",
         call. = FALSE)
  }
  # Every chain is checked before the first file is written.
  chains <- Map(coda_chain_layout, contributions, frequencies,
                seq_along(contributions))
  files <- lapply(seq_along(chains), function(k) {
    write_coda(chains[[k]]$matrix, chains[[k]]$H, chains[[k]]$R,
               sprintf("%s_chain%d", base, k))
  })
  invisible(unlist(files))
}

# The chains of an mcmc.list as plain numeric matrices.
chain_matrices <- function(chains, name) {
  if (!inherits(chains, "mcmc.list") || length(chains) == 0L) {
    stop(sprintf("the fit's %s must be a coda::mcmc.list of at least one chain",
                 name), call. = FALSE)
  }
  lapply(chains, function(chain) {
    m <- as.matrix(chain)
    if (!is.numeric(m)) {
      stop(sprintf("the fit's %s must be numeric", name), call. = FALSE)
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
    stop(sprintf(paste("chain %d must hold, for each draw, one contribution",
                       "per source and the same number of frequencies per",
                       "source"), k), call. = FALSE)
  }
  list(matrix = cbind(contributions, frequencies),
       H = ncol(frequencies) %/% R, R = R)
}
