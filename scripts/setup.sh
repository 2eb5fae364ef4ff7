#!/usr/bin/env bash
# Installs what building and testing brelmora needs and the machine lacks.
# The compilers and R come with the machine; CMake, GoogleTest, valgrind and
# pandoc (which builds the vignette) and qpdf (which R CMD check --as-cran
# uses on the vignette's files) come from Debian's packages, and the R
# packages used by the tests, the documentation and the vignette from
# Debian's r-cran-* packages, or from R's configured repository when those
# are not to be had. The app (msa_app) needs shiny and callr, its CODA
# download the zip program; its browser test drives Debian's chromium with
# shinytest2, which comes from R's repository with chromote and websocket
# (built against OpenSSL's headers).
set -euo pipefail

system_packages=(cmake libgtest-dev valgrind pandoc qpdf jags r-cran-rjags
                 r-cran-shiny r-cran-callr chromium zip libssl-dev)
r_packages=(testthat coda roxygen2 knitr rmarkdown shiny callr shinytest2)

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
    echo "setup: building R packages $absent from R's repository (log: $log)"
    R_LIBS="$library_dir" Rscript -e 'install.packages(commandArgs(TRUE), lib = Sys.getenv("R_LIBS"))' \
      $absent >"$log" 2>&1 || true
    absent=$(absent_r_packages)
    if [ -n "$absent" ]; then
      echo "setup: R packages $absent failed to install; see $log" >&2
      exit 1
    fi
  fi
fi
