#' Simulate multi-locus genotypes of known origin
#'
#' Draws genotypes of source samples and of one or several pools from
#' known contributions and allele frequencies, in the layout that
#' \code{\link{msa_genotypes}} reads, for examples, tests and checks of how
#' well a fit recovers the truth.
#'
#' Unless \code{frequencies} are given, every source's allele frequencies
#' at every locus are a draw of a flat Dirichlet. Every pool animal comes
#' from source \eqn{r} with the probability that its pool's column of
#' \code{contributions} gives; every animal's loci are then drawn
#' independently from its source's frequencies, two alleles at a diploid
#' locus (Hardy-Weinberg), one at a haploid one. Each call is then missing
#' with probability \code{missing}. The draws come in this order: the
#' frequencies, the source samples source by source, the pools' origins
#' and genotypes pool by pool, the missing calls.
#'
#' A locus's alleles are drawn for all animals at once, source after
#' source, as \code{sample.int(A, n, replace = TRUE, prob)} would draw each
#' source's animals (and by it, for more than 200 alleles): 200 sources of
#' 100 animals and a pool of 2000 at 1000 biallelic loci are simulated in
#' about 3 seconds.
#'
#' Before it draws, the simulation estimates the memory it needs (about 24
#' bytes per animal and locus, and 8 per allele and source) and refuses
#' with an error of class \code{brelmora_error_argument}, naming the
#' argument that drives the need most, what would need more than the
#' machine's memory: the total that \file{/proc/meminfo} gives, where it
#' exists (Linux). The option \code{brelmora.memory_limit}, a number of
#' bytes, sets the limit instead (also where the machine's memory is not
#' known, which is otherwise not checked).
#'
#' @param sources Number of sources, at least 2 (named \code{S1},
#'   \code{S2}, ...).
#' @param loci Number of loci, at least 1 (named \code{L1}, \code{L2},
#'   ...).
#' @param alleles Number of alleles of every locus, one or one per locus,
#'   each at least 1.
#' @param ploidy 1 or 2, one or one per locus.
#' @param source_size Animals per source sample, one or one per source.
#' @param pool_size Animals per pool, one or one per pool; 0 for no pool.
#' @param contributions The contributions of the sources to every pool: a
#'   vector, or a matrix with one column per pool (named by pool); equal
#'   contributions by default.
#' @param groups \code{NULL}, or the reporting unit of every source.
#' @param missing Probability that a call is missing, from 0 to below 1.
#' @param frequencies \code{NULL}, or a list with one matrix per locus,
#'   alleles x sources, each column summing to 1.
#' @param seed \code{NULL} (draws from the session's generator), or a
#'   whole number: the draws then come from the stream of
#'   \code{set.seed(seed, kind = "L'Ecuyer-CMRG")}, and the session's
#'   generator is left as it was.
#' @return A data frame with the columns \code{type}, \code{sample},
#'   \code{group} (the source's reporting unit, or its name without
#'   \code{groups}; \code{NA} for pool animals), \code{id} and two integer
#'   columns per locus (\code{L1}, \code{L1.1}, ...; the second all
#'   \code{NA} at a haploid locus), with the attribute \code{truth}: a list
#'   of \code{contributions} (sources x pools), \code{frequencies} and
#'   \code{origin}, the source of every pool animal.
#' @examples
#' g <- msa_sim_genotypes(sources = 3, loci = 5, pool_size = 40, seed = 1)
#' head(g)
#' d <- msa_genotypes(g, "sample", "type", loci = 5:ncol(g), id = "id")
#' d
#' @export
msa_sim_genotypes <- function(sources = 3, loci = 10, alleles = 4,
                              ploidy = 2, source_size = 50, pool_size = 100,
                              contributions = NULL, groups = NULL,
                              missing = 0, frequencies = NULL, seed = NULL) {
  R <- check_whole(sources, "sources", min = 2)
  L <- check_whole(loci, "loci", min = 1)
  pools <- if (is.null(contributions)) 1L else NCOL(contributions)
  # Sizes are checked, and the memory they need, before any vector of
  # their length is made.
  sizes <- list(
    alleles = per_item(alleles, L, "alleles", 1),
    ploidy = per_item(ploidy, L, "ploidy", 1, 2),
    source_size = per_item(source_size, R, "source_size", 1),
    pool_size = per_item(pool_size, pools, "pool_size", 0))
  missing <- check_number(missing, "missing", min = 0, max = 0.99)
  check_sim_memory(R, L, pools, sizes)
  design <- list(
    alleles = rep_len(sizes$alleles, L),
    ploidy = rep_len(sizes$ploidy, L),
    source_size = rep_len(sizes$source_size, R),
    missing = missing,
    names = paste0("S", seq_len(R)))
  design$contributions <- sim_contributions(contributions, R)
  design$pool_size <- rep_len(sizes$pool_size, ncol(design$contributions))
  design$groups <- if (is.null(groups)) design$names else {
    unname(groups_of_sources(groups, design$names))
  }
  design$frequencies <- check_sim_frequencies(frequencies, design, R)
  seed <- check_seed(seed)
  if (!is.null(seed)) {
    saved <- save_rng()
    on.exit(restore_rng(saved))
    set.seed(seed, kind = rng_kinds[1], normal.kind = rng_kinds[2],
             sample.kind = rng_kinds[3])
  }
  simulate_genotypes(design)
}

