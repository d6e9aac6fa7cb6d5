// The station inventory (.inv) of a GHCN-M data file.
#pragma once

#include <string>
#include <unordered_map>

namespace tarven::import {

// One station of the inventory.
struct GhcnmInventoryStation {
  std::string name;  // NAME, blanks trimmed
  double latitude = 0, longitude = 0;
  double elevation = 0;  // STNELEV in metres; NaN when the inventory does not know it
  int line = 0;          // the station's line in the inventory
};

// Reads the inventory at path into its stations by identifier.  The
// columns, as the format's inventory table gives them (version 4; the
// three-flag inventory of version 3 has the same first five and more after
// NAME, which are not read):
//   ID 1-11, LATITUDE 13-20, LONGITUDE 22-30, STNELEV 32-37, NAME 39-68.
// An STNELEV of -999 or less (the format's -999.0 and -999.9) or of 9999
// or more is unknown.  A line that does not read, or an identifier on two
// lines, is an ImportError naming file, line and columns.
std::unordered_map<std::string, GhcnmInventoryStation> read_ghcnm_inventory(
    const std::string& path);

}  // namespace tarven::import
