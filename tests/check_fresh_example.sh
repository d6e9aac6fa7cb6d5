#!/usr/bin/env bash
# Runs the built program on a shipped example in a fresh folder and checks
# the reports it writes against tests/checks/check_report.py's own fit of the
# example's inputs, so that a change of the program, not only of the
# committed expected reports, can make the check fail.
#   tests/check_fresh_example.sh TARVEN-BINARY EXAMPLE-FOLDER
set -euo pipefail
tarven=$1
example=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example"/TARVEN.NL "$example"/STATIONS.LST "$example"/*.DAT "$work"/
(cd "$work" && "$tarven" TARVEN.NL </dev/null >console.txt 2>stderr.txt) || {
  echo "the run of $example failed:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
}
ls "$work"/*.DFT >/dev/null
python3 "$root/tests/checks/check_report.py" "$example" "$work"
