# References for the genotype path computed directly in R: the predictive
# probabilities of genotypes, their moments by enumerating the genotypes of
# a locus, and the posterior means of the contributions of a tiny pool by
# enumerating every assignment of its animals to the sources.

# beta of every allele of locus l under source r: its counts plus prior.
ref_beta <- function(data, values, l, r, counts = data$source_counts) {
  rows <- sum(data$n_alleles[seq_len(l - 1L)]) + seq_len(data$n_alleles[l])
  counts[rows, r] + values[rows]
}

# The predictive probability of one call (two codes, the second NA when
# haploid) under the Dirichlet parameters beta.
ref_call_prob <- function(beta, call, ploidy) {
  S <- sum(beta)
  if (ploidy == 1L) return(beta[call[1]] / S)
  a <- call[1]
  b <- call[2]
  if (a == b) beta[a] * (beta[a] + 1) / (S * (S + 1)) else
    2 * beta[a] * beta[b] / (S * (S + 1))
}

# Log predictive probabilities, animals x sources; leave_out[i] = r takes
# animal i's alleles out of source r's counts first.
ref_loglik <- function(codes, data, values, leave_out = integer(nrow(codes))) {
  R <- length(data$sources)
  out <- matrix(0, nrow(codes), R)
  for (i in seq_len(nrow(codes))) {
    counts <- data$source_counts
    if (leave_out[i] > 0L) {
      own <- brelmora:::allele_counts(codes[i, , drop = FALSE], 1L, data,
                                      samples = "x")
      counts[, leave_out[i]] <- counts[, leave_out[i]] - own[, 1]
    }
    for (l in seq_along(data$loci)) {
      call <- codes[i, 2L * l - c(1L, 0L)]
      if (is.na(call[1]) || (data$ploidy[l] == 2L && is.na(call[2]))) next
      for (r in seq_len(R)) {
        beta <- ref_beta(data, values, l, r, counts)
        out[i, r] <- out[i, r] + log(ref_call_prob(beta, call, data$ploidy[l]))
      }
    }
  }
  out
}

# Every genotype of a locus of A alleles: a matrix of calls, one per row.
ref_genotypes <- function(A, ploidy) {
  if (ploidy == 1L) return(cbind(seq_len(A), NA_integer_))
  pairs <- which(upper.tri(diag(A), diag = TRUE), arr.ind = TRUE)
  unname(pairs)
}

# Mean and variance of log P(G), G drawn from each source's predictive
# distribution at each locus, by enumeration.
ref_moments <- function(data, values) {
  L <- length(data$loci)
  R <- length(data$sources)
  mean <- variance <- matrix(0, L, R)
  for (l in seq_len(L)) {
    calls <- ref_genotypes(data$n_alleles[l], data$ploidy[l])
    for (r in seq_len(R)) {
      beta <- ref_beta(data, values, l, r)
      p <- apply(calls, 1, ref_call_prob, beta = beta, ploidy = data$ploidy[l])
      mean[l, r] <- sum(p * log(p))
      variance[l, r] <- sum(p * log(p)^2) - mean[l, r]^2
    }
  }
  list(mean = mean, variance = variance)
}

# Every assignment of n animals to R sources, one per row.
ref_assignments <- function(n, R) {
  as.matrix(expand.grid(rep(list(seq_len(R)), n)))
}

log_beta_fn <- function(a) sum(lgamma(a)) - lgamma(sum(a))

# Posterior mean of the contributions of one pool with Dirichlet(alpha)
# prior under the conditional model: the animals' likelihoods are fixed.
ref_conditional_mean <- function(data, values, alpha) {
  like <- exp(ref_loglik(data$pool_alleles, data, values))
  ref_enumerated_mean(data, alpha, function(z) {
    sum(log(like[cbind(seq_along(z), z)]))
  })
}

# The same under the full model: the sources' frequencies integrate out,
# every source and locus giving the Dirichlet-multinomial probability of
# the gene copies of the pool animals assigned to it (the factor 2 of a
# heterozygote is the same for every assignment and is left out).
ref_full_mean <- function(data, values, alpha) {
  ref_enumerated_mean(data, alpha, function(z) {
    ref_frequency_loglik(data, values, z)
  })
}

