// The shards run as processes on this machine.
#include "network/shards/local_runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "network/files/stop_signals.h"
#include "network/shards/progress.h"
#include "network/shards/shard_folders.h"
#include "network/shards/shard_runner.h"

namespace tarven::network {

using Clock = std::chrono::steady_clock;

LocalRun run_local(const Plan& p, const std::vector<Shard*>& todo, int jobs, int folder_lock) {
  if (jobs <= 0) jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  // The stop signals and SIGCHLD are taken with sigwaitinfo while shards
  // run, so that none of them is missed between two waits.
  const sigset_t set = stop_signal_set(true);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &set, &old);
  ShardProgress progress(todo);
  // Each running shard's runner: its shard, its start and its report pipe.
  struct Runner {
    Shard* shard;
    Clock::time_point began;
    int report;
  };
  std::map<pid_t, Runner> running;
  std::size_t next = 0;
  LocalRun run;
  for (;;) {
    while (stop_signal() == 0 && next < todo.size() && int(running.size()) < jobs) {
      Shard* s = todo[next++];
      int report = -1;
      const pid_t pid = start_shard_run(p, *s, folder_lock, s->failure, report);
      if (pid < 0) {
        progress.shard_not_started(*s);
        continue;
      }
      s->failure.clear();
      running[pid] = {s, Clock::now(), report};
    }
    int status = 0;
    bool reaped = false;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
      auto it = running.find(pid);
      if (it == running.end()) continue;
      auto [s, began, report] = it->second;
      running.erase(it);
      reaped = true;
      s->unrecorded = read_runner_report(report);
      s->done = collect_reports(p, *s);
      progress.shard_finished(*s, recorded_status(*s),
                              std::chrono::duration<double>(Clock::now() - began).count());
    }
    if (running.empty() && (stop_signal() || next >= todo.size())) break;
    // A free place is filled before waiting: one SIGCHLD may stand for
    // several shards that ended, and none may be left to wait for.
    if (reaped || running.empty()) continue;
    siginfo_t info;
    const int sig = sigwaitinfo(&set, &info);
    if (sig > 0 && sig != SIGCHLD && stop_signal() == 0) {
      set_stop_signal(sig);
      run.stopped = running.size();
      for (auto& [pid, shard] : running) ::kill(pid, SIGTERM);
    }
  }
  progress.finish();
  sigprocmask(SIG_SETMASK, &old, nullptr);
  run.stop_signal = stop_signal();
  return run;
}

}  // namespace tarven::network
