# The genotype fit of several pools under the full model against JAGS on
# the same model (bench/jags/genotypes.jags): with the sources' allele
# frequencies shared by the pools, against JAGS on all pools at once; with
# separate frequencies, against JAGS on every pool alone.
#
# The data: 3 sources of 8 animals, 5 diploid biallelic loci, two pools of
# 80 and 60 animals with different contributions (msa_sim_genotypes). The
# source samples are small against the pools, so that the pools move the
# frequencies and the two choices give different posteriors; the run
# prints that difference too. Priors: 1/2 for each allele of a locus, 1/3
# for each source's contribution (brelmora's defaults).
#
# Agreement: every posterior mean of a contribution on both sides, and
# their difference in units of its Monte Carlo standard error, each side's
# from its effective sample size (coda::effectiveSize summed over the
# chains); the run fails when a difference reaches 4 standard errors.
#
# Settings from the environment: FREQJAGS_CHAINS (4), FREQJAGS_BURNIN
# (1000), FREQJAGS_DRAWS (brelmora's draws per chain, 10000),
# FREQJAGS_JAGS_DRAWS (JAGS's sweeps per chain, 10000). Run from the
# repository with `make bench-frequencies`.

options(width = 160)
settings <- list(
  chains = as.integer(Sys.getenv("FREQJAGS_CHAINS", "4")),
  burnin = as.integer(Sys.getenv("FREQJAGS_BURNIN", "1000")),
  draws = as.integer(Sys.getenv("FREQJAGS_DRAWS", "10000")),
  jags_draws = as.integer(Sys.getenv("FREQJAGS_JAGS_DRAWS", "10000")),
  seed = 20261225L, limit = 4)
if (!requireNamespace("rjags", quietly = TRUE)) {
  message("frequencies_jags: skipped, rjags cannot be loaded")
  quit(save = "no", status = 0)
}
suppressPackageStartupMessages({
  library(brelmora)
  library(rjags)
})

truth <- cbind(c(0.6, 0.3, 0.1), c(0.1, 0.3, 0.6))
x <- msa_sim_genotypes(sources = 3, loci = 5, alleles = 2, source_size = 8,
                       pool_size = c(80, 60), contributions = truth,
                       seed = settings$seed)
loci <- 5:ncol(x)
data <- msa_genotypes(x, "sample", "type", loci = loci, id = "id")
stopifnot(all(data$n_alleles == 2L))
R <- length(data$sources)
L <- length(data$loci)

# The gene copies of coded genotypes as JAGS's array animals x loci x 2.
copies <- function(alleles) {
  aperm(array(alleles, c(nrow(alleles), 2L, L)), c(1L, 3L, 2L))
}

# JAGS on the pools `pools` (numbers) of `data`: the draws of theta as an
# mcmc.list with columns "<pool>:<source>", and the seconds of sampling.
run_jags <- function(pools) {
  mine <- data$pool_of %in% pools
  jdata <- list(R = R, L = L, A = 2L, M = length(pools),
                NS = nrow(data$source_alleles), N = sum(mine),
                src = data$source_of, sa = copies(data$source_alleles),
                pool = match(data$pool_of[mine], pools),
                ga = copies(data$pool_alleles[mine, , drop = FALSE]),
                beta = matrix(0.5, L, 2), alpha = rep(1 / R, R))
  inits <- lapply(seq_len(settings$chains), function(k) {
    list(.RNG.name = "base::Mersenne-Twister", .RNG.seed = settings$seed + k)
  })
  model <- jags.model(file.path("bench", "jags", "genotypes.jags"), jdata,
                      inits, n.chains = settings$chains, quiet = TRUE)
  update(model, settings$burnin, progress.bar = "none")
  time <- system.time(
    samples <- coda.samples(model, "theta", settings$jags_draws,
                            progress.bar = "none"))[["elapsed"]]
  # theta[j, r] in JAGS's column-major order: pools fastest.
  names <- paste(rep(data$pools[pools], R), rep(data$sources, each = length(pools)),
                 sep = ":")
  samples <- coda::as.mcmc.list(lapply(samples, function(chain) {
    colnames(chain) <- names
    chain
  }))
  list(draws = samples, seconds = time)
}

run_brelmora <- function(frequencies) {
  time <- system.time(
    fit <- msa_bayes(data, chains = settings$chains, burnin = settings$burnin,
                     draws = settings$draws, frequencies = frequencies,
                     seed = settings$seed, progress = FALSE))[["elapsed"]]
  list(draws = fit$contributions, seconds = time)
}

mean_se <- function(chains) {
  draws <- do.call(rbind, lapply(chains, as.matrix))
  list(mean = colMeans(draws),
       se = apply(draws, 2, stats::sd) / sqrt(coda::effectiveSize(chains)))
}

compare <- function(label, ours, jags) {
  a <- mean_se(ours$draws)
  b <- mean_se(jags$draws)
  b$mean <- b$mean[names(a$mean)]
  b$se <- b$se[names(a$mean)]
  data.frame(frequencies = label, contribution = names(a$mean),
             brelmora = a$mean, jags = b$mean, se_brelmora = a$se,
             se_jags = b$se, z = (a$mean - b$mean) / sqrt(a$se^2 + b$se^2),
             row.names = NULL, stringsAsFactors = FALSE)
}

shared <- run_brelmora("shared")
separate <- run_brelmora("separate")
jags_all <- run_jags(seq_along(data$pools))
jags_alone <- lapply(seq_along(data$pools), run_jags)
jags_separate <- list(
  draws = coda::as.mcmc.list(lapply(seq_len(settings$chains), function(k) {
    coda::mcmc(do.call(cbind, lapply(jags_alone, function(j) {
      as.matrix(j$draws[[k]])
    })))
  })),
  seconds = sum(vapply(jags_alone, `[[`, 0, "seconds")))

cat(sprintf(paste("%d sources of %d animals, %d biallelic loci, pools of %s",
                  "animals; %d chains: brelmora %d draws after %d, JAGS %d",
                  "sweeps after %d\n\n"),
            R, 8L, L, paste(as.vector(table(data$pool_of)), collapse = " and "),
            settings$chains, settings$draws, settings$burnin,
            settings$jags_draws, settings$burnin))
rows <- rbind(compare("shared", shared, jags_all),
              compare("separate", separate, jags_separate))
print(rows, digits = 3, row.names = FALSE)
gap <- mean_se(shared$draws)$mean - mean_se(separate$draws)$mean
cat(sprintf(paste("\nshared minus separate (brelmora): largest %.3f;",
                  "largest |z| against JAGS: shared %.2f, separate %.2f",
                  "(limit %g)\n"),
            max(abs(gap)), max(abs(rows$z[rows$frequencies == "shared"])),
            max(abs(rows$z[rows$frequencies == "separate"])), settings$limit))
cat(sprintf("seconds: brelmora shared %.1f, separate %.1f; JAGS all pools %.1f, pools alone %.1f\n",
            shared$seconds, separate$seconds, jags_all$seconds,
            jags_separate$seconds))
if (any(abs(rows$z) >= settings$limit)) {
  stop("brelmora and JAGS disagree beyond Monte Carlo error")
}
