// The plan of a dry run, printed without running anything.
#pragma once

#include "network/plan/network.h"

namespace tarven::network {

// Prints how the checked network would be cut into shards of at most
// shard_size stations, with the reports and the estimated work.
void print_dry_run(const Network& n, int shard_size);

}  // namespace tarven::network
