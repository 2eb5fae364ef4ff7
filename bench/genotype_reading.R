# Time and peak memory of simulating and reading genotypes at the size of
# today's baselines, for a build of main and for this one, side by side:
#
#   Rscript bench/genotype_reading.R
#
# The cases: 200 sources of 100 fish and a pool of 2000 at 1000 biallelic
# loci (22 000 fish), and a microsatellite-like baseline, 300 sources of 160
# fish and a pool of 2000 at 17 loci of 50 alleles (50 000 fish). Every
# measure runs in an Rscript process of its own, with the library of the
# build first on R_LIBS: main's from BENCH_OLD_LIB (`make
# bench-genotype-reading` builds one) before this process's R_LIBS, this build's from R_LIBS. A
# missing build of main is skipped with a message.
#
# Memory is the growth of the process's peak resident memory (VmHWM of
# /proc/self/status, reset through /proc/self/clear_refs just before the
# call) over its resident memory then, and the growth of R's heap (the
# "max used" of gc(reset = TRUE)); both relative to object.size() of the
# table read (for the simulation, of the table made). Reading reads the
# same table in both builds, simulated once with this build (the two
# simulate the same tables) and saved to a temporary file: as it is, of
# integer codes ("read"), and with every column as text, as a file gives
# it ("read_text").

cases <- list(
  snp = list(label = "22 000 fish x 1000 SNPs", sources = 200, loci = 1000,
             alleles = 2, source_size = 100, pool_size = 2000),
  msat = list(label = "50 000 fish x 17 msats", sources = 300, loci = 17,
              alleles = 50, source_size = 160, pool_size = 2000))

simulate_case <- function(case) {
  brelmora::msa_sim_genotypes(sources = case$sources, loci = case$loci,
                              alleles = case$alleles,
                              source_size = case$source_size,
                              pool_size = case$pool_size, seed = 20261221)
}

status_bytes <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"),
               value = TRUE)
  1024 * as.numeric(sub("^[^0-9]*([0-9]+) kB.*$", "\\1", line))
}

# In the child: measures one task and prints "name=value" lines.
run_child <- function(task, case_name, input) {
  suppressPackageStartupMessages(library(brelmora))
  case <- cases[[case_name]]
  table <- if (task != "sim") readRDS(input)
  # The table as a file gives it: every column as text.
  if (task == "read_text") table[] <- lapply(table, as.character)
  invisible(gc(reset = TRUE))
  reset <- tryCatch({
    writeLines("5", "/proc/self/clear_refs")
    TRUE
  }, error = function(e) FALSE, warning = function(w) FALSE)
  rss <- status_bytes("VmRSS")
  heap <- sum(gc(reset = TRUE)[, 2]) * 1e6  # Mb used now
  seconds <- system.time(result <- if (task != "sim") {
    msa_genotypes(table, "sample", "type", loci = 5:ncol(table), id = "id",
                  quiet = TRUE)
  } else {
    simulate_case(case)
  })[["elapsed"]]
  peak_heap <- sum(gc()[, 6]) * 1e6  # Mb max used since the reset
  peak <- if (reset) status_bytes("VmHWM") - rss else NA
  size <- as.double(utils::object.size(if (task != "sim") table else result))
  if (task == "sim" && nzchar(input)) saveRDS(result, input, compress = FALSE)
  cat(sprintf("seconds=%.2f\ntable_mb=%.1f\npeak_mb=%.1f\nheap_mb=%.1f\n",
              seconds, size / 1e6, peak / 1e6, (peak_heap - heap) / 1e6))
}

# In the driver: runs a child with the library path `libs` and reads its
# measures.
measure <- function(libs, task, case_name, input = "") {
  script <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                  value = TRUE)))
  out <- system2(file.path(R.home("bin"), "Rscript"),
                 c(shQuote(script), "child", task, case_name, shQuote(input)),
                 stdout = TRUE, stderr = TRUE,
                 env = paste0("R_LIBS=", paste(libs, collapse = ":")))
  values <- grep("^[a-z_]+=", out, value = TRUE)
  if (length(values) < 4L) {
    message(sprintf("%s %s failed:\n%s", task, case_name, paste(out, collapse = "\n")))
    return(c(seconds = NA, table_mb = NA, peak_mb = NA, heap_mb = NA))
  }
  stats::setNames(as.numeric(sub("^.*=", "", values)), sub("=.*$", "", values))
}

run_driver <- function() {
  new_libs <- strsplit(Sys.getenv("R_LIBS"), ":", fixed = TRUE)[[1]]
  old_lib <- Sys.getenv("BENCH_OLD_LIB", "")
  builds <- list(this = new_libs)
  if (file.exists(file.path(old_lib, "brelmora"))) {
    builds <- c(list(main = c(old_lib, new_libs)), builds)
  } else {
    message(sprintf("no build of main in %s: timing this build alone", old_lib))
  }
  rows <- list()
  for (case_name in names(cases)) {
    input <- tempfile(paste0("genotypes-", case_name), fileext = ".rds")
    on.exit(unlink(input), add = TRUE)
    # This build simulates first and saves the table that both read.
    for (build in rev(names(builds))) {
      m <- measure(builds[[build]], "sim", case_name,
                   if (build == "this") input else "")
      rows[[length(rows) + 1L]] <- c(case = cases[[case_name]]$label,
                                     task = "simulate", build = build, m)
    }
    for (task in c("read", "read_text")) {
      for (build in names(builds)) {
        m <- measure(builds[[build]], task, case_name, input)
        rows[[length(rows) + 1L]] <- c(case = cases[[case_name]]$label,
                                       task = task, build = build, m)
      }
    }
    unlink(input)
  }
  table <- as.data.frame(do.call(rbind, rows), stringsAsFactors = FALSE)
  for (column in c("seconds", "table_mb", "peak_mb", "heap_mb")) {
    table[[column]] <- as.numeric(table[[column]])
  }
  table$peak_ratio <- round(table$peak_mb / table$table_mb, 2)
  table$heap_ratio <- round(table$heap_mb / table$table_mb, 2)
  cat("Simulating and reading genotypes (seconds; memory in MB and as a",
      "multiple of the table's object.size)\n")
  print(table, row.names = FALSE)
}

args <- commandArgs(TRUE)
if (length(args) >= 1L && args[1] == "child") {
  run_child(args[2], args[3], if (length(args) >= 4L) args[4] else "")
} else {
  run_driver()
}
