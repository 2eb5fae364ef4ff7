# rubias for the benchmarks that run it side by side: the benchmark library
# (BRELMORA_BENCH_LIB, by default .build/benchlib, where
# scripts/setup-bench.sh installs it) goes first on the library path, and a
# script whose peer cannot be loaded says so and ends with status 0, so
# that a machine without rubias skips it rather than fails.
use_rubias <- function(script) {
  bench_lib <- Sys.getenv("BRELMORA_BENCH_LIB", file.path(".build", "benchlib"))
  if (dir.exists(bench_lib)) .libPaths(c(normalizePath(bench_lib), .libPaths()))
  loads <- isTRUE(tryCatch(suppressMessages(suppressWarnings(
    requireNamespace("rubias", quietly = TRUE))), error = function(e) FALSE))
  if (!loads) {
    message(script, ": skipped, rubias cannot be loaded; ",
            "scripts/setup-bench.sh installs it")
    quit(save = "no", status = 0)
  }
  invisible(TRUE)
}
