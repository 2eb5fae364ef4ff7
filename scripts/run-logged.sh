#!/usr/bin/env bash
# Runs a test step with all of its output in a log and prints one line:
# the last line of the log that matches a pattern (the step's own summary),
# or, when the step fails, the end of the log, where its failures are.
# Usage: scripts/run-logged.sh <name> <log> <summary pattern> <command>
# The command is one string, run by bash.
set -uo pipefail
name="$1"
log="$2"
pattern="$3"
command="$4"
mkdir -p "$(dirname "$log")"
if bash -c "$command" >"$log" 2>&1; then
  summary=$(grep -E -- "$pattern" "$log" | tail -n 1)
  echo "$name: ${summary:-passed} (log: $log)"
else
  status=$?
  echo "$name: FAILED with status $status; the end of $log:"
  tail -n 150 "$log"
  exit 1
fi
