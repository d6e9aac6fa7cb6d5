// The shards run as Slurm job arrays: laid out and cleaned, submitted in
// arrays within the cluster's MaxArraySize, their job ids recorded in
// DIR/slurm_job as soon as sbatch gives them, and waited for with squeue.
#pragma once

#include <vector>

#include "network/plan/options.h"
#include "network/plan/plan.h"

namespace tarven::network {

// What became of the shards handed to Slurm.
enum class SlurmOutcome {
  Merge,  // the jobs have finished, are still running or cannot be asked about: merge what is done
  Submitted,    // submitted without waiting: nothing to merge yet
  NoJobId,      // sbatch gave no job id
  Interrupted,  // a stop signal ended the wait; the jobs go on
};

// Submits the given shards as job arrays unless a recorded job is still
// running or squeue cannot tell (both are told on the console and nothing is
// submitted), and waits for them with --wait; with --wait a recorded job
// still running is waited for first, and the shards it left undone are
// submitted once it has ended.
SlurmOutcome run_on_slurm(const Plan& p, const std::vector<Shard*>& todo, const Options& o);

}  // namespace tarven::network
