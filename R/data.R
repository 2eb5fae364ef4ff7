#' Simulated example data for mixed stock analysis
#'
#' Haplotype counts of a pool sample and of four source samples, simulated
#' from known contributions, for trying out \code{\link{msa_data}} and
#' \code{\link{msa_bayes}}. The script that made it is
#' \code{data-raw/msa_example.R} in the package sources. The data are
#' artificial: no real population was sampled.
#'
#' @format A list of four elements:
#' \describe{
#'   \item{pool}{named integer vector: counts of the 10 haplotypes among
#'     150 pool individuals.}
#'   \item{sources}{integer matrix, 10 haplotypes by 4 sources (north,
#'     east, south, west), of sample sizes 80, 60, 50 and 40.}
#'   \item{contributions}{the contributions the pool was simulated from:
#'     0.50, 0.25, 0.15 and 0.10.}
#'   \item{frequencies}{the haplotype frequencies of the sources that the
#'     samples were drawn from, 10 by 4.}
#' }
#' @examples
#' msa_example$sources
#' # Checked counts, ready for the analysis functions
#' msa_data(msa_example$pool, msa_example$sources)
#' @docType data
#' @keywords datasets
"msa_example"
