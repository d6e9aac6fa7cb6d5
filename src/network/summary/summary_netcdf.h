// The merged summary as a CF NetCDF file, DIR/summary.nc: on the grid of
// an imported gridded source when its grid file stands beside the station
// list, else along a station dimension.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "network/plan/network.h"
#include "network/plan/plan.h"

namespace tarven::network {

// The grid file (grid.nc) in the folder of the station list stations, as
// an absolute path; empty when there is none.
std::string grid_file_beside(const std::string& stations);

// Adds to problems a grid file that does not read and every station of the
// network that has no cell in it.
void check_grid_file(const std::string& grid, const Network& n, std::vector<std::string>& problems);

// Writes the NetCDF file target from the merged summary csv, on the grid of
// grid_file when it is not empty, else along a station dimension; a
// summary without rows, or a row or grid that does not fit, is a
// std::runtime_error naming the file, the line and what was expected, and
// leaves no file behind.  An earlier target is replaced.
void write_summary_file(const std::filesystem::path& csv, const std::string& grid_file,
                        const std::filesystem::path& target);

// Writes DIR/summary.nc from DIR/summary.csv (created whole under a
// temporary name, then renamed), on the plan's grid file when it names
// one; returns false after printing the reason when it cannot.
bool write_summary_netcdf(const Plan& p);

}  // namespace tarven::network
