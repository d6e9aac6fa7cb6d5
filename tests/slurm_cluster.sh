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

# Runs the command until it succeeds, a tenth of a second apart; when it
# has not after two minutes (a daemon that does not come up, however
# loaded the machine), stops the daemons and fails, saying what it waited for.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 1200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "slurm_cluster: $what did not happen within two minutes; logs in $T" >&2
  tail -n 20 "$T/slurmctld.log" "$T/slurmd.log" >&2 || true
  stop
  exit 1
}
node_idle() { sinfo -h -o %T | grep -q '^idle'; }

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
wait_until "munged writing its pid file" test -f "$T/munge/pid"
cp "$T/munge/pid" "$T/munged.pid"
setsid slurmctld -D -f "$T/slurm.conf" </dev/null >"$T/slurmctld.out" 2>&1 &
echo $! > "$T/slurmctld.pid"
wait_until "slurmctld answering scontrol ping" scontrol ping
setsid slurmd -D -f "$T/slurm.conf" </dev/null >"$T/slurmd.out" 2>&1 &
echo $! > "$T/slurmd.pid"
wait_until "the node coming up idle" node_idle
echo "SLURM_CONF=$T/slurm.conf"