# The log probability of the gene copies of the pool animals given their
# sources z, the sources' frequencies integrated out: the sum over sources
# and loci of the Dirichlet-multinomial terms.
ref_frequency_loglik <- function(data, values, z) {
  added <- brelmora:::allele_counts(data$pool_alleles, z, data,
                                    samples = data$sources)
  total <- 0
  for (r in seq_along(data$sources)) {
    for (l in seq_along(data$loci)) {
      beta <- ref_beta(data, values, l, r)
      copies <- ref_beta(data, 0 * values, l, r, added)
      total <- total + log_beta_fn(beta + copies) - log_beta_fn(beta)
    }
  }
  total
}

ref_enumerated_mean <- function(data, alpha, loglik_of) {
  n <- nrow(data$pool_alleles)
  R <- length(data$sources)
  z <- ref_assignments(n, R)
  logw <- numeric(nrow(z))
  means <- matrix(0, nrow(z), R)
  for (k in seq_len(nrow(z))) {
    counts <- tabulate(z[k, ], R)
    logw[k] <- loglik_of(z[k, ]) + log_beta_fn(alpha + counts) - log_beta_fn(alpha)
    means[k, ] <- (alpha + counts) / (sum(alpha) + n)
  }
  w <- exp(logw - max(logw))
  colSums(means * w) / sum(w)
}

# A tiny fixture: 2 sources, one haploid and two diploid loci, a pool of
# four animals with missing calls.
tiny_genotypes <- function() {
  x <- data.frame(
    type = c(rep("source", 7), rep("pool", 4)),
    sample = c("a", "a", "a", "a", "b", "b", "b", "p", "p", "p", "p"),
    mt = c("x", "x", "y", "x", "y", "y", "z", "x", "y", NA, "z"),
    mt2 = NA,
    s1 = c(1, 1, 2, 1, 2, 2, 2, 1, 2, 1, NA),
    s1b = c(1, 2, 2, 1, 2, 2, 1, 1, 2, 2, NA),
    s2 = c(1, 3, 3, 1, 2, 2, NA, 3, 2, 1, 1),
    s2b = c(3, 3, 3, 1, 2, 1, NA, 3, 2, 1, 2))
  msa_genotypes(x, "sample", "type", loci = 3:8)
}

# A genotype fit built by hand around given assignment probabilities (pool
# animals x sources), for the functions that read a fit's data and
# assignment, without running the sampler.
genotype_fit_by_hand <- function(data, assignment,
                                 allele_prior = msa_allele_prior()) {
  R <- length(data$sources)
  M <- length(data$pools)
  draws <- matrix(1 / R, 2, R * M)
  colnames(draws) <- brelmora:::contribution_names(data$pools, data$sources)
  dimnames(assignment) <- list(id = data$pool_id, source = data$sources)
  structure(list(
    data = data,
    settings = list(chains = 1L, burnin = 0, draws = 2, thin = 1,
                    prior_scale = 1, contrib_prior = NULL,
                    model = "conditional", keep_frequencies = FALSE,
                    pools = data$pools, seed = 1L, starts = 1L,
                    allele_prior = allele_prior, threads = 1L),
    contributions = coda::mcmc.list(coda::mcmc(draws)),
    frequencies = NULL, hyper = NULL, assignment = assignment,
    acceptance = matrix(NA_real_, 1, 2), last = list(list())),
    class = c("msa_bayes_genotypes", "msa_bayes"))
}

# A fixture for enumerated posteriors: small source samples and a pool of
# eight animals, so that the pool moves the full model's frequencies and
# the two models' posteriors differ.
enumeration_genotypes <- function() {
  x <- data.frame(
    type = c(rep("source", 5), rep("pool", 8)),
    sample = c("a", "a", "a", "b", "b", rep("p", 8)),
    mt = c("x", "y", "x", "y", "z", "x", "y", "z", "z", "y", "z", NA, "x"),
    mt2 = NA,
    s1 = c(1, 1, 2, 2, NA, 1, 2, 2, 2, 1, 2, 2, 1),
    s1b = c(1, 2, 1, 2, NA, 1, 2, 2, 1, 1, 2, 2, NA),
    s2 = c(1, 3, NA, 2, 2, 3, 2, 1, 2, 1, 3, 2, 3),
    s2b = c(3, 3, NA, 2, 1, 3, 2, 1, 2, 1, 3, 2, 3))
  msa_genotypes(x, "sample", "type", loci = 3:8)
}
