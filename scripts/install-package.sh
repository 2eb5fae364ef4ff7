#!/usr/bin/env bash
# Builds the source package with its vignette (R CMD build) and installs
# that tarball into a library, as a user of the released package would,
# so that vignette("brelmora") is there afterwards. Prints one line; the
# logs of both steps stay in the build folder, and a failing step shows
# its log. Usage: scripts/install-package.sh <library> <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lib=${1:-$root/.Rlib}
out=${2:-$root/.build/package}
mkdir -p "$lib" "$out"
lib=$(cd "$lib" && pwd)
out=$(cd "$out" && pwd)
rm -f "$out"/brelmora_*.tar.gz

# Runs a step with its output in a log; a failure shows the log's end.
step() {
  local name="$1" log="$2"
  shift 2
  if ! "$@" >"$log" 2>&1; then
    echo "install: $name failed; the end of $log:"
    tail -n 80 "$log"
    exit 1
  fi
}

(cd "$out" && step "R CMD build" "$out/build.log" R CMD build "$root")
tarball=$(ls "$out"/brelmora_*.tar.gz)
step "R CMD INSTALL" "$out/install.log" \
  R CMD INSTALL --no-multiarch -l "$lib" "$tarball"
echo "install: $(basename "$tarball") with its vignette into $lib (logs in $out)"
