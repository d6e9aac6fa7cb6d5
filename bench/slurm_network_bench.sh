#!/usr/bin/env bash
# The network driver at scale on the test cluster of this machine:
#   bench/slurm_network_bench.sh [STATIONS] [NODES]   (default 100000 stations, 3 nodes)
# Generates a network (tools/make_network.py, 50 years a station), starts a
# Slurm cluster of NODES nodes (tests/slurm_cluster.sh), runs the network on
# it in one command with the default shard size (--slurm --wait), and prints
# the time from submit to merged summary, whether every station is in the
# summary once, the nodes that ran its tasks and the driver's peak memory
# (/usr/bin/time -v).  Needs root and Slurm; stops the cluster at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-100000}
nodes=${2:-3}
work=$(mktemp -d)
cluster=$work/cluster
mkdir -p "$cluster"
trap '"$root/tests/slurm_cluster.sh" stop "$cluster"; rm -rf "$work"' EXIT
python3 "$root/tools/make_network.py" "$work/net" "$n" 50
"$root/tests/slurm_cluster.sh" start "$cluster" "$nodes" >/dev/null
export SLURM_CONF=$cluster/slurm.conf
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-826034820}
cd "$work/net"
status=0
/usr/bin/time -v -o "$work/time.txt" "$root/build/tarven-network" --params template.nl \
  --stations stations.lst --data files.txt --out "$work/out" --slurm --wait \
  >"$work/net.out" 2>"$work/net.err" || status=$?
cat "$work/net.out"
tail -n 3 "$work/net.err"
python3 - "$work" "$n" "$status" <<'PY'
import collections, re, sys
work, n, status = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
time = open(work + "/time.txt").read()
wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", time).group(1)
seconds = sum(float(p) * 60 ** k for k, p in enumerate(reversed(wall.split(":"))))
peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", time).group(1))
rows = collections.Counter()
with open(work + "/out/summary.csv") as f:
    next(f)
    for line in f:
        rows[line.split(",", 1)[0]] += 1
nodes = set(re.findall(r"NodeList=(\S+)", open(work + "/cluster/jobcomp.txt").read()))
shards = re.search(r"(\d+) of (\d+) shards done", open(work + "/net.err").read())
print("exit status %d; %s" % (status, shards.group(0) if shards else "no shard count"))
print("submit to merged summary: %.0f s, %.0f stations a second" % (seconds, n / seconds))
# A station's rows are its months: the same count for every station.
months = set(rows.values())
print("stations in the summary: %d of %d, each once (%s rows each): %s" % (
    len(rows), n, "/".join(map(str, sorted(months))),
    "yes" if len(rows) == n and len(months) == 1 else "NO"))
print("nodes that ran tasks: %s" % " ".join(sorted(nodes - {"(null)"})))
print("driver's peak memory: %.1f MB" % (peak / 1024))
PY
