# Fish of known origin in the mixture: brelmora against rubias on rubias's
# chinook baseline (7301 reference fish, 69 collections in 39 reporting
# units, 91 diploid SNPs) and its mixture rec1 (743 fish).
#
# A first fit of brelmora (conditional model, no fish known) gives every
# mixture fish its most probable collection. A quarter of the fish, drawn
# with a fixed seed, are then taken as known to come from that collection:
# brelmora reads them from a column named by msa_genotypes(known = ),
# rubias from the column known_collection of the mixture (the reference's
# known_collection is its own collection). Both samplers then run the
# conditional model (rubias's method "MCMC") under the same priors (see
# bench/genotype_runs.R), and the posterior means of the reporting units'
# proportions are compared: z is their difference over its Monte Carlo
# standard error (from each chain's effective sample size). They agree
# when |z| stays within what that many units give by chance (below about
# 3.5 for the units above 1%).
#
# Settings from the environment: BENCH_BURNIN (200), BENCH_SWEEPS (10000,
# the burn-in included), BENCH_THREADS (2). Run from the repository with
# `make bench-known`; scripts/setup-bench.sh installs rubias into
# .build/benchlib (or BRELMORA_BENCH_LIB).

options(width = 160)
settings <- list(
  burnin = as.integer(Sys.getenv("BENCH_BURNIN", "200")),
  sweeps = as.integer(Sys.getenv("BENCH_SWEEPS", "10000")),
  threads = as.integer(Sys.getenv("BENCH_THREADS", "2")),
  seed = 20261221L, share = 0.25, floor = 0.01)
source(file.path("bench", "rubias_peer.R"))
use_rubias("known_origin_rubias")
suppressPackageStartupMessages({
  library(brelmora)
  library(coda)
})
source(file.path("bench", "genotype_runs.R"))
frames <- chinook_frames("rec1")
draws <- settings$sweeps - settings$burnin

# The most probable collection of every mixture fish under a first fit.
first <- run_brelmora_genotypes(frames, "conditional", settings$burnin, draws,
                                settings$seed, threads = settings$threads)
animals <- msa_animals(first$fit)
best <- animals[stats::ave(animals$probability, animals$id, FUN = max) ==
                  animals$probability, ]
best <- best[!duplicated(best$id), ]
set.seed(settings$seed)
fish <- frames$mixture$indiv
chosen <- sample(fish, round(settings$share * length(fish)))
known <- stats::setNames(rep(NA_character_, length(fish)), fish)
known[chosen] <- best$source[match(chosen, best$id)]
cat(sprintf("Known fish: %d of %d, from %d collections\n", length(chosen),
            length(fish), length(unique(known[chosen]))))

# The frames with the known collections: rubias's column known_collection
# in both frames, before the genotypes; the bound frame names it for
# msa_genotypes.
with_known <- frames
genotypes <- frames$loci
add_column <- function(frame, values) {
  frame <- as.data.frame(frame, stringsAsFactors = FALSE)
  cbind(frame[1:4], known_collection = values, frame[-(1:4)],
        stringsAsFactors = FALSE)
}
with_known$reference <- add_column(frames$reference, frames$reference$collection)
with_known$mixture <- add_column(frames$mixture, unname(known[frames$mixture$indiv]))
with_known$both <- rbind(add_column(frames$reference, NA_character_),
                         with_known$mixture)
with_known$loci <- genotypes + 1L

brelmora_time <- system.time({
  data <- msa_genotypes(with_known$both, sample = "collection",
                        type = "sample_type", loci = with_known$loci,
                        group = "repunit", id = "indiv",
                        known = "known_collection", quiet = TRUE)
  R <- length(data$sources)
  fit <- msa_bayes(data, chains = 1, burnin = settings$burnin, draws = draws,
                   contrib_prior = rep(1 / R, R), model = "conditional",
                   allele_prior = msa_allele_prior("scaled", 1),
                   threads = settings$threads, seed = settings$seed + 1L,
                   progress = FALSE)
})[["elapsed"]]
ours <- coda::mcmc(as.matrix(fit$groups[[1]])[, frames$repunits, drop = FALSE])
# Every known fish stays at its collection.
placed <- msa_animals(fit)
placed <- placed[placed$known &
                   placed$source == rep(unname(known[data$pool_id]), each = R), ]
stopifnot(nrow(placed) == length(chosen), all(placed$probability == 1))

set.seed(settings$seed + 2L)
rubias_time <- system.time(
  utils::capture.output(out <- suppressMessages(
    rubias::infer_mixture(with_known$reference, with_known$mixture,
                          gen_start_col = 6, method = "MCMC",
                          alle_freq_prior = list(const_scaled = 1),
                          pi_prior_sum = 1, reps = settings$sweeps,
                          burn_in = settings$burnin))))[["elapsed"]]
theirs <- rubias_repunit_draws(out$mix_prop_traces, settings$burnin,
                               frames$repunits)

units <- compare_units(ours, theirs)
shown <- units[units$brelmora > settings$floor | units$rubias > settings$floor, ]
shown <- shown[order(-shown$brelmora), ]
cat(sprintf("\nReporting units above %g%% (conditional model against rubias's \"MCMC\", %d kept sweeps each):\n",
            100 * settings$floor, draws))
print(format(shown, digits = 3), row.names = FALSE)
cat(sprintf("\nmax |z| over these %d units: %.2f; over all %d units: %.2f\n",
            nrow(shown), max(abs(shown$z)), nrow(units),
            max(abs(units$z), na.rm = TRUE)))
cat(sprintf("whole calls: brelmora %.1f s, rubias %.1f s\n", brelmora_time,
            rubias_time))

# Without the known fish the same comparison, for scale: how far the known
# fish move the units.
plain <- compare_units(ours, first$draws)
cat(sprintf(paste("largest shift of a unit's mean by the known fish (brelmora,",
                  "against its first fit): %.4f, |z| %.1f\n"),
            max(abs(plain$brelmora - plain$rubias)), max(abs(plain$z))))
