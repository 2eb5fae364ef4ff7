# brelmora's genotype path and rubias side by side on rubias's chinook
# baseline, for bench/bench_genotypes.R and bench/validate_genotypes.R.
#
# The data come from the installed rubias (its `chinook` reference and the
# mixture `rec1` of `chinook_mix`); nothing of them is kept in the package.
# Both samplers run under the same priors: every allele of a locus gets
# 1/A_l of Dirichlet mass (rubias's `alle_freq_prior = list(const_scaled =
# 1)`, brelmora's `msa_allele_prior("scaled", 1)`), and the contributions a
# Dirichlet with 1/R for each of the R collections (rubias's symmetric
# `pi_prior` with `pi_prior_sum = 1`, brelmora's `contrib_prior = rep(1/R,
# R)`). brelmora's model "conditional" is rubias's method "MCMC", "full" is
# "BR".

# The reference and one mixture as rubias ships them (tibbles), and the two
# bound into the one data frame that msa_genotypes reads.
chinook_frames <- function(mixture = "rec1") {
  env <- new.env()
  utils::data("chinook", "chinook_mix", package = "rubias", envir = env)
  reference <- env$chinook
  mix <- env$chinook_mix[env$chinook_mix$collection == mixture, ]
  list(reference = reference, mixture = mix,
       both = rbind(reference, mix),
       loci = seq(5L, ncol(reference)),
       repunits = unique(reference$repunit),
       collections = unique(reference$collection))
}

# Reporting-unit proportions of rubias's trace of collection proportions:
# the sweeps from `burnin` on (the trace holds sweep 0 to reps - 1, the
# burn-in included), summed over each unit's collections, as a coda chain
# with one column per unit in the order of `repunits`.
rubias_repunit_draws <- function(traces, burnin, repunits) {
  kept <- traces[traces$sweep >= burnin, ]
  draws <- tapply(kept$pi, list(kept$sweep, kept$repunit), sum)
  coda::mcmc(draws[, repunits, drop = FALSE], start = burnin)
}

# The seconds that rubias reports for each stage of a call, from its
# messages: each "time:" message closes the stage that the message before it
# names, here by its first word ("Collating", "performing", ...).
rubias_stage_times <- function(messages) {
  timed <- grep("^ *time: ", messages)
  timed <- timed[timed > 1]
  stats::setNames(as.numeric(sub("^ *time: ([0-9.]+).*", "\\1", messages[timed])),
                  sub("^ *([[:alpha:]]+).*", "\\1", messages[timed - 1L]))
}

# One whole call of rubias's infer_mixture from the data frames in memory;
# `draws` is an mcmc chain of the reporting-unit proportions, `stages` the
# times rubias reports for its stages, `fit` the call's output.
run_rubias_genotypes <- function(frames, method, burnin, draws, seed) {
  set.seed(seed)
  messages <- character()
  keep_message <- function(m) {
    messages <<- c(messages, conditionMessage(m))
    invokeRestart("muffleMessage")
  }
  time <- system.time(
    utils::capture.output(out <- withCallingHandlers(
      rubias::infer_mixture(frames$reference, frames$mixture,
                            gen_start_col = 5, method = method,
                            alle_freq_prior = list(const_scaled = 1),
                            pi_prior_sum = 1,
                            reps = burnin + draws, burn_in = burnin),
      message = keep_message)))
  list(elapsed = time[["elapsed"]], stages = rubias_stage_times(messages),
       draws = rubias_repunit_draws(out$mix_prop_traces, burnin,
                                    frames$repunits),
       fit = out)
}

# One whole call of brelmora from the bound data frame in memory:
# msa_genotypes, then one chain of msa_bayes. `stages` times the two calls
# apart; `draws` is the chain of the reporting-unit proportions.
run_brelmora_genotypes <- function(frames, model, burnin, draws, seed,
                                   threads = 1L) {
  stages <- c(read = NA_real_, fit = NA_real_)
  stages[["read"]] <- system.time(
    data <- brelmora::msa_genotypes(frames$both, sample = "collection",
                                    type = "sample_type", loci = frames$loci,
                                    group = "repunit", id = "indiv"))[["elapsed"]]
  R <- length(data$sources)
  stages[["fit"]] <- system.time(
    fit <- brelmora::msa_bayes(data, chains = 1, burnin = burnin,
                               draws = draws, contrib_prior = rep(1 / R, R),
                               model = model,
                               allele_prior = brelmora::msa_allele_prior("scaled", 1),
                               threads = threads, seed = seed,
                               progress = FALSE))[["elapsed"]]
  groups <- as.matrix(fit$groups[[1]])
  list(elapsed = sum(stages), stages = stages,
       draws = coda::mcmc(groups[, frames$repunits, drop = FALSE]),
       fit = fit)
}

# Effective samples of each reporting unit's trace, and the units whose
# posterior mean is above `floor`.
unit_ess <- function(draws, floor = 0.01) {
  ess <- coda::effectiveSize(draws)
  list(ess = ess, above = colMeans(as.matrix(draws)) > floor)
}

# Posterior means of the reporting units of two chains, with Monte Carlo
# standard errors from their effective sample sizes, and the difference in
# units of its standard error.
compare_units <- function(a, b) {
  summarise <- function(draws) {
    draws <- as.matrix(draws)
    ess <- coda::effectiveSize(draws)
    list(mean = colMeans(draws), se = apply(draws, 2, stats::sd) / sqrt(ess),
         ess = ess)
  }
  x <- summarise(a)
  y <- summarise(b)
  stopifnot(identical(names(x$mean), names(y$mean)))
  data.frame(unit = names(x$mean), brelmora = x$mean, rubias = y$mean,
             se_brelmora = x$se, se_rubias = y$se,
             ess_brelmora = x$ess, ess_rubias = y$ess,
             z = (x$mean - y$mean) / sqrt(x$se^2 + y$se^2),
             row.names = NULL, stringsAsFactors = FALSE)
}
