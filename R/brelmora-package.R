#' brelmora: mixed stock analysis
#'
#' Estimates the contributions of source populations to one or several
#' mixed populations (the pools) from haplotype counts, by a Gibbs sampler
#' for the Bayesian mixed stock model and by maximum likelihood. Several
#' pools are fitted together, sharing the haplotype frequencies of their
#' sources, with contributions of their own or linked by a hierarchical
#' prior; given the sizes of the pools, the fit also says where the
#' animals of each source go. The package draws its random numbers from R's generator, so \code{set.seed}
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
#'     parallel if asked and with a progress bar (\code{progress = TRUE}),
#'     for one pool or several at once; \code{model = "conditional"} holds
#'     the sources' haplotype frequencies fixed, and
#'     \code{contrib_prior = \link{msa_hierarchical}()} links the
#'     contributions of several pools through a common mean and
#'     concentration. \code{\link[=summary.msa_bayes]{summary}} (a table
#'     with a \code{pool} column for several pools), \code{coef},
#'     \code{confint} and \code{\link[=update.msa_bayes]{update}} of the
#'     fit.}
#'   \item{Results of a Bayesian fit:}{\code{\link{msa_destinations}}
#'     (where the animals of each source go, given the sizes of the pools);
#'     \code{\link{msa_assign}} (the origin of the carriers of each
#'     haplotype in each pool, a data frame) and \code{\link{msa_groups}}
#'     (contributions of groups of sources);
#'     \code{\link{contribution_draws}} (the draws, one matrix per pool),
#'     \code{\link[=as.data.frame.msa_bayes]{as.data.frame}} (the draws in
#'     long form) and \code{\link[=as.mcmc.list.msa_bayes]{as.mcmc.list}}
#'     (for the coda tools; also the draws of the frequencies and of the
#'     hierarchical prior's mean and concentration);
#'     \code{\link{msa_write_coda}} writes the draws as CODA files.}
#'   \item{Plots:}{\code{\link[=plot.msa_bayes]{plot}} of a Bayesian fit
#'     with \code{type = "intervals"} (point estimates, the mean or the
#'     median, and credible intervals; a panel per pool), \code{"trace"}
#'     or \code{"density"} (every chain, a page per pool), the true values
#'     marked when they are known; \code{plot} of
#'     \code{\link{msa_compare}} draws several fits side by side.}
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
