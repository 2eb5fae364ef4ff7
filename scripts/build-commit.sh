#!/usr/bin/env bash
# Builds the package as it was at a commit into a library of its own, for
# the benchmarks that time an older build beside this one:
#   scripts/build-commit.sh <commit> <library>
# The library is reused when it already holds the package of that commit.
set -euo pipefail
commit="$1"
lib="$2"
repo="$(cd "$(dirname "$0")/.." && pwd)"
stamp="$lib/.brelmora-commit"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(git -C "$repo" rev-parse "$commit")" ]; then
  exit 0
fi
source_dir="$(mktemp -d)"
trap 'rm -rf "$source_dir"' EXIT
git -C "$repo" archive "$commit" | tar -x -C "$source_dir"
mkdir -p "$lib"
echo "build-commit: installing $commit into $lib"
R CMD INSTALL --no-multiarch --no-test-load -l "$lib" "$source_dir" > "$lib/install.log" 2>&1 ||
  { tail -20 "$lib/install.log" >&2; exit 1; }
git -C "$repo" rev-parse "$commit" > "$stamp"
