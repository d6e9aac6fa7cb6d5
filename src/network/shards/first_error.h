// The first error of a failed shard, as its trails tell it.
#pragma once

#include <string>
#include <vector>

#include "network/plan/plan.h"

namespace tarven::network {

// The line of a shard's trails that tells what went wrong: the first line
// of its error trail err that is not the end line or the end of the console
// input (without "tarven: "), else the first "***** ERROR" line of its
// console trail that is not a station skipped for its variance, else the end of the console input;
// "" when there is none. Zero bytes are dropped, and the name of a data link that is not its data
// file's own name is replaced by the data file's path.
std::string first_error_line(const std::string& console, const std::string& err,
                             const std::vector<DataLink>& links);

}  // namespace tarven::network
