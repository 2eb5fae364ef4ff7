#!/usr/bin/env bash
# Installs what building and testing brelmora needs and the machine lacks.
# The compilers and R come with the machine; CMake, GoogleTest, valgrind and
# pandoc (which builds the vignette) and qpdf (which R CMD check --as-cran
# uses on the vignette's files) come from Debian's packages, and the R
# packages used by the tests, the documentation and the vignette from
# Debian's r-cran-* packages, or from R's configured repository when those
# are not to be had.
set -euo pipefail

system_packages=(cmake libgtest-dev valgrind pandoc qpdf jags r-cran-rjags)
r_packages=(testthat coda roxygen2 knitr rmarkdown)

source "$(dirname "$0")/debian-packages.sh"
install_missing_debian_packages setup "${system_packages[@]}"

library_dir="${BRELMORA_LIB:-$(pwd)/.Rlib}"
mkdir -p "$library_dir"
absent_r_packages() {
  R_LIBS="$library_dir" Rscript -e '
    need <- commandArgs(TRUE)
    ok <- vapply(need, requireNamespace, logical(1), quietly = TRUE)
    cat(need[!ok])' "${r_packages[@]}"
}

absent=$(absent_r_packages)
if [ -n "$absent" ]; then
  echo "setup: installing R packages $absent"
  debian=()
  for package in $absent; do debian+=("r-cran-$package"); done
  apt_install "${debian[@]}" || true
  absent=$(absent_r_packages)
  if [ -n "$absent" ]; then
    R_LIBS="$library_dir" Rscript -e 'install.packages(commandArgs(TRUE), lib = Sys.getenv("R_LIBS"))' $absent
  fi
fi
