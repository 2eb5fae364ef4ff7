# The memory a Bayesian fit needs, estimated before its chains start so
# that a request too large to run is refused at once instead of growing
# until the machine runs out.

# The draws the chains hand back are copied once while the fit is
# assembled from them: fits of the example data peaked at about twice the
# size of their draws. A progress bar's pieces, stacked per chain, and
# the results of parallel workers, received before they are read, take a
# third copy. Each chain holds some kilobytes of R objects besides its
# draws and state (about 7 kB measured with 3000 chains).
draw_copies <- 3
chain_overhead_bytes <- 8192

# Bytes of memory that `chains` chains of `draws` draws each (all of them,
# after an update) hold at their peak. `sizes` gives the sources R, the
# classes C whose frequencies are drawn (haplotypes, or alleles of all
# loci), the pools M and the assignment probabilities A and working tables
# L that each chain keeps, in numbers of 8 bytes (for genotypes the
# native path's tables, see fit_memory_sizes.msa_genotypes()); the prior
# draws `hyper_columns` numbers per draw.
fit_memory_bytes <- function(sizes, chains, draws, keep_frequencies,
                             hyper_columns) {
  per_draw <- sizes$M * sizes$R +
    (if (keep_frequencies) sizes$R * sizes$C else 0) + hyper_columns
  as.double(chains) * (8 * (draw_copies * as.double(draws) * per_draw +
                              chain_working_numbers(sizes)) +
                         chain_overhead_bytes)
}

# The numbers (of 8 bytes) that one chain holds besides its draws: its
# assignment probabilities twice (the core's result and R's copy), its
# frequencies twice (the state and the last state), its working tables.
chain_working_numbers <- function(sizes) {
  2 * as.double(sizes$A) + 2 * as.double(sizes$R) * sizes$C + sizes$L
}

# Refuses a fit whose chains would need more memory than the machine has,
# naming the argument that makes it large: keep_frequencies when the
# frequencies' draws are most of it, else chains or draws, whichever is
# the larger number.
check_fit_memory <- function(data, settings, draws = settings$draws) {
  sizes <- fit_memory_sizes(data, length(settings$pools))
  # Separate frequencies: a copy of the frequencies per pool.
  if (is_separate(settings)) sizes$C <- sizes$C * sizes$M
  keep <- isTRUE(settings$keep_frequencies)
  hyper <- length(prior_hyper_names(settings$contrib_prior, data_sources(data)))
  bytes <- fit_memory_bytes(sizes, settings$chains, draws, keep, hyper)
  without <- fit_memory_bytes(sizes, settings$chains, draws, FALSE, hyper)
  arg <- if (keep && bytes > 2 * without) "keep_frequencies" else if (
    settings$chains > draws) "chains" else "draws"
  what <- sprintf("%s chains of %s draws%s", count_text(settings$chains),
                  count_text(draws),
                  if (keep) " with their frequencies" else "")
  advice <- if (isTRUE(sizes$advise)) {
    fit_memory_advice(sizes, settings$chains, arg, without)
  }
  check_memory_need(bytes, arg, what, advice)
}

# What to change for a fit that needs too much memory: keep_frequencies =
# FALSE, and what that needs, when the frequencies' draws are most of it;
# else fewer draws or chains, with what each chain holds besides its
# draws.
fit_memory_advice <- function(sizes, chains, arg, without) {
  if (arg == "keep_frequencies") {
    return(sprintf("with keep_frequencies = FALSE it would need %s",
                   format_bytes(without)))
  }
  sprintf(paste("fewer draws or chains need less; besides its draws every",
                "chain holds %s for its %s pool animals and %s sources"),
          format_bytes(8 * chain_working_numbers(sizes)),
          count_text(sizes$A / sizes$R), count_text(sizes$R))
}
