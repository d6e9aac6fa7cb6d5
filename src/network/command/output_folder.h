// The output folder of a network command: locked for as long as the
// command works on it, and its plan read (and checked against the inputs
// given again) or made first, before anything else is written.
#pragma once

#include <optional>

#include "network/files/folder_lock.h"
#include "network/plan/options.h"
#include "network/plan/plan.h"

namespace tarven::network {

// Takes the lock of the output folder (making the folder when there is
// none) and reads its plan, or checks the inputs and writes a new plan;
// returns the exit status when the command ends here (everything that
// stops it told on the standard error stream), nothing when the shards are
// to run.  resumed tells whether the plan was there before.
std::optional<int> open_output_folder(const Options& o, FolderLock& lock, Plan& p, bool& resumed);

// Gives a resumed plan the options of this command that its file does not
// keep: --slurm, and --netcdf with the grid file beside a station list
// given again.
void take_resume_options(const Options& o, Plan& p);

}  // namespace tarven::network
