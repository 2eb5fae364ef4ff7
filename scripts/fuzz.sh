#!/usr/bin/env bash
# Fuzzes the package library's .C entries in a child R process and fails
# when that process crashes, is stopped by a sanitizer, hangs, or reports a
# finding. Usage: scripts/fuzz.sh [calls per entry] [seed]
# R_LIBS chooses the installed package to fuzz. A call that runs longer
# than FUZZ_STALL seconds (60) counts as a hang, and the whole run may take
# FUZZ_TIMEOUT seconds (1800). A run that passes prints one line; the full
# report goes to FUZZ_REPORT when it is set, and is printed when the run
# fails.
set -uo pipefail

calls=${1:-200}
seed=${2:-20261220}
stall=${FUZZ_STALL:-60}
limit=${FUZZ_TIMEOUT:-1800}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brelmora-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The child runs in its own directory: the sampler's trace files go there.
(cd "$work" && exec Rscript --vanilla "$root/tests/fuzz/fuzz_entries.R" \
   "$calls" "$seed" "$work/report.txt" >"$work/output.txt" 2>&1) &
child=$!

# The child logs every call before making it; a log that stops changing
# means a call that does not end.
log="$work/fuzz-calls.log"
started=$(date +%s)
stopped=""
while kill -0 "$child" 2>/dev/null; do
  sleep 1
  now=$(date +%s)
  if [ -f "$log" ] && [ $((now - $(stat -c %Y "$log"))) -gt "$stall" ]; then
    stopped="a call did not end within $stall s"
  elif [ $((now - started)) -gt "$limit" ]; then
    stopped="the run did not end within $limit s"
  fi
  if [ -n "$stopped" ]; then
    kill -KILL "$child" 2>/dev/null
    break
  fi
done
wait "$child"
status=$?

if [ -f "$work/report.txt" ] && [ -n "${FUZZ_REPORT:-}" ]; then
  mkdir -p "$(dirname "$FUZZ_REPORT")"
  cp "$work/report.txt" "$FUZZ_REPORT"
fi
if [ -n "$stopped" ] || [ "$status" -ne 0 ]; then
  [ -f "$work/report.txt" ] && cat "$work/report.txt"
  if [ -n "$stopped" ]; then
    echo "fuzz: $stopped; the child was killed"
  elif [ "$status" -eq 3 ]; then
    echo "fuzz: findings above"
  else
    echo "fuzz: the child R process ended with status $status"
  fi
  [ -f "$log" ] && echo "fuzz: last call started: $(tail -n 1 "$log")"
  echo "fuzz: end of the child's output:"
  tail -n 40 "$work/output.txt"
  exit 1
fi
echo "$(head -n 1 "$work/report.txt"): no findings${FUZZ_REPORT:+ (report: $FUZZ_REPORT)}"
