# Profile-likelihood intervals (confint(fit, type = "profile")) of
# maximum-likelihood fits of three pools, this build against an earlier
# build of the package, each in its own Rscript process in the same run:
#
#   H = R = 60, H = R = 100 and H = 300, R = 100, with 3 pools of 200
#   individuals and source samples of 50, full and conditional model;
#   the time for all intervals on one core and with cores = 4, and the
#   largest difference of the interval ends between the builds.
#
# The earlier build has no 'cores' argument: its four-core time is that of
# its intervals shared out among four forked processes by the bench
# (parallel::mclapply over groups of contributions). Where all intervals
# would take too long, the bench times a sample of BENCH_SAMPLE
# contributions spread over the pools and scales the time to all of them;
# such times are marked "*". The differences of the ends are over the
# contributions both builds computed. Two ends agree within the profile's
# tolerance when they differ by less than 1e-5: each search stops within
# 1e-6 of the end in c, or where the profile is within 1e-6 of the cutoff.
#
# Settings (environment): BENCH_OLD_LIB, the earlier build's library
# (`make bench-ml-profile` builds one); BENCH_SAMPLE (default 12); BENCH_CORES
# (default 4); BENCH_NEW_ALL, the sizes at which this build computes all
# intervals rather than a sample (default "60x60,100x100").
#
# Run with `make bench-ml-profile` (after `make install`).

old_lib <- Sys.getenv("BENCH_OLD_LIB")
if (!nzchar(old_lib)) stop("BENCH_OLD_LIB must name the earlier build's library")
sample_size <- as.integer(Sys.getenv("BENCH_SAMPLE", "12"))
cores <- as.integer(Sys.getenv("BENCH_CORES", "4"))
new_all <- strsplit(Sys.getenv("BENCH_NEW_ALL", "60x60,100x100"), ",")[[1]]
new_lib <- dirname(find.package("brelmora"))
other_libs <- setdiff(.libPaths(), new_lib)

sizes <- list(c(H = 60, R = 60), c(H = 100, R = 100), c(H = 300, R = 100))
models <- c("full", "conditional")
pools <- 3

simulated <- function(H, R, seed) {
  suppressPackageStartupMessages(library(brelmora, lib.loc = new_lib))
  set.seed(seed)
  # Dirichlet(0.5, ...) frequencies by normalised gamma deviates
  # (msa_rdirichlet takes at most 100 shapes).
  freq <- matrix(stats::rgamma(H * R, 0.5), H, R)
  freq <- sweep(freq, 2, colSums(freq), "/")
  dimnames(freq) <- list(sprintf("h%03d", seq_len(H)), sprintf("s%03d", seq_len(R)))
  contrib <- t(msa_rdirichlet(pools, rep(1, R)))
  dimnames(contrib) <- list(colnames(freq), sprintf("pool%d", seq_len(pools)))
  d <- msa_sim(contrib, freq, pool_size = 200, source_sizes = 50, seed = seed)
  list(pool = d$pool, sources = d$sources)
}

# What one build does, in its own process: the fit, then the intervals of
# `which` on one core and on `cores` (confint's own argument where the
# build has it, else forked groups).
worker_code <- '
args <- commandArgs(TRUE)
job <- readRDS(args[1])
suppressPackageStartupMessages(library(brelmora))
data <- msa_data(job$counts$pool, job$counts$sources, quiet = TRUE)
fit <- msa_ml(data, model = job$model)
has_cores <- "cores" %in% names(formals(getS3method("confint", "msa_ml")))
one <- system.time(ends <- confint(fit, parm = job$which))[["elapsed"]]
many <- system.time({
  if (has_cores) {
    ends_many <- confint(fit, parm = job$which, cores = job$cores)
  } else {
    groups <- split(job$which, cut(seq_along(job$which), job$cores, labels = FALSE))
    parts <- parallel::mclapply(groups, function(g) confint(fit, parm = g),
                                mc.cores = job$cores, mc.preschedule = FALSE)
    ends_many <- do.call(rbind, parts)
  }
})[["elapsed"]]
saveRDS(list(ends = unname(ends), same_on_cores = isTRUE(all.equal(unname(ends_many), unname(ends), tolerance = 0)),
             one = one, many = many, loglik = fit$loglik, n = length(fit$contributions)),
        args[2])
'
worker_file <- tempfile(fileext = ".R")
writeLines(worker_code, worker_file)

run_build <- function(lib, counts, model, which) {
  job <- tempfile(fileext = ".rds")
  out <- tempfile(fileext = ".rds")
  on.exit(unlink(c(job, out)))
  saveRDS(list(counts = counts, model = model, which = which, cores = cores), job)
  libs <- paste(c(lib, other_libs), collapse = .Platform$path.sep)
  status <- system2(file.path(R.home("bin"), "Rscript"), c(worker_file, job, out),
                    env = paste0("R_LIBS=", libs))
  if (status != 0 || !file.exists(out)) stop("the build at ", lib, " failed")
  readRDS(out)
}

spread <- function(n, k) unique(round(seq(1, n, length.out = min(n, k))))

rows <- list()
for (size in sizes) for (model in models) {
  label <- sprintf("%dx%d", size[["H"]], size[["R"]])
  counts <- simulated(size[["H"]], size[["R"]], seed = size[["H"]] + size[["R"]])
  n <- size[["R"]] * pools
  sample <- spread(n, sample_size)
  new_which <- if (label %in% new_all) seq_len(n) else sample
  old <- run_build(old_lib, counts, model, sample)
  new <- run_build(new_lib, counts, model, new_which)
  shared <- match(sample, new_which)
  difference <- max(abs(new$ends[shared, , drop = FALSE] - old$ends))
  scale <- function(t, k) if (k == n) sprintf("%.1f", t) else sprintf("%.1f*", t * n / k)
  rows[[length(rows) + 1]] <- data.frame(
    size = label, model = model, intervals = n,
    old_1_core = scale(old$one, length(sample)), old_cores = scale(old$many, length(sample)),
    new_1_core = scale(new$one, length(new_which)), new_cores = scale(new$many, length(new_which)),
    speedup_1_core = sprintf("%.1f", (old$one / length(sample)) / (new$one / length(new_which))),
    compared = length(sample), max_end_difference = signif(difference, 2),
    loglik_difference = signif(new$loglik - old$loglik, 2),
    same_on_cores = new$same_on_cores, stringsAsFactors = FALSE)
  print(rows[[length(rows)]], row.names = FALSE)
  flush.console()
}
cat(sprintf("\nProfile intervals of %d pools, %d cores; times in seconds for all intervals (* scaled from %d contributions)\n",
            pools, cores, sample_size))
print(do.call(rbind, rows), row.names = FALSE)
unlink(worker_file)
