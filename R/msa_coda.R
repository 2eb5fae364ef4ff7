#' Write draws as CODA files
#'
#' Writes draws as pairs of text files of the CODA format, which
#' \code{coda::read.coda} reads back: an index file (\code{.ind}) and an
#' output file (\code{.out}). A fit of \code{\link{msa_bayes}} gives one
#' pair per chain, \code{<base>_chain<k>.ind} and \code{<base>_chain<k>.out}
#' for chain \code{k}; a run of \code{\link{msa_gibbs}} or a numeric matrix
#' of draws gives the one pair \code{<base>.ind} and \code{<base>.out}.
#'
#' The variables of a fit come chain by chain: the contributions, named
#' \code{contribution[<source>]} for one pool and
#' \code{contribution[<pool>,<source>]} for several (pool after pool); then,
#' when the fit kept them, the haplotype frequencies
#' \code{frequency[<source>,<haplotype>]}, source after source (with
#' separate frequencies of several pools
#' \code{frequency[<pool>,<source>,<haplotype>]}, pool after pool); then, under
#' the hierarchical prior, \code{concentration} and \code{mean[<source>]},
#' and under the covariate prior \code{beta[<covariate>]} and
#' \code{concentration}.
#' A run of \code{\link{msa_gibbs}} gives its contributions and its
#' frequencies the same way; the columns of a matrix are named by its
#' column names, or \code{var1}, \code{var2}, ... when it has none. In the
#' names, every character outside \code{A-Z}, \code{a-z}, \code{0-9},
#' \code{.} and \code{_} becomes \code{_} (so that \code{coda::read.coda},
#' which reads the index with \code{read.table}, reads them whole), and
#' names that then coincide get a suffix \code{_1}, \code{_2}, ....
#'
#' Each line of the index file reads \code{<name> <first> <last>}, the
#' range of lines of that variable in the output file; the output file
#' holds, variable after variable, one line \code{<j> <value>} per draw,
#' \code{j = 1, 2, ...} whatever the burn-in and thinning. Every value is
#' written so that it reads back as the same number: a value that is a
#' single-precision number (as the contributions and frequencies the
#' sampler draws are) with nine significant digits, which read back as the
#' same single-precision number, and any other value with 15 significant
#' digits, or 17 where 15 do not read back as the same double; so
#' \code{1e-300} is written as \code{1e-300}, not as 0. Values that are not
#' finite are written as R spells them (\code{NA}, \code{NaN},
#' \code{Inf}).
#'
#' Existing files of the same names are replaced only once every file is
#' written whole: the new files are written under temporary names in the
#' same directory, flushed to the disk and then renamed over the old ones,
#' so that a write that fails (a full disk) or is interrupted leaves every
#' old file, of every chain, as it was. Files that are all new are written
#' in place. Everything is checked before the first file is written,
#' including that the file system has room for the least the files can
#' take. A file that cannot be opened or written whole, or files that
#' cannot fit, raise an error of class \code{brelmora_error_file} naming
#' the file (or the size needed) and the argument \code{base}, with the
#' files opened closed and temporary files removed; bad arguments raise
#' \code{brelmora_error_argument}, and so does \code{x} without draws.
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
  draws <- vapply(parts, function(part) nrow(part$matrix), 1L)
  if (any(draws != draws[1L])) {
    abort_argument("the chains of 'x' must hold the same number of draws", "x")
  }
  if (draws[1L] == 0L) {
    abort_argument("'x' has no draws: CODA files hold at least one draw per variable",
                   "x")
  }
  # The chains of a fit share their sizes and names, and are written as one
  # set of files; doubles go as they are, without a copy.
  matrices <- lapply(parts, function(part) {
    if (is.double(part$matrix)) part$matrix else as.double(part$matrix)
  })
  first <- parts[[1L]]$matrix
  files <- .Call(C_write_coda, matrices, 0L, ncol(first), nrow(first),
                 paste0(base, vapply(parts, `[[`, "", "suffix")), parts[[1L]]$names)
  invisible(files)
}

