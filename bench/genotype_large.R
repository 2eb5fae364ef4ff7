# Time per sweep of the genotype sampler core (.Call entry genotype_run) at
# the size of today's baselines: msa_sim_genotypes() with 200 sources of 100
# fish, 1000 biallelic diploid loci and one pool of 2000 animals; the full
# and the conditional model at 1, 2, 4 and 8 threads, for two builds of
# brelmora side by side, each in an R process of its own, in the same run:
# OLD_LIB (a build of the code before: `make bench-genotype-large` builds
# OLD_COMMIT into .build/old-<commit> with scripts/build-commit.sh) and NEW_LIB
# (default the library that R_LIBS puts first, which `make install` fills).
# Then both builds' posterior on a moderate case: their draws are compared
# exactly, and the posterior means of the contributions with their Monte
# Carlo standard errors are printed side by side.
#
#   Rscript bench/genotype_large.R
#   make bench-genotype-large
#
# The simulation of the large case (about a minute and a half) runs once
# and is kept in an .rds under tempdir() (CASE_DIR to keep it elsewhere and
# reuse it in later runs). THREADS=1,2,4,8, FULL_SWEEPS and COND_SWEEPS
# change the runs. Every time is the run's minus that of a run of 0 sweeps,
# which builds the same tables, divided by the sweeps; elapsed time is what
# threads shorten, CPU time what a shared machine's load leaves alone, so
# both are printed, with the load average before and after.
args <- commandArgs(trailingOnly = TRUE)

entry_arguments <- function(case, conditional, total, threads) {
  R <- ncol(case$source_counts)
  list(case$pool_alleles, case$pool_of, case$M, case$ploidy, case$n_alleles,
       case$source_counts, case$allele_prior,
       list(kind = "independent", alpha = rep(1 / R, R)),
       list(conditional = conditional, burnin = 0L, total = as.integer(total), thin = 1L,
            start = -1L, state = NULL, adapt = FALSE, keep_frequencies = FALSE,
            print_every = 0L, threads = as.integer(threads)))
}

run_entry <- function(case, conditional, total, threads) {
  ns <- asNamespace("brelmora")
  do.call(.Call, c(list(ns$C_genotype_run), entry_arguments(case, conditional, total, threads)))
}

# In a child process: times every model and thread count, or runs the
# moderate case's chain, and saves the results.
child_timing <- function(case_file, out_file, threads, sweeps) {
  case <- readRDS(case_file)
  rows <- list()
  for (conditional in c(FALSE, TRUE)) {
    total <- sweeps[[if (conditional) "conditional" else "full"]]
    for (t in threads) {
      set.seed(1)
      setup <- system.time(run_entry(case, conditional, 0L, t))
      set.seed(1)
      times <- system.time(run_entry(case, conditional, total, t))
      rows[[length(rows) + 1L]] <- data.frame(
        model = if (conditional) "conditional" else "full", threads = t,
        elapsed = 1000 * (times[["elapsed"]] - setup[["elapsed"]]) / total,
        cpu = 1000 * (sum(times[c("user.self", "sys.self")]) -
                        sum(setup[c("user.self", "sys.self")])) / total)
    }
  }
  saveRDS(do.call(rbind, rows), out_file)
}

child_chain <- function(case_file, out_file) {
  case <- readRDS(case_file)
  set.seed(2)
  full <- run_entry(case, FALSE, 2000L, 4L)
  saveRDS(list(full = full, version = as.character(packageVersion("brelmora"))), out_file)
}

# The entry's arguments from genotypes as msa_genotypes() reads them.
entry_case <- function(sim) {
  ns <- asNamespace("brelmora")
  d <- brelmora::msa_genotypes(sim, "sample", "type", loci = 5:ncol(sim), id = "id")
  fd <- ns$genotype_fit_data(d, brelmora::msa_allele_prior())
  list(pool_alleles = fd$pool_alleles, pool_of = as.integer(fd$pool_of),
       M = length(fd$pools), ploidy = fd$ploidy, n_alleles = fd$n_alleles,
       source_counts = fd$source_counts,
       allele_prior = ns$allele_prior_values(brelmora::msa_allele_prior(), fd))
}

make_case <- function(file, ...) {
  if (file.exists(file)) return(invisible(file))
  cat("simulating", basename(file), "... ")
  started <- proc.time()[["elapsed"]]
  saveRDS(entry_case(brelmora::msa_sim_genotypes(..., seed = 1)), file)
  cat(sprintf("%.0f s\n", proc.time()[["elapsed"]] - started))
  invisible(file)
}

