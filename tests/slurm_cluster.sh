#!/usr/bin/env bash
# Starts or stops a single-node Slurm cluster of this machine, for tests:
#   tests/slurm_cluster.sh start DIR   writes DIR/slurm.conf, starts munged,
#                                      slurmctld and slurmd, waits until the
#                                      node is idle; prints SLURM_CONF=...
#   tests/slurm_cluster.sh stop DIR    stops the daemons that start began.
# Everything the cluster keeps (state, spool, logs, munge socket and key)
# stays in DIR.  Needs root (slurmd) and Debian's slurm-wlm and munge.
set -euo pipefail
cmd=$1
T=$(cd "$2" && pwd)

stop() {
  for p in slurmd slurmctld munged; do
    if [ -f "$T/$p.pid" ]; then
      kill "$(cat "$T/$p.pid")" 2>/dev/null || true
    fi
  done
  for p in slurmd slurmctld munged; do
    if [ -f "$T/$p.pid" ]; then
      pid=$(cat "$T/$p.pid")
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
      rm -f "$T/$p.pid"
    fi
  done
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi

for tool in munged slurmctld slurmd sbatch sinfo; do
  command -v "$tool" >/dev/null || { echo "slurm_cluster: $tool is not installed (slurm-wlm, munge)" >&2; exit 1; }
done
mkdir -p "$T/state" "$T/spool" "$T/munge"
chmod 700 "$T/munge"
if [ ! -f "$T/munge/key" ]; then
  dd if=/dev/urandom of="$T/munge/key" bs=1024 count=1 status=none
fi
chmod 600 "$T/munge/key"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
ctld_port=$(free_port)
d_port=$(free_port)
host=$(hostname -s)
cat > "$T/slurm.conf" <<CONF
ClusterName=tarventest
SlurmctldHost=$host(127.0.0.1)
AuthType=auth/munge
AuthInfo=socket=$T/munge/sock
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
StateSaveLocation=$T/state
SlurmdSpoolDir=$T/spool
SlurmctldPidFile=$T/slurmctld.daemon.pid
SlurmdPidFile=$T/slurmd.daemon.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
ReturnToService=2
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
SlurmctldLogFile=$T/slurmctld.log
SlurmdLogFile=$T/slurmd.log
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$T/slurm.conf

munged --force --socket="$T/munge/sock" --key-file="$T/munge/key" --pid-file="$T/munge/pid" \
  --log-file="$T/munge/log" --seed-file="$T/munge/seed"
for _ in $(seq 50); do [ -f "$T/munge/pid" ] && break; sleep 0.1; done
cp "$T/munge/pid" "$T/munged.pid"
setsid slurmctld -D -f "$T/slurm.conf" </dev/null >"$T/slurmctld.out" 2>&1 &
echo $! > "$T/slurmctld.pid"
for _ in $(seq 100); do scontrol ping >/dev/null 2>&1 && break; sleep 0.1; done
setsid slurmd -D -f "$T/slurm.conf" </dev/null >"$T/slurmd.out" 2>&1 &
echo $! > "$T/slurmd.pid"
for _ in $(seq 300); do
  if sinfo -h -o %T 2>/dev/null | grep -q '^idle'; then
    echo "SLURM_CONF=$T/slurm.conf"
    exit 0
  fi
  sleep 0.1
done
echo "slurm_cluster: the node did not come up; logs in $T" >&2
tail -n 20 "$T/slurmctld.log" "$T/slurmd.log" >&2 || true
stop
exit 1
