# Runs lines of R code in a child Rscript in which no file may grow beyond
# `kilobytes` (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past the
# limit fails with EFBIG, as one on a full disk fails with ENOSPC). The code
# runs with `dir` set and brelmora attached; returns the value it leaves in
# `result`, which must be small enough to be saved under the limit.
run_with_file_limit <- function(code, dir, kilobytes) {
  script <- file.path(dir, "child.R")
  saved <- file.path(dir, "child.rds")
  writeLines(c("suppressPackageStartupMessages(library(brelmora))",
               sprintf("dir <- %s", deparse(dir)), code,
               sprintf("saveRDS(result, %s)", deparse(saved))), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  # bash counts the limit in kilobytes, a POSIX sh in 512-byte blocks.
  command <- sprintf("trap '' XFSZ; ulimit -f %d; %s --vanilla %s",
                     as.integer(kilobytes), shQuote(rscript), shQuote(script))
  output <- system2("bash", c("-c", shQuote(command)), stdout = TRUE, stderr = TRUE,
                    env = paste0("R_LIBS=", shQuote(paste(.libPaths(),
                                                          collapse = .Platform$path.sep))))
  status <- attr(output, "status")
  if (!is.null(status) || !file.exists(saved)) {
    stop("the child R failed: ", paste(output, collapse = "\n"))
  }
  readRDS(saved)
}

# The bytes of every file in dir but the child's own, by name.
directory_contents <- function(dir) {
  files <- setdiff(list.files(dir), c("child.R", "child.rds"))
  stats::setNames(lapply(file.path(dir, files), function(file) {
    readBin(file, "raw", file.size(file))
  }), files)
}
