#!/usr/bin/env bash
# Fuzzes the package library's .C entries in a child R process and fails
# when that process crashes, is stopped by a sanitizer, hangs, or reports a
# finding. Usage: scripts/fuzz.sh [calls per entry] [seed]
# R_LIBS chooses the installed package to fuzz; FUZZ_TIMEOUT (seconds)
# bounds the whole run.
set -uo pipefail

calls=${1:-200}
seed=${2:-20261220}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brelmora-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The child runs in its own directory: the sampler's trace files go there.
(cd "$work" && timeout --signal=KILL "${FUZZ_TIMEOUT:-1800}" \
   Rscript --vanilla "$root/tests/fuzz/fuzz_entries.R" "$calls" "$seed" "$work/report.txt" \
   >"$work/output.txt" 2>&1)
status=$?

[ -f "$work/report.txt" ] && cat "$work/report.txt"
if [ "$status" -ne 0 ]; then
  case $status in
    3) echo "fuzz: findings above" ;;
    137) echo "fuzz: the child did not finish in time (killed)" ;;
    *) echo "fuzz: the child R process ended with status $status" ;;
  esac
  if [ -f "$work/fuzz-calls.log" ]; then
    echo "fuzz: last call started: $(tail -n 1 "$work/fuzz-calls.log")"
  fi
  echo "fuzz: end of the child's output:"
  tail -n 40 "$work/output.txt"
  exit 1
fi
