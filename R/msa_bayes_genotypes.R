# The data a fit of multi-locus genotypes runs on, checked and prepared;
# the methods that the genotype path of a fit dispatches to are in
# chain_genotypes.R.

# The genotypes a fit runs on, with the allele prior's values. Under the
# empirical prior an allele that no source sample shows has no weight, so
# no source could explain it: those calls of pool animals are left out,
# an allele (and a locus) left without calls goes, and pool animals left
# typed at no locus are dropped. One haploid locus thus keeps exactly the
# pool animals that msa_data() keeps by default.
genotype_fit_data <- function(data, prior) {
  data <- check_genotype_data(data)
  if (length(data$pools) == 0L) abort_data("'data' has no pool animals", "data")
  values <- allele_prior_values(prior, data)
  if (all(values > 0)) return(data)
  data <- without_alleles(data, values > 0)
  if (nrow(data$pool_alleles) == 0L) {
    abort_data("no pool animal is typed at an allele that a source sample shows",
               "data")
  }
  emptied <- setdiff(seq_along(data$pools), data$pool_of)
  if (length(emptied) > 0L) {
    abort_data(sprintf(paste("no animals of pool %s remain once the alleles",
                             "that no source sample shows are left out"),
                       quoted(data$pools[emptied])), "data")
  }
  data
}

# The data without the alleles not kept: calls of them become missing,
# loci left without an allele go, and so do pool animals typed nowhere
# then.
without_alleles <- function(data, keep) {
  locus <- rep(seq_along(data$loci), data$n_alleles)
  calls_gone <- 0L
  for (l in seq_along(data$loci)) {
    kept <- keep[locus == l]
    code <- cumsum(kept)
    code[!kept] <- NA_integer_
    columns <- 2L * l - c(1L, 0L)
    pool <- data$pool_alleles[, columns, drop = FALSE]
    lost <- !is.na(pool[, 1L]) & (is.na(code[pool[, 1L]]) |
      (data$ploidy[l] == 2L & is.na(code[pool[, 2L]])))
    calls_gone <- calls_gone + sum(lost)
    pool[] <- code[pool]
    pool[lost, ] <- NA_integer_
    if (data$ploidy[l] == 1L) pool[, 2L] <- NA_integer_
    data$pool_alleles[, columns] <- pool
    data$source_alleles[, columns] <- code[data$source_alleles[, columns]]
    data$alleles[[l]] <- data$alleles[[l]][kept]
  }
  data$n_alleles <- lengths(data$alleles, use.names = FALSE)
  data$source_counts <- data$source_counts[keep, , drop = FALSE]
  used <- data$n_alleles > 0L
  if (!all(used)) {
    columns <- as.vector(rbind(2L * which(used) - 1L, 2L * which(used)))
    data$pool_alleles <- data$pool_alleles[, columns, drop = FALSE]
    data$source_alleles <- data$source_alleles[, columns, drop = FALSE]
    data[c("loci", "ploidy", "n_alleles", "alleles")] <-
      lapply(data[c("loci", "ploidy", "n_alleles", "alleles")], `[`, used)
  }
  typed <- rowSums(typed_loci(data$pool_alleles, data$ploidy)) > 0L
  if (calls_gone > 0L) message(sprintf(paste("left out %d call(s) of pool animals at alleles that no",
                        "source sample shows (they get no weight under the",
                        "empirical allele prior); %d pool animal(s) typed at",
                        "no other locus dropped"), calls_gone, sum(!typed)))
  if (any(!typed)) {
    data$dropped <- rbind(data$dropped, data.frame(
      id = data$pool_id[!typed], sample = data$pools[data$pool_of[!typed]],
      type = "pool", reason = "only alleles no source sample shows",
      stringsAsFactors = FALSE))
    data$pool_alleles <- data$pool_alleles[typed, , drop = FALSE]
    data$pool_of <- data$pool_of[typed]
    data$pool_id <- data$pool_id[typed]
    if (!is.null(data$pool_known)) data$pool_known <- data$pool_known[typed]
  }
  data
}

# An msa_genotypes object whose parts agree with one another, as the
# sampler's entries take them.
check_genotype_data <- function(data, arg = "data") {
  bad <- function(why) {
    abort_argument(sprintf("'%s' must be made by msa_genotypes(): %s", arg, why),
                   arg)
  }
  if (!inherits(data, "msa_genotypes") || !is.list(data)) bad("it is not")
  L <- length(data$loci)
  R <- length(data$sources)
  S <- sum(data$n_alleles)
  coded <- function(x) is.integer(x) && is.matrix(x) && ncol(x) == 2L * L
  if (L < 1L || !is.integer(data$ploidy) || length(data$ploidy) != L ||
      !all(data$ploidy %in% 1:2) || !is.integer(data$n_alleles) ||
      length(data$n_alleles) != L || any(data$n_alleles < 1L)) {
    bad("its loci are not described")
  }
  if (!coded(data$pool_alleles) || !coded(data$source_alleles)) {
    bad("its genotypes are not integer matrices of two columns per locus")
  }
  in_range <- function(x, n) is.integer(x) && !anyNA(x) && all(x >= 1L & x <= n)
  if (R < 2L || !in_range(data$source_of, R) ||
      length(data$source_of) != nrow(data$source_alleles) ||
      !in_range(data$pool_of, length(data$pools)) ||
      length(data$pool_of) != nrow(data$pool_alleles) ||
      length(data$pool_id) != nrow(data$pool_alleles)) {
    bad("its animals do not match its sources and pools")
  }
  counts <- data$source_counts
  if (!is.integer(counts) || !identical(dim(counts), c(S, R)) || anyNA(counts) ||
      any(counts < 0L)) {
    bad("its allele counts do not match its loci and sources")
  }
  if (!is.null(data$pool_known)) {
    check_pool_known_part(data$pool_known, nrow(data$pool_alleles), R, arg)
  }
  data
}
