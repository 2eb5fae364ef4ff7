#' brelmora: mixed stock analysis
#'
#' Estimates the contributions of source populations (rookeries) to a mixed
#' population (the pool) from haplotype counts. The package draws its random
#' numbers from R's generator, so \code{set.seed} makes every result
#' repeatable.
#'
#' @useDynLib brelmora, .registration = TRUE, .fixes = "C_"
#' @keywords internal
"_PACKAGE"
