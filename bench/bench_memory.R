# Memory of a Bayesian fit at H = R = 100: 4 chains of 1000 draws (after
# 1000 sweeps of burn-in each), one pool of 1000 animals, source samples of
# 50, the frequencies' draws not kept. Run by bench/bench_many.R in an R
# process of its own, so that the peak resident memory is this fit's:
#
#   Rscript bench/bench_memory.R serial|cluster
#
# "serial" runs the chains one after the other in this process; "cluster"
# on a socket cluster of 2 workers, which report their own peak afterwards.
# Prints one line "name=value" per measure (sizes in MB): the fit's
# object.size, the resident memory before the fit, and the peak resident
# memory (VmHWM) of this process and of each worker.

mode <- match.arg(commandArgs(TRUE)[1], c("serial", "cluster"))
burnin <- as.integer(Sys.getenv("BENCH_MEMORY_BURNIN", "1000"))
suppressPackageStartupMessages(library(brelmora))
jags_dir <- file.path("bench", "jags")
source(file.path(jags_dir, "mixture_jags.R"))

status_mb <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"),
               value = TRUE)
  as.numeric(sub("^[^0-9]*([0-9]+) kB.*$", "\\1", line)) / 1024
}

sim <- simulate_pools(H = 100, R = 100, M = 1, pool_size = 1000,
                      source_size = 50, seed = 20261221L)
data <- msa_data(sim$pools[, 1], sim$sources)
cl <- NULL
if (mode == "cluster") {
  cl <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(cl))
}
invisible(gc())
before <- status_mb("VmRSS")
time <- system.time(
  fit <- msa_bayes(data, chains = 4, burnin = burnin, draws = 1000,
                   keep_frequencies = FALSE, seed = 1, cl = cl,
                   progress = FALSE))
measures <- c(seconds = time[["elapsed"]],
              object_size_mb = as.numeric(utils::object.size(fit)) / 2^20,
              rss_before_mb = before, peak_rss_mb = status_mb("VmHWM"))
if (!is.null(cl)) {
  workers <- unlist(parallel::clusterCall(cl, status_mb, "VmHWM"))
  names(workers) <- sprintf("worker%d_peak_rss_mb", seq_along(workers))
  measures <- c(measures, workers)
}
cat(sprintf("%s=%.2f\n", names(measures), measures), sep = "")
