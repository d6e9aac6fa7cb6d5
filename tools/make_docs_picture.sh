#!/usr/bin/env bash
# Redraws docs/temperature-T0106260.svg (and its PNG rendering) from a run
# of the built program on the shipped temperature example.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/temperature/{TARVEN.NL,STATIONS.LST,T1.DAT,T2.DAT} "$work"/
(cd "$work" && "$root/build/tarven" --plot TARVEN.NL </dev/null >/dev/null 2>&1)
mkdir -p "$root/docs"
cp "$work/T0106260.svg" "$root/docs/temperature-T0106260.svg"
rsvg-convert "$root/docs/temperature-T0106260.svg" -o "$root/docs/temperature-T0106260.png"
