// Reading and checking the network's inputs before any shard runs.
#pragma once

#include <string>
#include <vector>

#include "network/plan/network.h"
#include "network/plan/options.h"

namespace tarven::network {

// Reads the 24 setting records lines of a template (named name in the
// problems) into t; each setting that does not read is added to problems.
void read_template_settings(const std::vector<std::string>& lines, const std::string& name,
                            Template& t, std::vector<std::string>& problems);

// Reads and checks the template, the station list and the data file list;
// every problem found is listed, none stops the reading.
Network read_network(const Options& o);

}  // namespace tarven::network
