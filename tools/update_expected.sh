#!/usr/bin/env bash
# Rewrites examples/*/expected/ from a run of the built program with a fixed
# run date.  Use it only after a change of the output that is meant; then
# check the new reports with tests/checks/check_report.py and read the diff.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for src in "$root"/examples/*/; do
  name=$(basename "$src")
  work=$(mktemp -d)
  cp "$src"/TARVEN.NL "$src"/STATIONS.LST "$src"/*.DAT "$work"/
  (cd "$work" && SOURCE_DATE_EPOCH=826034820 TZ=UTC "$root/build/tarven" TARVEN.NL \
     </dev/null >console.txt 2>stderr.txt) || true
  rm -rf "$src/expected" && mkdir -p "$src/expected"
  cp "$work"/*.DFT "$work"/console.txt "$work"/stderr.txt "$src/expected/"
  rm -rf "$work"
  python3 "$root/tests/checks/check_report.py" "$src"
done
