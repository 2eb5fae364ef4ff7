#!/usr/bin/env bash
# Installs what building and testing brelmora needs and the machine lacks:
# the compilers and R come with the machine; CMake, GoogleTest and the R
# packages used by the tests and the documentation are installed here.
set -euo pipefail

system_packages=(cmake googletest libgtest-dev r-cran-testthat r-cran-coda r-cran-roxygen2)

missing=()
for package in "${system_packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Anything the system packages could not bring comes from R's configured
# package repository, into the project's own library.
library_dir="${BRELMORA_LIB:-$(pwd)/.Rlib}"
mkdir -p "$library_dir"
Rscript -e '
  lib <- commandArgs(TRUE)[1]
  .libPaths(c(lib, .libPaths()))
  need <- c("testthat", "coda", "roxygen2")
  absent <- need[!vapply(need, requireNamespace, logical(1), quietly = TRUE)]
  if (length(absent)) install.packages(absent, lib = lib)
' "$library_dir"
