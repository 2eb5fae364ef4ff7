#' brelmora: mixed stock analysis
#'
#' Estimates the contributions of source populations to a mixed population
#' (the pool) from haplotype counts. The package draws its random numbers
#' from R's generator, so \code{set.seed} makes every result repeatable.
#' Its errors and warnings are classed: \code{brelmora_error_argument},
#' \code{_data}, \code{_sampler} and \code{_file} for errors, each also of
#' class \code{brelmora_error}, and \code{brelmora_warning_convergence} and
#' \code{_data} for warnings.
#'
#' @useDynLib brelmora, .registration = TRUE, .fixes = "C_"
#' @keywords internal
"_PACKAGE"
