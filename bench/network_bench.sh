#!/usr/bin/env bash
# Benchmark of the network driver on a generated network:
#   bench/network_bench.sh [STATIONS] [YEARS]      (default 10000 stations, 50 years)
# Runs the network on one core (--jobs 1) and on all cores, and prints the
# stations per second of each, the scaling efficiency, and the share of the
# driver's own work (checks, sharding, merging) in the total.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000}
years=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/tools/make_network.py" "$work" "$n" "$years"
cores=$(nproc)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-826034820}
run() {  # jobs out
  local start end
  start=$(date +%s.%N)
  (cd "$work" && "$root/build/tarven-network" --params template.nl --stations stations.lst \
     --data files.txt --out "$2" --jobs "$1" 2>"$work/$2.err" >/dev/null)
  end=$(date +%s.%N)
  python3 - "$n" "$start" "$end" "$work/$2.err" "$1" <<'PY'
import re, sys
n, start, end, err, jobs = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
total = end - start
m = re.search(r"checks and sharding ([\d.]+) s, shards ([\d.]+) s, merging ([\d.]+) s", open(err).read())
checks, shards, merge = map(float, m.groups())
print("jobs %s: %.1f s, %.0f stations/s; driver's own work %.2f s (%.1f%%)" % (
    jobs, total, n / total, checks + merge, 100 * (checks + merge) / total), file=sys.stderr)
print(n / total)
PY
}
one=$(run 1 out1)
all=$(run "$cores" outN)
python3 -c "import sys; one, all, c = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]); print('scaling efficiency on %d cores: %.0f%%' % (c, 100 * all / one / c))" "$one" "$all" "$cores"
cmp -s <(cd "$work/out1/reports" && cat $(ls)) <(cd "$work/outN/reports" && cat $(ls)) && echo "reports of both runs identical"
