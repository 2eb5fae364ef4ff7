#!/usr/bin/env bash
# Installs what the benchmarks against JAGS and rubias need and the machine
# lacks: JAGS and the rjags interface from Debian's packages, then rubias's
# Debian dependencies and rubias itself, from the source package kept among
# the shared peers, into the repository's benchmark library.
#
# Environment: BRELMORA_PEERS, the folder holding rubias's source package
# (default: ../shared/peers beside the repository), and BRELMORA_BENCH_LIB,
# the benchmark library (default: .build/benchlib in the repository, which
# git and the package's build leave out).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
peers="${BRELMORA_PEERS:-$(dirname "$repo")/shared/peers}"
bench_lib="${BRELMORA_BENCH_LIB:-$repo/.build/benchlib}"
rubias_source="$peers/rubias_0.4.0.tar.gz"

system_packages=(jags r-cran-rjags)
rubias_dependencies=(r-cran-dplyr r-cran-tidyr r-cran-readr r-cran-stringr
                     r-cran-tibble r-cran-magrittr r-cran-rlang r-cran-gtools
                     r-cran-rcpp r-cran-rcppparallel)

source "$(dirname "$0")/debian-packages.sh"
install_missing_debian_packages setup-bench "${system_packages[@]}" \
  "${rubias_dependencies[@]}"

rubias_present() {
  R_LIBS="$bench_lib" Rscript -e \
    'quit(status = if (requireNamespace("rubias", quietly = TRUE)) 0 else 1)' \
    >/dev/null 2>&1
}

mkdir -p "$bench_lib"
if rubias_present; then
  exit 0
fi
if [ ! -f "$rubias_source" ]; then
  echo "setup-bench: rubias's source package is not at $rubias_source" >&2
  exit 1
fi
echo "setup-bench: installing rubias into $bench_lib"
MAKEFLAGS="${MAKEFLAGS:--j2}" R CMD INSTALL --no-multiarch -l "$bench_lib" \
  "$rubias_source" >"$bench_lib/rubias-install.log" 2>&1 || {
  echo "setup-bench: rubias failed to install; see $bench_lib/rubias-install.log" >&2
  exit 1
}
