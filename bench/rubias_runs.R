# rubias on the pools of bench/jags/mixture_jags.R's simulate_pools, for
# bench/bench_many.R.
#
# rubias reads one row per animal: sample_type, repunit, collection, indiv,
# then two columns per locus. The haplotype is one haploid locus, its
# second column all NA. rubias 0.4.0 fails on a data set of a single locus
# (its count of missing data drops the matrix of one genotype column to a
# vector), so a second haploid locus, the same allele in every animal, goes
# with it: one allele has frequency 1 in every collection, whatever the
# prior, and so changes no likelihood. Its cost is measured apart
# (rubias_extra_locus_cost).

# Animals as rows, `monomorphic` constant loci after the haplotype.
rubias_frames <- function(sim, monomorphic = 1L) {
  H <- nrow(sim$sources)
  R <- ncol(sim$sources)
  stopifnot(ncol(sim$pools) == 1)
  source_of <- rep(rep(colnames(sim$sources), each = H), as.vector(sim$sources))
  animals <- function(type, collection, haplotype, prefix) {
    frame <- data.frame(
      sample_type = type,
      repunit = if (type == "reference") collection else NA_character_,
      collection = collection,
      indiv = sprintf("%s%06d", prefix, seq_along(haplotype)),
      hap = sprintf("h%03d", haplotype), hap.1 = NA_character_,
      stringsAsFactors = FALSE)
    for (k in seq_len(monomorphic)) {
      frame[[sprintf("mono%d", k)]] <- "m"
      frame[[sprintf("mono%d.1", k)]] <- NA_character_
    }
    frame
  }
  list(reference = animals("reference", source_of,
                           rep(rep(seq_len(H), R), as.vector(sim$sources)), "R"),
       mixture = animals("mixture", "pool",
                         rep(seq_len(H), sim$pools[, 1]), "M"))
}

# The kept mixing proportions of one rubias run as a draws x R matrix, in
# the order of the sources. The trace holds sweep 0 (the start) to
# reps - 1; the sweeps from burn_in on are kept.
rubias_draws <- function(traces, burnin, sources) {
  kept <- traces[traces$sweep >= burnin, ]
  draws <- tapply(kept$pi, list(kept$sweep, kept$collection), identity)
  draws[, sources, drop = FALSE]
}

# One run of rubias's infer_mixture: method "BR" (the reference frequencies
# updated from the mixture too, the full model) or "MCMC" (held at their
# posterior means, the conditional model). `elapsed` is the time of the
# whole call, as for msa_bayes.
run_rubias <- function(frames, sources, method, burnin, draws, seed) {
  set.seed(seed)
  time <- system.time(
    utils::capture.output(out <- suppressMessages(suppressWarnings(
      rubias::infer_mixture(frames$reference, frames$mixture,
                            gen_start_col = 5, method = method,
                            reps = burnin + draws, burn_in = burnin)))))
  list(elapsed = time[["elapsed"]],
       draws = rubias_draws(out$mix_prop_traces, burnin, sources))
}
