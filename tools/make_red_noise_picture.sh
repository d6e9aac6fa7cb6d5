#!/usr/bin/env bash
# Redraws docs/red-noise-R0404711.svg (and its PNG rendering), the example
# of a test against red noise in docs/guide/red-noise.md: the April stages
# of a river gauge, 1901-2000, an AR(1) series of lag-one correlation 0.7
# with some years missing (made here with Python's random module, seed 16),
# run through the built program with --monte-carlo 1000 --csv --plot --summary.  Prints
# the summary and the band table's first rows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import math, os, random, sys

work = sys.argv[1]
rng = random.Random(16)
rho = 0.7
level = rng.gauss(0, 1)
rows = []
for year in range(1901, 2001):
    level = rho * level + math.sqrt(1 - rho * rho) * rng.gauss(0, 1)
    months = ["0.0"] * 12
    months[3] = "-9.0" if rng.random() < 0.05 else "%.1f" % (310 + 35 * level)
    rows.append("%8d" % year + "".join("%9s" % m for m in months))
with open(os.path.join(work, "G1.DAT"), "w", newline="") as f:
    f.write("\r\n".join(rows) + "\r\n")
settings = [("IVAR=  ", "2"), ("VUNITS=", "CM"), ("VTIME= ", "YEARS"), ("NS=    ", "1"),
            ("NQ=    ", "1"), ("MFIRST=", "4"), ("MLAST= ", "4"), ("MONTH= ", "4"),
            ("NFIRST=", "1901"), ("NLAST= ", "2000"), ("ITIME= ", "0"), ("NSTA=  ", "1"),
            ("SAME=  ", "F"), ("IBDBEG=", "1"), ("IBDEND=", "50"), ("IBDINT=", "1"),
            ("IPHASE=", "0"), ("NYEARS=", "100"), ("EXPON= ", "0.0"), ("FACTOR=", "1.0"),
            ("TREF=  ", "1900."), ("LONG=  ", "F"), ("FULL=  ", "F"), ("CUTOFF=", "0.08"),
            ("FILDAT ", "G1.DAT"), ("FILHDR ", "STATIONS.LST")]
with open(os.path.join(work, "TARVEN.NL"), "w", newline="") as f:
    f.write("".join(label + value + "\r\n" for label, value in settings))
with open(os.path.join(work, "STATIONS.LST"), "w", newline="") as f:
    f.write("%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s\r\n"
            % (4711, 1901, 2000, 51.3, 9.5, 140, "RIVER GAUGE"))
PY
(cd "$work" && "$root/build/tarven" --monte-carlo 1000 --csv --plot --summary summary.csv \
  TARVEN.NL </dev/null >/dev/null 2>&1)
mkdir -p "$root/docs"
cp "$work/R0404711.svg" "$root/docs/red-noise-R0404711.svg"
rsvg-convert "$root/docs/red-noise-R0404711.svg" -o "$root/docs/red-noise-R0404711.png"
cat "$work/summary.csv"
head -4 "$work/R0404711.csv"
