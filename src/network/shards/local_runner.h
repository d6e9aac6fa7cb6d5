// The shards run as processes on this machine.
#pragma once

#include <cstddef>
#include <vector>

#include "network/plan/plan.h"

namespace tarven::network {

// How the local run ended: the stop signal that ended it early (0: none)
// and the number of running shards it stopped.
struct LocalRun {
  int stop_signal = 0;
  std::size_t stopped = 0;
};

// Runs the given shards on this machine, jobs at a time (0: the number of
// cores), each by a runner process that records its exit status; collects
// each finished shard's reports.  A stop signal stops every running shard
// (SIGTERM to its runner), waits for them and starts no more; their shards
// stay not finished.  folder_lock is closed in the runners.
LocalRun run_local(const Plan& p, const std::vector<Shard*>& todo, int jobs, int folder_lock);

}  // namespace tarven::network
