#!/usr/bin/env bash
# A Slurm cluster of several nodes on this machine, for tests and for
# trying the network driver on Slurm:
#   tests/slurm_cluster.sh start DIR [NODES]  writes DIR/slurm.conf, starts
#                          munged, slurmctld and NODES slurmd daemons (3 by
#                          default; nodes tn1, tn2, ...), waits until every
#                          node is idle; prints SLURM_CONF=...
#   tests/slurm_cluster.sh stop DIR           stops the daemons that start began
#   tests/slurm_cluster.sh kill-node DIR NODE kills the node's slurmd (SIGKILL:
#                          its jobs' processes go on), waits until it is gone
#                          and sets the node down
#   tests/slurm_cluster.sh start-node DIR NODE starts the node's slurmd again
#                          and waits until the node is idle
#   tests/slurm_cluster.sh restart-controller DIR  stops slurmctld and starts
#                          it again on its saved state
# Every daemon is started and stopped by its process id, kept in DIR/*.pid;
# everything the cluster keeps (state, spools, logs, munge socket and key)
# stays in DIR, and the clients find it through SLURM_CONF (nothing in
# /etc/slurm is read or written).  The environment may set
#   SLURM_CLUSTER_JOB_REQUEUE (JobRequeue, default 1)
#   SLURM_CLUSTER_MAX_ARRAY_SIZE (MaxArraySize, default 1001)
#   SLURM_CLUSTER_SCHEDULER_PARAMETERS (more SchedulerParameters, max_array_tasks=4).
# Needs root (slurmd) and Debian's slurm-wlm and munge.
set -euo pipefail
cmd=$1
T=$(cd "$2" && pwd)
export SLURM_CONF=$T/slurm.conf

# The daemons' pid files, the controller's and munge's last.
pid_files() {
  ls "$T"/slurmd.*.pid 2>/dev/null || true
  for p in slurmctld munged; do [ -f "$T/$p.pid" ] && echo "$T/$p.pid"; done
  return 0
}

# Sends the signal to the daemon of the pid file, waits until the process
# has gone (SIGKILL after five seconds) and removes the file.
stop_daemon() {
  local file=$1 signal=${2:-TERM} pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  kill "-$signal" "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  rm -f "$file"
}

stop() {
  for f in $(pid_files); do stop_daemon "$f"; done
}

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
  tail -n 20 "$T"/*.log >&2 || true
  stop
  exit 1
}
nodes_idle() { [ -z "$(sinfo -h -N -o '%N %T' "$@" | grep -v ' idle$')" ] && [ -n "$(sinfo -h -N "$@")" ]; }
node_down() { sinfo -h -N -n "$1" -o %T | grep -q '^down'; }

start_controller() {
  setsid slurmctld -D -f "$SLURM_CONF" </dev/null >>"$T/slurmctld.out" 2>&1 &
  echo $! >"$T/slurmctld.pid"
  wait_until "slurmctld answering scontrol ping" scontrol ping
}

start_node() {
  setsid slurmd -D -N "$1" -f "$SLURM_CONF" </dev/null >>"$T/slurmd.$1.out" 2>&1 &
  echo $! >"$T/slurmd.$1.pid"
}

case "$cmd" in
  stop)
    stop
    exit 0
    ;;
  kill-node)
    # A SIGKILLed slurmd is gone from the process table only once reaped,
    # so stop_daemon waits for that; then the controller learns of it.
    stop_daemon "$T/slurmd.$3.pid" KILL
    scontrol update NodeName="$3" State=DOWN Reason=lost
    wait_until "node $3 going down" node_down "$3"
    exit 0
    ;;
  start-node)
    start_node "$3"
    scontrol update NodeName="$3" State=RESUME 2>/dev/null || true
    wait_until "node $3 coming up idle" nodes_idle -n "$3"
    exit 0
    ;;
  restart-controller)
    stop_daemon "$T/slurmctld.pid"
    start_controller
    exit 0
    ;;
  start) ;;
  *)
    echo "slurm_cluster: unknown command $cmd" >&2
    exit 2
    ;;
esac

nodes=${3:-3}
for tool in munged slurmctld slurmd sbatch sinfo scontrol; do
  command -v "$tool" >/dev/null || { echo "slurm_cluster: $tool is not installed (slurm-wlm, munge)" >&2; exit 1; }
done
mkdir -p "$T/state" "$T/munge"
chmod 700 "$T/munge"
if [ ! -f "$T/munge/key" ]; then
  dd if=/dev/urandom of="$T/munge/key" bs=1024 count=1 status=none
fi
chmod 600 "$T/munge/key"
# A free port below the range of the kernel's ephemeral ports, which any
# outgoing connection may take between this choice and the daemon's bind.
free_port() {
  python3 -c '
import random, socket
while True:
    port = random.randrange(10000, 30000)
    try:
        socket.socket().bind(("127.0.0.1", port))
        print(port)
        break
    except OSError:
        pass'
}
host=$(hostname -s)
# Two cores a node whatever this machine has (config_overrides lets slurmd
# take them as given), so that a few shards spread over all nodes.
{
  cat <<CONF
ClusterName=tarventest
SlurmctldHost=$host(127.0.0.1)
AuthType=auth/munge
AuthInfo=socket=$T/munge/sock
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(free_port)
StateSaveLocation=$T/state
SlurmdSpoolDir=$T/spool/%n
SlurmctldPidFile=$T/state/slurmctld.pid
SlurmdPidFile=$T/spool/%n/slurmd.pid
SlurmctldLogFile=$T/slurmctld.log
SlurmdLogFile=$T/slurmd.%n.log
SlurmdParameters=config_overrides
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
ReturnToService=2
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0${SLURM_CLUSTER_SCHEDULER_PARAMETERS:+,$SLURM_CLUSTER_SCHEDULER_PARAMETERS}
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
JobRequeue=${SLURM_CLUSTER_JOB_REQUEUE:-1}
MaxArraySize=${SLURM_CLUSTER_MAX_ARRAY_SIZE:-1001}
JobCompType=jobcomp/filetxt
JobCompLoc=$T/jobcomp.txt
AccountingStorageType=accounting_storage/none
CONF
  for n in $(seq "$nodes"); do
    echo "NodeName=tn$n NodeHostname=$host NodeAddr=127.0.0.1 Port=$(free_port) CPUs=2 State=UNKNOWN"
  done
  echo "PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP"
} >"$SLURM_CONF"
for n in $(seq "$nodes"); do mkdir -p "$T/spool/tn$n"; done

munged --force --socket="$T/munge/sock" --key-file="$T/munge/key" --pid-file="$T/munge/pid" \
  --log-file="$T/munge/log" --seed-file="$T/munge/seed"
wait_until "munged writing its pid file" test -s "$T/munge/pid"
cp "$T/munge/pid" "$T/munged.pid"
start_controller
for n in $(seq "$nodes"); do start_node "tn$n"; done
wait_until "every node coming up idle" nodes_idle
echo "SLURM_CONF=$SLURM_CONF"
