#' Bayesian mixed stock analysis
#'
#' Fits the Bayesian mixed stock model to the haplotype counts of one or
#' several pools and of their sources by running several chains of a Gibbs
#' sampler, and returns the draws of the contributions of the sources to
#' every pool.
#'
#' Every individual of pool \eqn{j} comes from source \eqn{r} with
#' probability \eqn{\theta_{jr}}{theta[j,r]}, its contribution, and carries a
#' haplotype drawn from that source's haplotype frequencies \eqn{q_r}; all
#' pools share the \eqn{q_r}, which the source samples inform too (unless
#' \code{frequencies = "separate"} gives every pool its own). Each
#' sweep draws the origins of the pool individuals, the contributions of
#' every pool, the haplotype frequencies of the sources (unless
#' \code{model = "conditional"} holds them fixed) and, under the
#' hierarchical prior, its mean and concentration (under the covariate
#' prior, its effects and concentration).
#'
#' Each chain runs \code{burnin} sweeps that are discarded, then keeps every
#' \code{thin}-th sweep until it has \code{draws} draws, and ends on its last
#' kept sweep: its last state is its last draw, from which
#' \code{\link[=update.msa_bayes]{update}} continues it.
#'
#' The chains start far apart, so that their agreement (the R-hat of
#' \code{\link[=summary.msa_bayes]{summary}}) says something about
#' convergence. For haplotype counts there is by default one chain per
#' source. Whenever \code{chains} is given, and for counts by default,
#' chain \code{k} starts with source number \code{(k - 1) \%\% R + 1} at a
#' contribution of 0.95 in every pool and the other sources sharing 0.05.
#' For genotypes, whose baselines have dozens or hundreds of sources, there
#' are by default 4 chains whatever the number of sources: chain 1 starts
#' at even contributions, \eqn{1/R} each, and chains 2 to 4 each at a draw
#' of the contributions' prior (of every pool) from the chain's own random
#' stream, so that the starts depend on \code{seed} alone. The default
#' prior, a Dirichlet with \eqn{1/R} for every source, puts most of a
#' pool's contribution on a few sources picked at random; being wider than
#' the posterior, the prior spreads the starts wider than the draws the
#' chains are to agree on. The start rule of every chain is kept in
#' \code{settings$starts} (-1 for a draw of the prior, 0 for even
#' contributions, \code{k} for 0.95 on source \code{k}). The haplotype
#' frequencies of the sources start from a draw of their prior. With one
#' pool, an independent prior and the full model, a chain is exactly the
#' chain of \code{\link{msa_gibbs}} on the same random stream, unless
#' haplotypes seen only in the pool are kept (see below).
#'
#' Haplotypes seen in the pools but in no source sample (kept by
#' \code{\link{msa_data}(pool_only = "keep")}) would get the prior weight
#' 0 in every source, since the default prior spreads its weight by the
#' source samples' frequencies. A source could then hold such a haplotype
#' only through the pool individuals assigned to it, and no chain could
#' ever move their carriers away from the source that first took them.
#' Each such haplotype gets instead, in every source, the smallest weight
#' that the default prior gives a haplotype seen in some source sample, so
#' that every source may explain it and the chains mix. The weight enters
#' the frequencies that the conditional model holds too. (The one-pool
#' sampler \code{\link{msa_gibbs}} keeps the weight 0.)
#'
#' Before any chain starts, the memory the fit would need is estimated:
#' its draws (about three times over, while the fit is assembled from the
#' chains), every chain's state and assignment probabilities. A fit that
#' would need more than the machine's memory (its total in
#' \code{/proc/meminfo}, or the option \code{brelmora.memory_limit} in
#' bytes where set; no limit where neither is known) is refused with an
#' error of class \code{brelmora_error_argument} that names \code{chains},
#' \code{draws} or \code{keep_frequencies} and the size it would need; so
#' is an \code{\link[=update.msa_bayes]{update}} that would.
#'
#' A fit of genotypes also counts, for every chain, the tables of its
#' working memory: the likelihood ratios and the sums of the assignment
#' probabilities (pool animals x sources), the log-probabilities of every
#' distinct genotype the pool animals carry in every source, the logs of
#' the frequencies and the counts of assigned alleles (alleles x sources)
#' and the coded animals; its error also says what to change (with
#' \code{keep_frequencies = FALSE}, and what that would need, or fewer draws
#' or chains). With 200 sources, 1000 biallelic loci (2000 alleles) and a
#' pool of 2000 animals a chain holds some 40 MB besides its draws, and 4
#' chains of 1000 draws are estimated at 173 MB; keeping the frequencies,
#' 400 000 numbers a draw, they would need 39 GB, more than most machines
#' have. The fit object is then mostly the data it keeps: 181 MB for
#' genotypes of 172 MB (measured with 2 chains of 10 draws, whose run
#' peaked at 62 MB above the data).
#'
#' Every chain draws its random numbers from a stream of its own of the
#' \code{"L'Ecuyer-CMRG"} generator: the one that \code{set.seed(seed, kind
#' = "L'Ecuyer-CMRG")} starts, advanced by \code{parallel::nextRNGStream}
#' once for chain 1, twice for chain 2, and so on. The fit therefore depends
#' on \code{seed} alone, not on \code{cores} or \code{cl}. The session's own
#' generator, its kinds and its state, is left as it was, also when the run
#' fails or is interrupted; only with \code{seed = NULL} does it advance, by
#' the one draw that picks the seed, so that \code{set.seed} before the call
#' makes the fit repeatable.
#'
#' Several pools under the full model share the frequencies of the
#' sources by default (\code{frequencies = "shared"}): the animals of every
#' pool inform the one set of frequencies, which makes all pools' estimates
#' more precise when the sources' frequencies are the same for all of them
#' (pools sampled from the same source populations at about the same
#' time). A pool's estimates then depend on the other pools: adding or
#' dropping a pool changes them, and a pool with animals of a source that
#' was not sampled pulls the frequencies of the sources it is taken for
#' towards those animals, for every pool. \code{frequencies = "separate"}
#' fits every pool on its own, with its own copy of the frequencies that
#' only the source samples and that pool's animals inform, as if it were
#' fitted alone (rubias's method \code{"BR"} fits each mixture so): right
#' for pools whose sources may differ (other years, seasons or fisheries),
#' for estimates that must not change with the other pools, and to compare
#' with one-pool analyses. The pools move the frequencies the more, the
#' smaller the source samples are against them. In one call, the chains of every pool then
#' run pool after pool, with one progress bar per pool; chain \code{k} of
#' pool \code{j} takes stream number \code{(j - 1) * chains + k} of those
#' described below, so pool 1's chains are those of the pool fitted alone
#' with the same seed, and the fit again depends on \code{seed} alone. Its
#' draws have the columns of a shared fit; its frequencies, when kept, come
#' pool after pool. Under the conditional model the frequencies are fixed,
#' the same for all pools and for both choices, and \code{"separate"} is
#' refused, as it is with the hierarchical and the covariate prior, which
#' link the pools through their parameters, and with trace files; with one
#' pool the two choices give the same fit.
#'
#' Multi-locus genotypes (an \code{msa_genotypes} object, see
#' \code{\link{msa_genotypes}}) are fitted animal by animal: given its
#' source, an animal's loci are independent and a diploid genotype follows
#' Hardy-Weinberg proportions; every source has allele frequencies at
#' every locus with the Dirichlet prior \code{allele_prior}. The full model
#' draws the frequencies from prior + source sample + the pool animals
#' assigned to the source, each sweep; the conditional model gives an
#' animal the posterior predictive probability of its genotype given the
#' source sample. A locus an animal is not typed at is left out of its
#' likelihood. A fresh chain starts its frequencies at their posterior
#' means given the source samples. Under the empirical allele prior,
#' alleles that no source sample shows get no weight: their calls in pool
#' animals are left out, and pool animals typed at no other locus are
#' dropped, with a message. The fit then has the class
#' \code{c("msa_bayes_genotypes", "msa_bayes")}; its \code{assignment} is
#' the posterior mean probability of every pool animal's source (see
#' \code{\link{msa_animals}}), and with reporting units (the
#' \code{group} column) its \code{groups} holds their draws. The
#' likelihood tables may be computed on \code{threads} threads; they draw
#' no random number, so the fit does not depend on \code{threads}. Trace
#' files are not written for genotypes, and \code{prior_scale} does not
#' apply to them.
#'
#' Bad arguments raise errors of class \code{brelmora_error_argument}, and
#' samples the sampler cannot run on \code{brelmora_error_data}. A trace
#' file that cannot be created or written raises
#' \code{brelmora_error_file} naming \code{trace_prefix}, with the
#' sampler's message, led by the chain's number when the chains run in
#' parallel; trace files it would replace are left as they were.
#'
#' @param data The samples: an \code{msa_data} object (haplotype counts)
#'   or an \code{msa_genotypes} object (multi-locus genotypes of animals),
#'   with one or several pools.
#' @param chains Number of chains, each starting with 0.95 of every pool on
#'   one source, source after source (see Details); \code{NULL} for the
#'   default: one chain per source for haplotype counts, and 4 chains from
#'   dispersed starts for genotypes.
#' @param burnin Sweeps that each chain discards first, at least 0. The
#'   proposals of the hierarchical and the covariate prior are tuned
#'   during these sweeps.
#' @param draws Draws that each chain keeps, at least 1.
#' @param thin Each chain keeps every \code{thin}-th sweep after its burn-in.
#' @param prior_scale Positive multiplier of the prior of the haplotype
#'   frequencies of the sources: a Dirichlet whose parameters sum to
#'   \code{prior_scale} times the square root of the harmonic mean of the
#'   source sample sizes, spread over the haplotypes in proportion to their
#'   mean frequency across the source samples; a haplotype seen only in the
#'   pools gets the smallest weight of the others (see Details).
#' @param contrib_prior The prior of the contributions: \code{NULL}, a
#'   Dirichlet with 1/R for every source, for every pool on its own; one
#'   positive Dirichlet parameter per source, for every pool on its own (at
#'   most \eqn{10^{30}}{1e30}, held in single precision, where one of them
#'   must not round to 0); or
#'   \code{\link{msa_hierarchical}()}, which links the pools through a
#'   common mean and concentration; or \code{\link{msa_covariates}()},
#'   which lets covariates of the sources, or of the pairs of pool and
#'   source, explain every pool's mean.
#' @param model \code{"full"} updates the haplotype frequencies of the
#'   sources from the source samples and the pools together;
#'   \code{"conditional"} holds them at their posterior means given the
#'   source samples alone, \eqn{(y_{rh} + a_{rh}) / (n_r + \sum_h a_{rh})}{(y[r,h] + a[r,h]) / (n[r] + sum_h a[r,h])}
#'   with \eqn{a} the prior above, and samples only the origins of the pool
#'   individuals and the contributions (the conditional model that rubias
#'   fits by default). Its intervals leave out the uncertainty of the
#'   frequencies, so with small source samples they hold the truth less
#'   often than their level says. In a simulation of 4 sources, 10
#'   haplotypes, a pool of 150 animals and 50 animals sampled from every
#'   source (the bundled example's truth, 200 data sets, 90\% intervals),
#'   the conditional model's intervals held the true contribution of a
#'   source in 70 to 79\% of the data sets and the full model's in 85 to
#'   90\%; with 200 animals per source, in 84 to 87\% and 86 to 89\%
#'   (Monte Carlo standard errors 2 to 3 points; the study is
#'   \code{bench/coverage_models.R} in the package's repository). Prefer
#'   the full model unless the source samples are large.
#' @param frequencies Under the full model with several pools:
#'   \code{"shared"}, one set of source frequencies that all pools inform,
#'   or \code{"separate"}, a copy for every pool, informed by the source
#'   samples and that pool alone (see Details for when each is right).
#'   Only \code{"shared"} applies to the conditional model and to the
#'   hierarchical and the covariate prior.
#' @param keep_frequencies Keep the draws of the haplotype frequencies of
#'   the sources, \eqn{R H} numbers per draw; off by default, since they
#'   take far more memory than the contributions. What
#'   \code{\link{msa_assign}} needs is gathered during the run either way.
#' @param seed A whole number from which the streams of the chains derive;
#'   \code{NULL} draws one from the session's generator.
#' @param cores Number of chains run at once in forked processes
#'   (\code{parallel::mclapply}); not available on Windows, where the chains
#'   then run one after the other.
#' @param cl A cluster of the \code{parallel} package to run the chains on
#'   instead; its workers must be able to load brelmora.
#' @param progress Show a progress bar of the sweeps of all chains, on the
#'   error stream (so also under \code{Rscript}); \code{FALSE} prints
#'   nothing. Where that stream is not a terminal (a file, a pipe, a
#'   \code{sink()}) the bar's redraws would all be kept, so a line is
#'   written at 0, 25, 50, 75 and 100\% of the sweeps instead; RStudio's
#'   console counts as a terminal, and \code{options(brelmora.progress_bar
#'   = TRUE)} (or \code{FALSE}) asks for the bar (or the lines) on any
#'   stream. Chains in parallel then run in rounds, about 20 for the
#'   burn-in and 20 for the kept draws, the bar advancing after each round
#'   (so that the workers need not share a file system with the session);
#'   each round costs a round trip to the workers. The fit is the same with
#'   or without a bar.
#' @param trace_prefix If given, chain \eqn{k} also writes its kept draws
#'   to the trace files \code{<trace_prefix>_chain<k>.bot} (contributions,
#'   one line per draw, every pool's contributions pool after pool) and
#'   \code{<trace_prefix>_chain<k>.frq} (haplotype frequencies of the
#'   sources, source after source); the fit is the same as without them.
#'   New files are written as the chain runs. Files already there are
#'   replaced only by those of a chain that ends: the chain writes under
#'   temporary names beside them and renames those over them at its end,
#'   so that a chain that fails (a full disk) or is interrupted leaves its
#'   old files as they were. A leading \code{"~"} is expanded; the directory must
#'   exist, and each file name without its extension, made absolute, may be
#'   at most 100 bytes long. A chain writes its kept sweeps in one call of
#'   the sampler, so \code{draws * thin} may then be at most
#'   \code{.Machine$integer.max}. Not for genotypes.
#' @param allele_prior For genotypes only: the prior of the sources' allele
#'   frequencies, made by \code{\link{msa_allele_prior}}; by default
#'   \eqn{1 / A_l} for each of the \eqn{A_l} alleles of locus \eqn{l}.
#' @param threads For genotypes: the number of threads that compute the
#'   per-animal, per-source likelihood tables (once per sweep under the
#'   full model, once per call of the sampler under the conditional one),
#'   from 1 to 64. The draws do not depend on it. Haplotype counts have no
#'   such tables and each chain runs on one thread: there it is checked
#'   alike but not used.
#' @param moves For haplotype counts: \code{TRUE} adds to every sweep, for
#'   each pool before its animals' origins are drawn, Metropolis moves of
#'   its contributions on their distribution given the source frequencies
#'   with the origins summed out, each shifting share between two sources
#'   (half the time among those of alike frequencies), 8 per source; most
#'   draw the split of the two sources' sum from its prior. They leave the
#'   posterior as it is and raise the effective draws per second of the
#'   contributions several times over (from 20 haplotypes and 10 sources
#'   to 300 haplotypes, 100 sources and 5 pools, under either model: see
#'   \code{bench/haplotype_mixing.R}), most of all where sources with
#'   contributions near 0 hold the sweeps back. The sweeps then cost more
#'   time each. \code{FALSE} (the default) draws the sweeps as before, so
#'   that fits stay as they were. Genotypes take only \code{FALSE}.
#' @return An object of class \code{msa_bayes}: a list with
#'   \describe{
#'     \item{\code{data}}{the samples;}
#'     \item{\code{settings}}{the settings of the fit, with \code{draws}
#'       the number of draws per chain so far, \code{seed}, \code{starts}
#'       (the start rule of each chain), \code{model}, \code{frequencies}
#'       (\code{"shared"} or \code{"separate"}),
#'       \code{keep_frequencies} and \code{pools}, the names of the pools;}
#'     \item{\code{contributions}}{a \code{coda::mcmc.list} with one chain
#'       of draws per chain, its columns named by source for one pool and
#'       \code{"<pool>:<source>"}, pool after pool, for several (see
#'       \code{\link{contribution_draws}} for the draws by pool);}
#'     \item{\code{frequencies}}{the draws of the haplotype frequencies in
#'       columns \code{"<source>:<haplotype>"}, source after source (for
#'       genotypes \code{"<source>:<locus>:<allele>"}); with separate
#'       frequencies of several pools, pool after pool in columns
#'       \code{"<pool>:<source>:<haplotype>"}; or \code{NULL} when not
#'       kept;}
#'     \item{\code{hyper}}{under the hierarchical prior the draws of its
#'       concentration and mean, columns \code{"concentration"} and
#'       \code{"mean:<source>"}; under the covariate prior those of its
#'       effects and concentration, columns \code{"beta:<covariate>"} and
#'       \code{"concentration"}; else \code{NULL};}
#'     \item{\code{assignment}}{an array haplotype x source x pool, the
#'       posterior mean over all kept draws of the probability that an
#'       individual of the pool carrying the haplotype comes from the
#'       source; for genotypes a matrix pool animal x source of the
#'       posterior mean probability of each animal's source;}
#'     \item{\code{groups}}{for genotypes with reporting units only: a
#'       \code{coda::mcmc.list} of the draws of every unit's contribution
#'       (the sum of its sources'), columns named by unit for one pool and
#'       \code{"<pool>:<unit>"} for several;}
#'     \item{\code{acceptance}}{a matrix with one row per chain, the
#'       acceptance rates of the Metropolis-Hastings steps of the mean (of
#'       the effects under the covariate prior) and of the concentration
#'       over the kept sweeps (\code{NA} under an independent prior);}
#'     \item{\code{last}}{per chain its last state, the state of its random
#'       stream (\code{seed}) and its number of \code{sweeps}; with
#'       separate frequencies, per chain a list \code{pools} of those of
#'       every pool's chain.}
#'   }
#' @seealso \code{\link[=summary.msa_bayes]{summary}},
#'   \code{\link[=plot.msa_bayes]{plot}},
#'   \code{\link[=update.msa_bayes]{update}},
#'   \code{\link[=as.mcmc.list.msa_bayes]{as.mcmc.list}},
#'   \code{\link{msa_assign}}, \code{\link{msa_destinations}}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 200, draws = 300, seed = 1,
#'                  progress = FALSE)
#' summary(fit)
#' fit <- update(fit, draws = 200, progress = FALSE)
#' coda::niter(coda::as.mcmc.list(fit))
#' # Multi-locus genotypes with reporting units
#' g <- msa_sim_genotypes(sources = 4, loci = 8, groups = c("a", "a", "b", "b"),
#'                        contributions = c(0.5, 0.2, 0.2, 0.1), seed = 3)
#' genotypes <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g),
#'                            group = "group", id = "id")
#' gfit <- msa_bayes(genotypes, burnin = 200, draws = 300, seed = 1,
#'                   model = "conditional", progress = FALSE)
#' summary(gfit)
#' # Two pools, each with its own copy of the sources' frequencies
#' two <- msa_sim(cbind(bay = msa_example$contributions,
#'                      reef = rev(msa_example$contributions)),
#'                msa_example$frequencies, pool_size = c(100, 60),
#'                source_sizes = 50, seed = 1)
#' sfit <- msa_bayes(two, chains = 2, burnin = 200, draws = 300, seed = 1,
#'                   frequencies = "separate", progress = FALSE)
#' summary(sfit)
#' @export
msa_bayes <- function(data, chains = NULL, burnin = 1000, draws = 1000,
                      thin = 1, prior_scale = 1, contrib_prior = NULL,
                      model = c("full", "conditional"),
                      frequencies = c("shared", "separate"),
                      keep_frequencies = FALSE, seed = NULL, cores = 1L,
                      cl = NULL, progress = interactive(),
                      trace_prefix = NULL,
                      allele_prior = msa_allele_prior(), threads = 1L,
                      moves = FALSE) {
  threads <- check_threads(threads)
  prepared <- bayes_data(data, allele_prior, threads, trace_prefix)
  data <- prepared$data
  R <- length(data_sources(data))
  starts <- if (is.null(chains)) default_chain_starts(data)
  settings <- list(
    chains = if (is.null(chains)) length(starts) else
      check_whole(chains, "chains", min = 1),
    burnin = check_whole(burnin, "burnin", min = 0),
    draws = check_whole(draws, "draws", min = 1),
    thin = check_whole(thin, "thin", min = 1),
    prior_scale = check_number(prior_scale, "prior_scale", above = 0),
    contrib_prior = check_bayes_contrib_prior(contrib_prior,
                                              data_sources(data),
                                              prepared$pools),
    model = check_choice(model, c("full", "conditional"), "model"),
    keep_frequencies = check_flag(keep_frequencies, "keep_frequencies"),
    moves = check_contribution_moves(moves, data),
    pools = prepared$pools)
  settings$frequencies <- check_frequencies_choice(
    frequencies, settings$model, settings$contrib_prior, data_sources(data),
    trace_prefix)
  check_fit_memory(data, settings)
  settings$starts <- if (is.null(starts)) {
    as.integer((seq_len(settings$chains) - 1L) %% R + 1L)
  } else {
    as.integer(starts)
  }
  runner <- chain_runner(check_cores(cores), cl)
  progress <- check_flag(progress, "progress")
  prefixes <- chain_trace_prefixes(trace_prefix, settings)
  seed <- check_seed(seed)

  picked <- run_seed(seed)
  on.exit(restore_rng(picked$saved))
  seed <- picked$seed
  settings$seed <- seed
  settings <- c(settings[c("chains", "burnin", "draws", "thin", "prior_scale",
                           "contrib_prior", "model", "frequencies",
                           "keep_frequencies", "moves", "pools", "seed",
                           "starts")],
                prepared$settings)
  if (is_separate(settings)) {
    streams <- pool_streams(seed, settings$chains, length(settings$pools))
    jobs <- lapply(streams, fresh_jobs, settings = settings,
                   prefixes = prefixes)
    chains <- run_separate_chains(data, settings, jobs, runner, progress)
  } else {
    jobs <- fresh_jobs(chain_streams(seed, settings$chains), settings, prefixes)
    chains <- run_chains(chain_problem(data, settings), jobs, runner, progress)
  }
  bayes_fit(data, settings, chains)
}

