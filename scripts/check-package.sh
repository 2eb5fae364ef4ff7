#!/usr/bin/env bash
# Builds the source package (vignette included) and runs R CMD check
# --as-cran on it. Fails on any ERROR or WARNING; lists the NOTEs. The PDF
# manual is not built: it needs a LaTeX installation the machine lacks; the
# checks of CRAN incoming that ask the network are left out.
set -euo pipefail
out="${1:-.build/check}"
root="$(pwd)"
rm -rf "$out" && mkdir -p "$out"
cd "$out"
R CMD build "$root" >build.log 2>&1 || { cat build.log; exit 1; }
tarball=$(ls brelmora_*.tar.gz)
_R_CHECK_FORCE_SUGGESTS_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false \
  R CMD check --as-cran --no-manual "$tarball" >check.log 2>&1 || true
log=brelmora.Rcheck/00check.log
cat "$log"
if grep -q -E "^Status:.*(ERROR|WARNING)" "$log" || ! grep -q "^Status:" "$log"; then
  echo "R CMD check: failed"
  exit 1
fi
echo "R CMD check: no ERROR, no WARNING"
