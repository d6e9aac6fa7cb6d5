#!/usr/bin/env bash
# Peak memory of the CSV import on generated sources:
#   bench/import_bench_csv.sh [STATIONS] [YEARS]      (default 20000 stations, 50 years)
# Writes a wide CSV (station,year,Jan..Dec), a long one (station,date,value)
# and a long one with year and month columns (station,year,month,value) of
# the same values, imports each with build/tarven-import csv under
# /usr/bin/time -v and prints the source's size, the maximum resident set
# size and their ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-20000}
years=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$n" "$years" <<'PY'
import random, sys
work, n, years = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(28)
months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
with open(f"{work}/wide.csv", "w") as wide, open(f"{work}/long_date.csv", "w") as date, \
        open(f"{work}/long_month.csv", "w") as month:
    wide.write("station,year," + ",".join(months) + "\n")
    date.write("station,date,value\n")
    month.write("station,year,month,value\n")
    for s in range(n):
        station = f"ST{s:06d}"
        for y in range(1971, 1971 + years):
            values = ["%.1f" % rng.uniform(-20, 30) for _ in range(12)]
            wide.write(f"{station},{y}," + ",".join(values) + "\n")
            date.writelines(f"{station},{y}-{m + 1:02d},{v}\n" for m, v in enumerate(values))
            month.writelines(f"{station},{y},{m + 1},{v}\n" for m, v in enumerate(values))
PY
echo "$n stations x $years years; $(nproc) cores" >&2
for form in wide long_date long_month; do
  layout=wide
  [ "$form" = wide ] || layout=long
  src=$work/$form.csv
  if ! /usr/bin/time -v "$root/build/tarven-import" csv "$src" --layout "$layout" \
      --out "$work/out_$form" >"$work/$form.out" 2>"$work/$form.time"; then
    echo "tarven-import csv $form failed:" >&2
    head -3 "$work/$form.time" >&2
    continue
  fi
  python3 - "$form" "$(stat -c %s "$src")" "$work/$form.time" <<'PY'
import re, sys
form, size, log = sys.argv[1], int(sys.argv[2]), open(sys.argv[3]).read()
rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", log).group(1)) * 1024
wall = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", log).group(1)
print("%-10s source %7.1f MB  peak RSS %7.1f MB  %5.2fx  %s" % (form, size / 1e6, rss / 1e6, rss / size, wall))
PY
  rm -rf "$work/out_$form"
done