# The jobs of fresh chains on `streams`, one per chain.
fresh_jobs <- function(streams, settings, prefixes) {
  lapply(seq_len(settings$chains), function(k) {
    # Sweep counts as doubles: draws * thin may exceed an integer.
    list(start = settings$starts[k], stream = streams[[k]], state = NULL,
         burnin = as.double(settings$burnin), draws = as.double(settings$draws),
         thin = as.double(settings$thin), sweeps_before = 0,
         trace_prefix = prefixes[[k]])
  })
}

# The jobs that continue chains from their last states `lasts` by `draws`
# draws.
continued_jobs <- function(lasts, draws, thin) {
  lapply(lasts, function(last) {
    list(start = 0L, stream = last$seed, burnin = 0, draws = as.double(draws),
         thin = as.double(thin), sweeps_before = last$sweeps,
         state = last[setdiff(names(last), c("seed", "sweeps"))],
         trace_prefix = NULL)
  })
}

#' Continue the chains of a Bayesian fit
#'
#' Runs every chain of a fit on from its last state, on its own random
#' stream where it stopped, and appends the new draws; the proposals of the
#' hierarchical and the covariate prior stay as the burn-in left them. A fit made with
#' \code{draws = n} and then updated with \code{draws = m} has the draws of
#' the fit made with \code{draws = n + m} and the same seed (its mean
#' assignment probabilities agree up to rounding). A fit with separate
#' source frequencies continues the chains of every pool. No trace files
#' are written.
#'
#' @param object A result of \code{\link{msa_bayes}}.
#' @param draws Number of draws to add to each chain, at least 1; the
#'   chains keep their thinning.
#' @param progress,cores,cl As for \code{\link{msa_bayes}}.
#' @param ... Nothing else is taken: any other argument, such as a setting
#'   of the fit (\code{thin}, \code{model}, \code{chains}, \code{data},
#'   ...) that continuing the chains cannot change, or a misspelled name,
#'   raises an error of class \code{brelmora_error_argument} naming it.
#' @return The fit with the longer chains, of class \code{msa_bayes}.
#' @examples
#' data <- msa_data(msa_example$pool, msa_example$sources)
#' fit <- msa_bayes(data, burnin = 100, draws = 100, seed = 2,
#'                  progress = FALSE)
#' longer <- update(fit, draws = 100, progress = FALSE)
#' longer$settings$draws
#' @importFrom stats update
#' @export
update.msa_bayes <- function(object, draws, progress = interactive(),
                             cores = 1L, cl = NULL, ...) {
  check_bayes_fit(object)
  check_no_other_arguments(
    dots_names(...), "update() for a Bayesian fit",
    c("draws", "progress", "cores", "cl"),
    fixed = setdiff(names(formals(msa_bayes)), "draws"),
    why = "it continues the chains as they are; call msa_bayes() to fit anew")
  object$data <- check_chain_states(object)
  if (missing(draws)) abort_argument("'draws' must be given", "draws")
  draws <- check_whole(draws, "draws", min = 1)
  runner <- chain_runner(check_cores(cores), cl)
  progress <- check_flag(progress, "progress")
  settings <- object$settings
  check_fit_memory(object$data, settings, settings$draws + draws)
  saved <- save_rng()
  on.exit(restore_rng(saved))
  if (is_separate(settings)) {
    jobs <- lapply(seq_along(settings$pools), function(j) {
      continued_jobs(lapply(object$last, function(last) last$pools[[j]]),
                     draws, settings$thin)
    })
    chains <- run_separate_chains(object$data, settings, jobs, runner,
                                  progress)
  } else {
    jobs <- continued_jobs(object$last, draws, settings$thin)
    chains <- run_chains(chain_problem(object$data, settings), jobs, runner,
                         progress)
  }
  settings$draws <- settings$draws + draws
  bayes_fit(object$data, settings, chains, object)
}