# One whole number for all items or one per item, each in [min, max], as
# integers (not repeated to n).
per_item <- function(x, n, arg, min = -Inf, max = Inf) {
  ok <- is.numeric(x) && length(x) %in% c(1L, n) && all(is_whole(x)) &&
    all(x >= min) && all(x <= max)
  if (!ok) {
    abort_argument(sprintf("'%s' must be one or %d whole numbers%s", arg, n,
                           range_text(min, max)), arg)
  }
  as.integer(x)
}

sim_contributions <- function(contributions, R) {
  if (is.null(contributions)) return(matrix(1 / R, R, 1L, dimnames = list(NULL, "pool")))
  m <- if (is.matrix(contributions)) contributions else as.matrix(contributions)
  ok <- is.numeric(m) && nrow(m) == R && ncol(m) >= 1L && all(is.finite(m)) &&
    all(m >= 0) && all(abs(colSums(m) - 1) < 1e-8)
  if (!ok) {
    abort_argument(sprintf(paste("'contributions' must be %d numbers from 0",
                                 "that sum to 1, or a matrix with one such",
                                 "column per pool"), R), "contributions")
  }
  colnames(m) <- if (is.null(colnames(m))) {
    if (ncol(m) == 1L) "pool" else paste0("P", seq_len(ncol(m)))
  } else colnames(m)
  rownames(m) <- NULL
  m
}

# The reporting unit of every source from a vector of labels.
groups_of_sources <- function(groups, sources) {
  if (!is.character(groups) || length(groups) != length(sources) ||
      anyNA(groups) || any(groups == "")) {
    abort_argument(sprintf("'groups' must give the reporting unit of each of the %d sources",
                           length(sources)), "groups")
  }
  stats::setNames(groups, sources)
}

check_sim_frequencies <- function(frequencies, design, R) {
  if (is.null(frequencies)) return(NULL)
  ok <- is.list(frequencies) && length(frequencies) == length(design$alleles) &&
    all(vapply(seq_along(frequencies), function(l) {
      f <- frequencies[[l]]
      is.matrix(f) && is.numeric(f) && identical(dim(f), c(design$alleles[l], R)) &&
        all(is.finite(f)) && all(f >= 0) && all(abs(colSums(f) - 1) < 1e-8)
    }, logical(1)))
  if (!ok) {
    abort_argument(paste("'frequencies' must hold one matrix per locus, alleles",
                         "x sources, each column summing to 1"), "frequencies")
  }
  frequencies
}

# Refuses a simulation of R sources, L loci and `pools` pools of the given
# sizes (see per_item()) whose memory would exceed the machine's (see
# check_memory_need()), naming the argument that most drives the need.
check_sim_memory <- function(R, L, pools, sizes) {
  need <- sim_memory_need(R, L, pools, sizes)
  count <- function(n) format(n, big.mark = ",", scientific = FALSE)
  what <- sprintf("simulating %s animals at %s loci of %s sources",
                  count(need$animals), count(L), count(R))
  check_memory_need(need$bytes, need$arg, what)
}

