// The network command: checks, shards, runs and gathers a station network.
#include "network/command/network_main.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "network/command/output_folder.h"
#include "network/files/folder_lock.h"
#include "network/files/stop_signals.h"
#include "network/files/text_files.h"
#include "network/plan/options.h"
#include "network/plan/plan.h"
#include "network/shards/changed_data.h"
#include "network/shards/local_runner.h"
#include "network/shards/progress.h"
#include "network/shards/shard_folders.h"
#include "network/slurm/slurm.h"
#include "network/summary/network_page.h"
#include "network/summary/summary_merge.h"
#include "network/summary/summary_netcdf.h"
#include "tarven/version.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits for the shards that an earlier driver's runners still run (their
// pid files locked), told first; false when a stop signal ended the wait.
bool wait_for_earlier_runs(const Plan& p) {
  std::vector<const Shard*> running;
  for (const Shard& s : p.shards) {
    std::optional<std::string> holder = shard_run_holder(s.dir);
    if (!holder) continue;
    std::fprintf(stderr,
                 "shard %s is still being run by an earlier tarven-network (%s); waiting for it\n",
                 shard_name(s.number).c_str(), holder->c_str());
    running.push_back(&s);
  }
  for (const Shard* s : running)
    if (!wait_for_shard_run(s->dir)) return false;
  return true;
}

// The message of a run stopped by a signal; returns the exit status 1.
int interrupted(const Options& o, std::size_t stopped) {
  std::fprintf(stderr,
               "tarven-network: interrupted by %s; %zu running shard%s stopped and recorded as not "
               "finished; go on with: tarven-network --out %s --resume\n",
               stop_signal_name(stop_signal()), stopped, stopped == 1 ? "" : "s", o.out.c_str());
  return 1;
}

// The network command itself; file system failures throw.
int run_network(int argc, char** argv) {
  auto t0 = Clock::now();
  Options o;
  std::string error;
  if (help_asked(argc, argv)) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (option_asked(argc, argv, "--version")) {
    std::printf("tarven-network %s\n", version_text());
    return 0;
  }
  if (!parse_options(argc, argv, o, error)) {
    std::fprintf(stderr, "tarven-network: %s\n\n%s", error.c_str(), usage_text().c_str());
    return kBadCommandLine;
  }
  note_stop_signals();

  Plan p;
  p.out = fs::absolute(o.out);
  FolderLock lock;
  bool resumed = false;
  if (std::optional<int> status = open_output_folder(o, lock, p, resumed)) return *status;
  if (resumed && !wait_for_earlier_runs(p)) return interrupted(o, 0);
  auto t1 = Clock::now();

  // A shard whose data files changed since its run runs again.
  const std::vector<bool> changed =
      resumed ? rerun_changed_data(p) : std::vector<bool>(p.shards.size(), false);
  if (resumed) take_resume_options(o, p);
  std::vector<Shard*> todo;
  for (Shard& s : p.shards) {
    s.done = !changed[std::size_t(s.number - 1)] && collect_reports(p, s);
    if (!s.done) todo.push_back(&s);
  }
  if (resumed) {
    std::fprintf(stderr, "%zu of %zu shards already done\n", p.shards.size() - todo.size(),
                 p.shards.size());
  }

  if (p.slurm) {
    SlurmOutcome outcome = run_on_slurm(p, todo, o);
    if (outcome == SlurmOutcome::NoJobId || outcome == SlurmOutcome::Interrupted) return 1;
    if (outcome == SlurmOutcome::Submitted) return 0;
  } else {
    lay_out_shards(p, todo);
    const LocalRun run = run_local(p, todo, o.jobs, lock.fd());
    if (run.stop_signal) return interrupted(o, run.stopped);
  }
  auto t2 = Clock::now();
  merge_summaries(p);
  const bool netcdf_failed = p.netcdf && !write_summary_netcdf(p);
  bool page_failed = false;
  if (p.overview) {
    merge_peak_tables(p);
    // A page of no station is not written: the failed shards are told.
    const bool any_done =
        std::any_of(p.shards.begin(), p.shards.end(), [](const Shard& s) { return s.done; });
    page_failed = any_done && !write_network_page(p);
  }
  std::size_t failed = print_failure_table(p);
  auto t3 = Clock::now();
  auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  std::fprintf(stderr,
               "%zu of %zu shards done; checks and sharding %.2f s, shards %.2f s, "
               "merging %.2f s\n",
               p.shards.size() - failed, p.shards.size(), secs(t0, t1), secs(t1, t2), secs(t2, t3));
  return failed || netcdf_failed || page_failed ? 1 : 0;
}

}  // namespace

int network_main(int argc, char** argv) {
  try {
    return run_network(argc, argv);
  } catch (const WriteError& e) {
    std::fprintf(stderr, "tarven-network: %s\n", e.what());
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "tarven-network: %s\n", e.what());
    return 1;
  }
}

}  // namespace tarven::network
