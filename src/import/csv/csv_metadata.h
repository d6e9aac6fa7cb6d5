// Station metadata for a CSV import from a CSV file of its own:
// station,name,latitude,longitude,elevation.
#pragma once

#include <string>
#include <vector>

#include "import/source/source_series.h"

namespace tarven::import {

// Gives each station the name, latitude, longitude and elevation of its row
// (joined by the station field and the station's identifier) of the CSV
// file at path (separator as for read_csv_header).  A station without a row
// keeps what it has; a row naming no station is not used.  Two rows of one
// station, or a number that does not read or is out of range, are an
// ImportError naming file, line and field.
void join_station_metadata(std::vector<SourceStation>& stations, const std::string& path,
                           char separator);

}  // namespace tarven::import
