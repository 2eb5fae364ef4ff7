#!/usr/bin/env bash
# Installs what the machine lacks for one of two jobs.
#
#   scripts/setup.sh package   building and installing the package with its
#                              vignette, and running the example analysis
#                              (scripts/main.R): the R package coda, and
#                              knitr, rmarkdown and pandoc for the vignette
#   scripts/setup.sh tests     all of that and what the test suites need:
#                              CMake and GoogleTest (the native harness),
#                              valgrind, qpdf (which R CMD check --as-cran
#                              uses on the vignette's files), JAGS and rjags
#                              (the agreement test), testthat and roxygen2,
#                              and the app with its browser test: shiny,
#                              callr, the zip program, Debian's chromium and
#                              shinytest2, which comes from R's repository
#                              with chromote and websocket (built against
#                              OpenSSL's headers)
#
# The compilers and R come with the machine. The system's parts come from
# Debian's packages, the R packages from Debian's r-cran-* packages, or from
# R's configured repository when those are not to be had.
set -euo pipefail

package_system=(pandoc)
package_r=(coda knitr rmarkdown)
tests_system=(cmake libgtest-dev valgrind qpdf jags r-cran-rjags
              r-cran-shiny r-cran-callr chromium zip libssl-dev)
tests_r=(testthat roxygen2 shiny callr shinytest2)

job="${1:-}"
case "$job" in
  package)
    system_packages=("${package_system[@]}")
    r_packages=("${package_r[@]}") ;;
  tests)
    system_packages=("${package_system[@]}" "${tests_system[@]}")
    r_packages=("${package_r[@]}" "${tests_r[@]}") ;;
  *)
    echo "usage: scripts/setup.sh package|tests" >&2
    exit 2 ;;
esac
name="setup-$job"

source "$(dirname "$0")/debian-packages.sh"
install_missing_debian_packages "$name" "${system_packages[@]}"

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
  echo "$name: installing R packages $absent"
  # Only those Debian has: one unknown name would make apt-get refuse all.
  debian=()
  for package in $absent; do
    if apt_has_package "r-cran-$package"; then debian+=("r-cran-$package"); fi
  done
  if [ "${#debian[@]}" -gt 0 ]; then apt_install "${debian[@]}" || true; fi
  absent=$(absent_r_packages)
  if [ -n "$absent" ]; then
    # The builds' output goes to a log; the packages still absent afterwards
    # end the set-up with its name.
    log="$library_dir/r-packages-install.log"
    echo "$name: building R packages $absent from R's repository (log: $log)"
    R_LIBS="$library_dir" Rscript -e 'install.packages(commandArgs(TRUE), lib = Sys.getenv("R_LIBS"))' \
      $absent >"$log" 2>&1 || true
    absent=$(absent_r_packages)
    if [ -n "$absent" ]; then
      echo "$name: R packages $absent failed to install; see $log" >&2
      exit 1
    fi
  fi
fi