# Runs this script in a child R whose library path starts with lib.
in_child <- function(lib, ...) {
  script <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)))
  libs <- paste(c(lib, strsplit(Sys.getenv("R_LIBS"), ":", fixed = TRUE)[[1]]), collapse = ":")
  status <- system2(file.path(R.home("bin"), "Rscript"), c(shQuote(script), ...),
                    env = paste0("R_LIBS=", shQuote(libs)))
  if (status != 0) stop("the child run in ", lib, " failed")
}

load_average <- function() {
  if (!file.exists("/proc/loadavg")) return("unknown")
  paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " ")
}

if (length(args) > 0 && args[1] == "--timing") {
  child_timing(args[2], args[3], as.integer(strsplit(args[4], ",")[[1]]),
               list(full = as.integer(args[5]), conditional = as.integer(args[6])))
  quit(save = "no")
}
if (length(args) > 0 && args[1] == "--chain") {
  child_chain(args[2], args[3])
  quit(save = "no")
}

old_lib <- Sys.getenv("OLD_LIB")
if (!nzchar(old_lib)) {
  stop("OLD_LIB must name a library holding the older build; ",
       "`make bench-genotype-large` makes one")
}
new_lib <- Sys.getenv("NEW_LIB", strsplit(Sys.getenv("R_LIBS"), ":", fixed = TRUE)[[1]][1])
threads <- Sys.getenv("THREADS", "1,2,4,8")
full_sweeps <- Sys.getenv("FULL_SWEEPS", "30")
cond_sweeps <- Sys.getenv("COND_SWEEPS", "1000")
dir <- Sys.getenv("CASE_DIR", tempdir())
dir.create(dir, showWarnings = FALSE, recursive = TRUE)
large <- make_case(file.path(dir, "genotype_large.rds"), sources = 200, loci = 1000,
                   alleles = 2, source_size = 100, pool_size = 2000)
moderate <- make_case(file.path(dir, "genotype_moderate.rds"), sources = 12, loci = 40,
                      alleles = 3, source_size = 40, pool_size = 300,
                      contributions = c(6:1, rep(0.5, 6)) / 24, missing = 0.05)

cat("load average before:", load_average(), "\n")
builds <- c(old = old_lib, new = new_lib)
timings <- lapply(names(builds), function(b) {
  out <- file.path(dir, paste0("timing_", b, ".rds"))
  in_child(builds[[b]], "--timing", large, out, threads, full_sweeps, cond_sweeps)
  readRDS(out)
})
cat("load average after: ", load_average(), "\n\n")
table <- merge(timings[[1]], timings[[2]], by = c("model", "threads"),
               suffixes = c(".old", ".new"))
table <- table[order(table$model != "full", table$threads), ]
table$ratio <- table$elapsed.old / table$elapsed.new
cat(sprintf("ms per sweep, 200 sources x 100 fish, 1000 loci, pool of 2000 (%s full, %s conditional sweeps)\n",
            full_sweeps, cond_sweeps))
cat(sprintf("%-11s %7s | %10s %10s | %10s %10s | %7s\n", "model", "threads", "old elaps.",
            "old CPU", "new elaps.", "new CPU", "old/new"))
for (i in seq_len(nrow(table))) {
  with(table[i, ], cat(sprintf("%-11s %7d | %10.2f %10.2f | %10.2f %10.2f | %7.2f\n", model,
                               threads, elapsed.old, cpu.old, elapsed.new, cpu.new, ratio)))
}

chains <- lapply(names(builds), function(b) {
  out <- file.path(dir, paste0("chain_", b, ".rds"))
  in_child(builds[[b]], "--chain", moderate, out)
  readRDS(out)$full
})
cat("\nmoderate case (12 sources, 40 loci, pool of 300), full model, 2000 sweeps:\n")
cat("the two builds' chains are identical:", identical(chains[[1]], chains[[2]]), "\n")
summaries <- lapply(chains, function(ch) {
  draws <- ch$contributions
  ess <- coda::effectiveSize(coda::mcmc(draws))
  cbind(mean = colMeans(draws), mcse = apply(draws, 2, sd) / sqrt(ess))
})
agreement <- data.frame(source = seq_len(nrow(summaries[[1]])),
                        old = summaries[[1]][, "mean"], old_mcse = summaries[[1]][, "mcse"],
                        new = summaries[[2]][, "mean"], new_mcse = summaries[[2]][, "mcse"])
agreement$z <- (agreement$new - agreement$old) /
  sqrt(agreement$old_mcse^2 + agreement$new_mcse^2)
print(format(agreement, digits = 3), row.names = FALSE)