# What each pair of files holds: a matrix of draws, one column per
# variable, the variables' names (NULL for the writer's var<v>) and the
# suffix of the base name.
coda_parts <- function(x) {
  if (inherits(x, "msa_bayes")) return(bayes_coda_parts(x))
  if (inherits(x, "msa_gibbs")) {
    if (!is.matrix(x$draws) || !is.numeric(x$draws) || !is.matrix(x$sources) ||
        ncol(x$draws) != ncol(x$sources) * (nrow(x$sources) + 1L)) {
      abort_argument("'x' must be a result of msa_gibbs() with its draws",
                     "x")
    }
    sources <- colnames(x$sources)
    names <- c(coda_names("contribution", list(sources)),
               coda_names("frequency", list(sources, rownames(x$sources))))
    return(list(list(matrix = x$draws, names = names, suffix = "")))
  }
  if (is.matrix(x) && (is.numeric(x) || is.logical(x)) && !is.object(x)) {
    names <- if (!is.null(colnames(x))) coda_variable_names(colnames(x))
    return(list(list(matrix = x, names = names, suffix = "")))
  }
  abort_argument(paste("'x' must be a fit of msa_bayes(), a run of",
                       "msa_gibbs() or a numeric matrix of draws"), "x")
}

bayes_coda_parts <- function(fit) {
  check_bayes_fit(fit, "x")
  pools <- fit_pools(fit)
  sources <- fit_sources(fit)
  haplotypes <- data_classes(fit$data)
  sets <- list(
    list(chains = fit$contributions, name = "contributions",
         names = coda_names("contribution", if (length(pools) == 1L)
           list(sources) else list(pools, sources))),
    list(chains = fit$frequencies, name = "frequencies",
         names = coda_names("frequency", if (is_separate(fit$settings) &&
                                             length(pools) > 1L) {
           list(pools, sources, haplotypes)
         } else list(sources, haplotypes))),
    list(chains = fit$hyper, name = "hyper",
         names = prior_coda_names(fit$settings$contrib_prior, sources)))
  sets <- Filter(function(set) !is.null(set$chains), sets)
  matrices <- lapply(sets, function(set) {
    chain_matrices(set$chains, set$name, length(fit$contributions),
                   length(set$names))
  })
  names <- coda_variable_names(unlist(lapply(sets, `[[`, "names")))
  lapply(seq_along(fit$contributions), function(k) {
    chain <- do.call(cbind, lapply(matrices, `[[`, k))
    list(matrix = chain, names = names, suffix = sprintf("_chain%d", k))
  })
}

# "<what>[<a>,<b>,...]" for every combination, the last index varying
# fastest; the characters of a name that read.table would split on become
# "_".
coda_names <- function(what, indices) {
  indices <- lapply(indices, function(x) gsub("[^A-Za-z0-9._]", "_", x))
  grid <- Reduce(function(outer, inner) {
    paste(rep(outer, each = length(inner)), inner, sep = ",")
  }, indices)
  sprintf("%s[%s]", what, grid)
}

# Names read.table reads whole and coda tells apart.
coda_variable_names <- function(names) {
  make.unique(gsub("[^][A-Za-z0-9._,]", "_", names), sep = "_")
}

# The chains of an mcmc.list as plain numeric matrices, one per chain of
# the fit, each with the given number of columns and the draws of the
# contributions.
chain_matrices <- function(chains, name, n_chains, columns) {
  if (!inherits(chains, "mcmc.list") || length(chains) != n_chains) {
    abort_argument(sprintf("the fit's %s must be a coda::mcmc.list of one chain per chain of the fit",
                           name), "x")
  }
  lapply(chains, function(chain) {
    m <- unclass(as.matrix(chain))
    if (!is.numeric(m) || ncol(m) != columns) {
      abort_argument(sprintf("the fit's %s must be numeric, %d per draw",
                             name, columns), "x")
    }
    m
  })
}
