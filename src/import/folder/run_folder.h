// The run folder of an import: station list, data files, parameter file,
// data file list and the mapping of station numbers to source identifiers.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "import/source/source_series.h"
#include "tarven/kinds.h"

namespace tarven::import {

// What the command line asks of the run folder.
struct RunFolderRequest {
  std::string out;                                            // the folder, created new
  INT IVAR = 1;                                               // the variable code
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
  std::string source;                                         // what was read, for messages
  // Asked when the folder is whole, before it takes its name: true ends the
  // import without a folder (an ImportError).
  std::function<bool()> interrupted;
};

// What went into the folder.
struct RunFolderSummary {
  std::size_t stations = 0;          // stations written
  std::size_t stations_empty = 0;    // stations of the source without any value, left out
  std::size_t values = 0;            // monthly values written
  std::size_t missing = 0;           // months of the stations' years without a value
  std::size_t dropped_flagged = 0;   // values left out for a quality-control flag
  std::size_t stations_flagged = 0;  // stations with such values
  INT first_year = 0, last_year = 0;
  std::vector<std::string> warnings;  // settings the run will warn about, limits it would reach
};

// Writes the folder request.out for the stations of the source: DIR (which
// must not exist) is built under the temporary name DIR.incomplete-PID and
// renamed to DIR when whole, and every data file is read back through the
// data layout as the series reader reads it, to the source's 32-bit values;
// a value that the run would misread or lose, a position off the Earth, a
// setting the run would refuse, or a failure to write is an ImportError,
// and the temporary folder is removed again.
RunFolderSummary write_run_folder(const SourceSet& source, const RunFolderRequest& request);

}  // namespace tarven::import