# Assembles the fit from each chain's draws, naming the columns and
# marking them as coda chains in place, since the draws of a long chain are
# large. An update passes the fit it continues: its draws come first, and
# its mean assignment probabilities are weighted by their draws.
bayes_fit <- function(data, settings, chains, before = NULL) {
  sources <- data_sources(data)
  haplotypes <- data_classes(data)
  start <- as.double(settings$burnin) + settings$thin
  as_chains <- function(part, names) {
    if (is.null(chains[[1L]][[part]])) return(NULL)
    coda::mcmc.list(lapply(seq_along(chains), function(k) {
      draws <- chains[[k]][[part]]
      if (!is.null(before)) draws <- rbind(unclass(before[[part]][[k]]), draws)
      dimnames(draws) <- list(NULL, names)
      as_mcmc_chain(draws, start, settings$thin)
    }))
  }
  fit <- list(
    data = data, settings = settings,
    contributions = as_chains("contributions",
                              contribution_names(settings$pools, sources)),
    frequencies = as_chains("frequencies", if (is_separate(settings)) {
      separate_frequency_names(settings$pools, sources, haplotypes)
    } else frequency_names(sources, haplotypes)),
    hyper = as_chains("hyper", prior_hyper_names(settings$contrib_prior,
                                                 sources)),
    assignment = mean_assignment(chains, data, settings, before),
    acceptance = mean_acceptance(chains, settings, before),
    last = lapply(chains, `[[`, "last"))
  class(fit) <- "msa_bayes"
  finished_fit(data, fit)
}

