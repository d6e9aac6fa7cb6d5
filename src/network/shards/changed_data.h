// The data files of a network that have changed since its plan recorded
// them (their size or modification time), found at a resume: each is told,
// the shards that hold one run again with the files as they are now, and
// the plan records them so.
#pragma once

#include <vector>

#include "network/plan/plan.h"

namespace tarven::network {

// Compares every station's data file with the stamp the plan holds for it
// and tells each one that has changed on the standard error stream.  A
// shard that holds one is to run again: its exit status is removed and it
// is marked in the result (by shard, in plan order); then the plan takes
// the stamps of its files as they are now and is saved (a failure throws
// WriteError).  A shard whose exit status stays (it cannot be removed)
// keeps its stamps, so that the next resume finds the change again.
std::vector<bool> rerun_changed_data(Plan& p);

}  // namespace tarven::network
