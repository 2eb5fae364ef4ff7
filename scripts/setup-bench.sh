#!/usr/bin/env bash
# Installs what the JAGS benchmark needs and the machine lacks: JAGS itself
# and the rjags interface from Debian's packages.
set -euo pipefail

system_packages=(jags r-cran-rjags)

source "$(dirname "$0")/debian-packages.sh"
install_missing_debian_packages setup-bench "${system_packages[@]}"
