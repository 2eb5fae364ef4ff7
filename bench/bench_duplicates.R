# Time of msa_duplicates() on baselines of the size agencies keep: 20 000
# fish at 300 and at 1000 two-allele loci (2e8 pairs), 20 sources of 1000
# fish each, 2% of the calls missing, with 20 fish typed twice (a copy of
# another fish's calls with 1% of the copy's calls changed to another
# genotype or missing). Reports the seconds of the search (the R coding of
# the genotypes included), on 1 and on 4 threads, and whether exactly the
# planted pairs came out at min_match = 0.9.
#
# Run from the package root, with brelmora installed:
#   Rscript bench/bench_duplicates.R
# Settings from the environment: BENCH_FISH (20000), BENCH_LOCI (300,1000),
# BENCH_THREADS (1,4). At the defaults it needs about 1 GB while it makes
# the data and takes a few minutes, most of them msa_genotypes().
suppressPackageStartupMessages(library(brelmora))
fish <- as.integer(Sys.getenv("BENCH_FISH", "20000"))
loci_sizes <- as.integer(strsplit(Sys.getenv("BENCH_LOCI", "300,1000"), ",")[[1]])
thread_counts <- as.integer(strsplit(Sys.getenv("BENCH_THREADS", "1,4"), ",")[[1]])
sources <- 20L
planted <- 20L

baseline_with_repeats <- function(L, seed) {
  g <- msa_sim_genotypes(sources = sources, loci = L, alleles = 2,
                         source_size = fish %/% sources, pool_size = 0,
                         missing = 0.02, seed = seed)
  set.seed(seed)
  calls <- 5:ncol(g)
  copies <- sample.int(nrow(g), 2L * planted)
  from <- copies[seq_len(planted)]
  to <- copies[planted + seq_len(planted)]
  for (k in seq_len(planted)) {
    row <- unlist(g[from[k], calls])
    changed <- sample.int(L, max(1L, round(0.01 * L)))
    row[2L * changed - 1L] <- sample(c(1L, 2L, NA), length(changed), TRUE)
    g[to[k], calls] <- as.list(row)
  }
  list(data = msa_genotypes(g, "sample", "type", loci = calls, id = "id",
                            quiet = TRUE),
       pairs = paste(pmin(from, to), pmax(from, to)))
}

rows <- list()
for (L in loci_sizes) {
  made <- system.time(b <- baseline_with_repeats(L, L))[["elapsed"]]
  cat(sprintf("%d fish x %d loci made in %.0f s\n", fish, L, made))
  for (threads in thread_counts) {
    seconds <- system.time(
      found <- msa_duplicates(b$data, min_match = 0.9, threads = threads))[["elapsed"]]
    index <- match(c(found$id1, found$id2), b$data$source_id)
    index <- matrix(index, ncol = 2)
    got <- paste(pmin(index[, 1], index[, 2]), pmax(index[, 1], index[, 2]))
    rows[[length(rows) + 1L]] <- data.frame(
      fish = fish, loci = L, threads = threads, seconds = seconds,
      pairs_found = nrow(found), planted_found = sum(b$pairs %in% got),
      others = sum(!got %in% b$pairs))
  }
  rm(b)
  invisible(gc())
}
cat("\n")
print(do.call(rbind, rows), row.names = FALSE, digits = 3)
