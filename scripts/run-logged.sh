#!/usr/bin/env bash
# Runs a test step with all of its output in a log and prints one line:
# the last line of the log that matches a pattern (the step's own summary).
# When the step fails it prints the log, or for a long log the lines
# around its failures and errors, and its end.
# Usage: scripts/run-logged.sh <name> <log> <summary pattern> <command>
# The command is one string, run by bash.
set -uo pipefail
name="$1"
log="$2"
pattern="$3"
command="$4"
mkdir -p "$(dirname "$log")"
if bash -c "$command" >"$log" 2>&1; then
  summary=$(grep -E -- "$pattern" "$log" | tail -n 1 | sed -E "s/^[0-9]+: //")
  echo "$name: ${summary:-passed} (log: $log)"
else
  status=$?
  echo "$name: FAILED with status $status (log: $log)"
  if [ "$(wc -l <"$log")" -le 300 ]; then
    cat "$log"
  else
    # A long log: the lines around each failure or error, then its end.
    grep -n -E -B 3 -A 8 'Failure$|\[  FAILED  \]|error:|Sanitizer|runtime error|Errors while running' "$log" | head -n 250
    echo "--- the end of $log:"
    tail -n 30 "$log"
  fi
  exit 1
fi
