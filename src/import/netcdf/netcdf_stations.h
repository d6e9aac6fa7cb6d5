// The station ("timeSeries") form of CF monthly data in NetCDF: a data
// variable on a station dimension and a time axis, with each station's
// identifier, name, position and elevation in variables along the station
// dimension, as the station form of tarven-network's summary.nc has them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/netcdf/netcdf_file.h"
#include "import/netcdf/netcdf_source.h"

namespace tarven::import {

// Where the axes of a data variable in the station form are: positions in
// its dimension list, the station dimension and the time coordinate.
struct StationAxes {
  std::vector<std::size_t> lengths;   // the variable's dimension lengths, outermost first
  std::size_t time = 0, station = 0;  // positions in lengths
  int time_variable = -1;             // the time coordinate variable
  int latitude_variable = -1, longitude_variable = -1;  // along the station dimension
};

// The station dimension of data variable varid when the file holds it in
// the station form, else nothing (the grid form).  The station dimension
// is the dimension of the variable with cf_role "timeseries_id", else the
// one dimension that the latitude and longitude named in the variable's
// coordinates attribute both lie along.  A file that says it is in the
// station form (featureType "timeSeries", or a timeseries_id variable)
// whose data variable has no station dimension, or whose coordinates
// attribute names a variable the file does not have, is an ImportError
// naming the file, the variable, what was expected and what was found.
std::optional<int> station_dimension(const NetcdfReader& file, int varid);

// Finds the time axis and the latitude and longitude variables of data
// variable varid on station dimension station_dim: the ones named in
// options, else those named in its coordinates attribute or anywhere in
// the file whose attributes say what they are; any other dimension must
// have length 1.
StationAxes find_station_axes(const NetcdfReader& file, int varid, int station_dim,
                              const NetcdfOptions& options);

// Reads the identifiers, names, positions and elevations of the stations
// (see StationColumns) of data variable varid in the station form.
StationColumns read_station_columns(const NetcdfReader& file, int varid, int station_dim,
                                    const StationAxes& axes);

}  // namespace tarven::import
