// The Slurm commands the network calls (sbatch, squeue, scontrol) and the
// batch script its job arrays run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "network/plan/plan.h"

namespace tarven::network {

// What a command gave: its exit status (-1 when it did not end normally
// or could not start), its standard output and its standard error.
struct CommandResult {
  int status = -1;
  std::string out, err;
};

// Runs a command found on PATH with its arguments, its standard input
// /dev/null, and returns what it gave.
CommandResult run_command(const std::vector<std::string>& args);

// Writes the batch script DIR/tarven-network.sbatch: a task runs the shard
// whose number is its task id plus the script's first argument; a failure
// throws WriteError.
std::filesystem::path write_batch_script(const Plan& p);

// What the recorded jobs are doing.
enum class JobState { finished, active, unknown };

// Asks squeue whether one of the jobs ids is still pending, running or
// otherwise not ended; unknown (with the reason in why) when squeue cannot
// tell.
JobState job_state(const std::vector<std::string>& ids, std::string& why);

}  // namespace tarven::network
