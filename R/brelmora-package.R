#' brelmora: mixed stock analysis
#'
#' Estimates the contributions of source populations to one or several
#' mixed populations (the pools) from haplotype counts, by a Gibbs sampler
#' for the Bayesian mixed stock model and by maximum likelihood. The
#' package draws its random numbers from R's generator, so \code{set.seed}
#' (or the \code{seed} argument of the fitting functions) makes every
#' result repeatable. \code{vignette("brelmora")} walks through a whole
#' analysis.
#'
#' @section Functions by task:
#' \describe{
#'   \item{Reading and checking the data:}{\code{\link{msa_read}} (a CSV
#'     file of counts, one row per haplotype), \code{\link{msa_data_long}}
#'     (one row per animal, from a data frame or a CSV file),
#'     \code{\link{msa_data}} (counts already in R); \code{print} and
#'     \code{summary} of the result; the example data
#'     \code{\link{msa_example}}.}
#'   \item{Bayesian fit:}{\code{\link{msa_bayes}} runs the chains, in
#'     parallel if asked; \code{summary}, \code{coef}, \code{confint},
#'     \code{plot} and \code{update} of the fit;
#'     \code{\link[coda]{as.mcmc.list}} for the coda tools;
#'     \code{\link{msa_assign}} (the origin of the carriers of each
#'     haplotype) and \code{\link{msa_groups}} (contributions of groups of
#'     sources); \code{\link{msa_write_coda}} writes the draws as CODA
#'     files.}
#'   \item{Maximum likelihood and bootstrap:}{\code{\link{msa_ml}} (the full
#'     and the conditional model, with standard errors) and its methods
#'     \code{summary}, \code{coef}, \code{vcov}, \code{confint},
#'     \code{logLik}; \code{\link{msa_boot}} for bootstrap intervals.}
#'   \item{Comparing and summarising fits:}{\code{\link{msa_compare}} puts
#'     fits side by side, as a table and a plot; \code{\link{msa_estimates}}
#'     gives any fit's estimates and intervals as one table.}
#'   \item{Simulation:}{\code{\link{msa_sim}} draws samples of a known
#'     composition; \code{\link{msa_sim_study}} fits many of them and
#'     reports bias, error and coverage.}
#'   \item{Lower-level tools:}{\code{\link{msa_gibbs}} (one run of the
#'     one-pool sampler), \code{\link{msa_nll}} (the negative
#'     log-likelihood), \code{\link{msa_rdirichlet}} and
#'     \code{\link{msa_rmultinom}} (random deviates),
#'     \code{\link{msa_prop_to_coord}}, \code{\link{msa_coord_to_prop}},
#'     \code{\link{msa_frac_to_prop}}, \code{\link{msa_stick_remainders}}
#'     and \code{\link{msa_stick_jacobian}} (the stick-breaking
#'     transforms).}
#' }
#'
#' @section Errors and warnings:
#' The package's errors and warnings are classed:
#' \code{brelmora_error_argument}, \code{_data}, \code{_sampler},
#' \code{_file} and \code{_parallel} for errors, each also of class
#' \code{brelmora_error}, and \code{brelmora_warning_convergence},
#' \code{_data} and \code{_parallel} for warnings. Where one argument is at
#' fault, the condition names it in its field \code{argument}.
#'
#' @useDynLib brelmora, .registration = TRUE, .fixes = "C_"
"_PACKAGE"