# The acceptance rates of the chains' kept sweeps, one row per chain; after
# an update, weighted by the kept sweeps before and after.
mean_acceptance <- function(chains, settings, before) {
  rates <- do.call(rbind, lapply(chains, `[[`, "acceptance"))
  if (is.null(before)) return(rates)
  earlier <- before$settings$draws / settings$draws
  earlier * before$acceptance + (1 - earlier) * rates
}

# The mean over all kept draws of the assignment probabilities, from each
# chain's sum over its draws (and the mean of the fit continued).
mean_assignment <- function(chains, data, settings, before) {
  total <- Reduce(`+`, lapply(chains, `[[`, "assignment"))
  kept <- sum(vapply(chains, `[[`, 0, "kept"))
  if (!is.null(before)) {
    earlier <- before$settings$chains * before$settings$draws
    total <- total + before$assignment * earlier
    kept <- kept + earlier
  }
  assignment_summary(data, as.double(total) / kept, settings$pools)
}

# A matrix of draws as a coda::mcmc chain: its first iteration, its last
# and its thinning in the attribute "mcpar", as coda::mcmc() sets them,
# without the copy of the draws that coda::mcmc() makes.
as_mcmc_chain <- function(draws, start, thin) {
  attr(draws, "mcpar") <- c(start, start + (nrow(draws) - 1) * thin, thin)
  class(draws) <- "mcmc"
  draws
}