# The peak memory of simulate_genotypes() in bytes, the argument that most
# drives it, and the number of animals. Every animal holds two integer
# calls per locus twice (the calls, then the table's columns) and a draw
# of whether they are missing, and about 120 bytes of its own (type,
# sample, group, id and origin); the frequencies are R doubles per allele,
# and the largest locus's take three times more while they are drawn.
# Every locus and source costs some 300 and 100 bytes more (its vectors,
# their headers and names).
sim_memory_need <- function(R, L, pools, sizes) {
  total <- function(x, n) if (length(x) == 1L) as.double(x) * n else sum(as.double(x))
  from_sources <- total(sizes$source_size, R)
  from_pools <- total(sizes$pool_size, pools)
  animals <- from_sources + from_pools
  A <- max(sizes$alleles)
  table <- animals * (24 * L + 120) + 300 * L + 100 * R
  frequencies <- 8 * R * (total(sizes$alleles, L) + 3 * A)
  arg <- if (frequencies > table) {
    c("sources", "loci", "alleles")[which.max(c(R, L, A))]
  } else if (L >= animals) {
    "loci"
  } else if (from_pools > from_sources) {
    "pool_size"
  } else if (R >= max(sizes$source_size)) {
    "sources"
  } else {
    "source_size"
  }
  list(bytes = table + frequencies, arg = arg, animals = animals)
}

simulate_genotypes <- function(design) {
  R <- length(design$names)
  frequencies <- design$frequencies
  if (is.null(frequencies)) {
    frequencies <- lapply(design$alleles, function(A) {
      g <- matrix(stats::rgamma(A * R, 1), A, R)
      sweep(g, 2L, colSums(g), "/")
    })
  }
  source_origin <- rep(seq_len(R), design$source_size)
  pools <- colnames(design$contributions)
  pool_origin <- unlist(lapply(seq_along(pools), function(j) {
    sample.int(R, design$pool_size[j], replace = TRUE,
               prob = design$contributions[, j])
  }))
  origin <- c(source_origin, pool_origin)
  members <- split(seq_along(origin), factor(origin, seq_len(R)))
  calls <- lapply(seq_along(design$alleles), function(l) {
    draw <- function() {
      source_alleles(frequencies[[l]], design$alleles[l], origin, members)
    }
    first <- draw()
    second <- if (design$ploidy[l] == 2L) draw() else rep(NA_integer_, length(origin))
    list(first, second)
  })
  n_source <- length(source_origin)
  pool_of <- rep(pools, design$pool_size)
  columns <- list(
    type = rep(c("source", "pool"), c(n_source, length(pool_origin))),
    sample = c(design$names[source_origin], pool_of),
    group = c(design$groups[source_origin], rep(NA_character_, length(pool_origin))),
    id = paste0("a", seq_along(origin)))
  for (l in seq_along(calls)) {
    gone <- stats::runif(length(origin)) < design$missing
    calls[[l]][[1L]][gone] <- NA_integer_
    calls[[l]][[2L]][gone] <- NA_integer_
    columns[[paste0("L", l)]] <- calls[[l]][[1L]]
    columns[[paste0("L", l, ".1")]] <- calls[[l]][[2L]]
    calls[[l]] <- list()
  }
  table <- as.data.frame(columns, stringsAsFactors = FALSE, optional = TRUE)
  contributions <- design$contributions
  dimnames(contributions) <- list(source = design$names, pool = pools)
  attr(table, "truth") <- list(
    contributions = contributions,
    frequencies = stats::setNames(frequencies, paste0("L", seq_along(calls))),
    origin = stats::setNames(design$names[pool_origin], table$id[-seq_len(n_source)]))
  table
}

# Every animal's allele at one locus, drawn from the frequencies (alleles x
# sources) of its source in `origin`: source after source, each source's
# animals (`members`) in their order, as sample.int() draws them with those
# frequencies. The native draws give the same numbers as sample.int() for
# up to 200 alleles, without a call per source; beyond, sample.int() may
# take another method, and is called.
source_alleles <- function(frequencies, A, origin, members) {
  if (A <= max_native_alleles) {
    return(.Call(C_categorical_draws, as.double(frequencies), as.integer(A),
                 origin))
  }
  allele <- integer(length(origin))
  for (r in seq_along(members)) {
    from <- members[[r]]
    allele[from] <- sample.int(A, length(from), replace = TRUE,
                               prob = frequencies[, r])
  }
  allele
}

# The most categories whose weighted draws sample.int() always makes by
# the method that the native draws repeat.
max_native_alleles <- 200L
