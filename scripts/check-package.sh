#!/usr/bin/env bash
# Builds the source package (vignette included) and runs R CMD check
# --as-cran on it. Fails on any ERROR or WARNING. Prints the status line
# and every check that did not end OK, with its details; the whole log
# stays in the output folder. The PDF manual is not built: it needs a
# LaTeX installation the machine lacks; the checks of CRAN incoming that
# ask the network are left out.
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
if [ ! -f "$log" ]; then
  cat check.log
  echo "check: R CMD check wrote no log"
  exit 1
fi
# The checks that ended in a NOTE, WARNING or ERROR, each with the lines
# that follow it up to the next check.
awk 'function flush() { if (bad) printf "%s", block; block = ""; bad = 0 }
     /^\* |^Status:/ { flush() }
     /^Status:/ { exit }
     { block = block $0 "\n"; if ($0 ~ /(NOTE|WARNING|ERROR)$/) bad = 1 }
     END { flush() }' "$log"
status=$(grep "^Status:" "$log" || true)
if [ -z "$status" ] || grep -q -E "^Status:.*(ERROR|WARNING)" "$log"; then
  echo "check: R CMD check failed: ${status:-no status} (log: $out/$log)"
  exit 1
fi
echo "check: R CMD check --as-cran: ${status#Status: } (log: $out/$log)"
