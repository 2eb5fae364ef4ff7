# The coverage study behind the default interval of confint() and
# summary() for maximum-likelihood fits, shared by the tests and the
# benchmark: data sets with random truths (each source's frequencies from
# Dirichlet(0.5, ...), the contributions from Dirichlet(1, ...)), fitted
# by the model, and for every contribution whether its profile and Wald
# intervals hold the truth (a missing interval holds nothing); with nboot
# above 0, bootstrap percentile intervals of that many replicates too.
ml_coverage_study <- function(nsim, seed, level = 0.9, haplotypes = 20,
                              sources = 10, pool_size = 200, source_size = 50,
                              model = "full", nboot = 0) {
  saved <- save_rng()
  on.exit(restore_rng(saved))
  set.seed(seed)
  rows <- lapply(seq_len(nsim), function(i) {
    frequencies <- t(msa_rdirichlet(sources, rep(0.5, haplotypes)))
    dimnames(frequencies) <- list(paste0("h", seq_len(haplotypes)),
                                  paste0("s", seq_len(sources)))
    truth <- stats::setNames(drop(msa_rdirichlet(1, rep(1, sources))),
                             colnames(frequencies))
    data <- msa_sim(truth, frequencies, pool_size = pool_size,
                    source_sizes = source_size,
                    seed = sample.int(.Machine$integer.max, 1L))
    fit <- msa_ml(data, model = model)
    held <- function(ci) !is.na(ci[, 1]) & ci[, 1] <= truth & truth <= ci[, 2]
    wald <- confint(fit, level = level, type = "wald")
    out <- data.frame(set = i, source = names(truth), truth = unname(truth),
                      profile = held(confint(fit, level = level, type = "profile")),
                      wald = held(wald), wald_missing = is.na(wald[, 1]),
                      row.names = NULL, stringsAsFactors = FALSE)
    if (nboot > 0) {
      boot <- suppressWarnings(msa_boot(data, nboot = nboot, model = model,
                                        seed = i, progress = FALSE))
      out$bootstrap <- held(confint(boot, level = level))
    }
    out
  })
  do.call(rbind, rows)
}
