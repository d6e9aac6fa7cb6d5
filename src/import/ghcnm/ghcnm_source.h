// Station series from the monthly station format of the Global Historical
// Climatology Network (GHCN-M version 4, and the older three-flag layout)
// with its station inventory.
#pragma once

#include <string>
#include <vector>

#include "import/source/source_series.h"

namespace tarven::import {

// How to read a GHCN-M data file.
struct GhcnmOptions {
  std::string inventory;      // the station inventory file
  bool keep_flagged = false;  // keep values with a quality-control flag
  std::string element;        // the element to take (TAVG ...); empty: the file's only one
  std::vector<std::string> missing_codes;  // five-column codes that mean missing besides -9999
};

// Reads the data file and its inventory into stations, in the order of the
// data file; a line that does not parse (of any element, also YEAR 0000 or
// an ELEMENT that is not four letters and digits) is an ImportError naming
// the file, the line and the columns.
// - A value is the float nearest to the decimal number VALUE/100; -9999 or
//   a missing code is missing, and so is a value with a non-blank QCFLAG
//   unless keep_flagged (counted in the station's dropped_flagged).
// - Lines of other elements than the one read are checked and skipped;
//   without an element given, a file of several elements is an error
//   naming them.
// - Each station takes the NAME, LATITUDE, LONGITUDE and STNELEV of its
//   inventory line; a station the inventory lacks is an error naming it,
//   since an inventory that lacks one is most likely not the data file's.
//   Without an inventory (an empty name) the stations have no metadata.
// - For the temperature elements TAVG, TMAX and TMIN the units are "DEG C".
SourceSet read_ghcnm(const std::string& data_file, const GhcnmOptions& options);

}  // namespace tarven::import
