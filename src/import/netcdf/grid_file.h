// The grid of an imported gridded source, kept beside the station list as
// grid.nc so that results can be put back on that grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/source/source_series.h"

namespace tarven::import {

// The name of the grid file in an import's folder.
inline constexpr const char* kGridFileName = "grid.nc";

// The station number of every cell of the grid (0 for a cell without a
// station), latitude-major, with the axes.
struct StationGrid {
  SourceGrid axes;
  std::vector<std::int32_t> station;  // axes.latitude.size() x axes.longitude.size()
};

// Writes the grid file at path (created new; an existing file is an error).
void write_grid_file(const StationGrid& grid, const std::string& path);

// Reads a grid file written by write_grid_file.
StationGrid read_grid_file(const std::string& path);

}  // namespace tarven::import
